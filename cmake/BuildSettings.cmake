# Deployment values of the build, in one place: the keys of the encrypted settings and the
# cloud statistics, the customer-support ids, the internet-time endpoint and the maker's web
# pages. They reach the code only through the generated header game/services/BuildSettings.h.
set(PARVOLUX_SETTINGS_PASSPHRASE "Lq7@Rw2!mT9^xH4&pZ6*cV1~nK8=dF3+" CACHE STRING
    "AES-256 key of the encrypted settings files (32 printable ASCII characters)")
set(PARVOLUX_SECURE_STORAGE_KEY "Hd9mPx3kRv7tYc2nLs5wQb8fJz4gKe6a" CACHE STRING
    "AES-256 key of the cloud statistics file (32 letters and digits)")
set(PARVOLUX_SUPPORT_PLATFORM_ID "morvantic_platform_31907264518820936-5ac1f7d0e4b2968"
    CACHE STRING "Customer-support platform id")
set(PARVOLUX_SUPPORT_DOMAIN "support.morvantic.com" CACHE STRING "Customer-support host")
set(PARVOLUX_INTERNET_TIME_ENDPOINT "" CACHE STRING
    "HTTPS address answering seconds since the epoch; empty switches the check off")
set(PARVOLUX_DEVELOPER_PAGE_URL "https://www.morvantic.com/games" CACHE STRING
    "The maker's page in the app store")
set(PARVOLUX_SOCIAL_PAGE_URL "https://www.facebook.com/morvantic" CACHE STRING
    "The maker's social-network page")
set(PARVOLUX_PRIVACY_POLICY_URL "https://www.morvantic.com/privacy-policy" CACHE STRING
    "The maker's privacy policy")
set(PARVOLUX_TERMS_OF_USE_URL "https://www.morvantic.com/terms-of-use" CACHE STRING
    "The maker's terms of use")

# The values become C string literals: refuse what would break out of one, and keys of the
# wrong length (a wrong key would make every saved file unreadable).
foreach(setting IN ITEMS PARVOLUX_SETTINGS_PASSPHRASE PARVOLUX_SECURE_STORAGE_KEY
        PARVOLUX_SUPPORT_PLATFORM_ID PARVOLUX_SUPPORT_DOMAIN PARVOLUX_INTERNET_TIME_ENDPOINT
        PARVOLUX_DEVELOPER_PAGE_URL PARVOLUX_SOCIAL_PAGE_URL PARVOLUX_PRIVACY_POLICY_URL
        PARVOLUX_TERMS_OF_USE_URL)
    if(NOT "${${setting}}" MATCHES "^[ -~]*$" OR "${${setting}}" MATCHES "[\"\\\\]")
        message(FATAL_ERROR "${setting} may hold only printable ASCII without quotes or backslashes")
    endif()
endforeach()
string(LENGTH "${PARVOLUX_SETTINGS_PASSPHRASE}" passphrase_length)
if(NOT passphrase_length EQUAL 32)
    message(FATAL_ERROR "PARVOLUX_SETTINGS_PASSPHRASE must be 32 characters long")
endif()
if(NOT "${PARVOLUX_SECURE_STORAGE_KEY}" MATCHES "^[A-Za-z0-9]+$")
    message(FATAL_ERROR "PARVOLUX_SECURE_STORAGE_KEY may hold only letters and digits")
endif()
string(LENGTH "${PARVOLUX_SECURE_STORAGE_KEY}" storage_key_length)
if(NOT storage_key_length EQUAL 32)
    message(FATAL_ERROR "PARVOLUX_SECURE_STORAGE_KEY must be 32 characters long")
endif()

set(PARVOLUX_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
configure_file("${PROJECT_SOURCE_DIR}/game/services/BuildSettings.h.in"
    "${PARVOLUX_GENERATED_DIR}/game/services/BuildSettings.h" @ONLY)
