# The readers of what servers and the network's files say: the cookie file, Set-Cookie lines,
# the parts of HTTP answers the engine reads itself, the validator file kept beside a partial
# download, the remote configuration's override and the time service's answer. Seeds are
# written by the engine's own cookie store and the lines the network tests send.
add_library(fuzz_network STATIC
    ${ROOT}/engine/network/CookieStore.cpp
    ${ROOT}/engine/network/HttpAnswerParts.cpp)
target_include_directories(fuzz_network PUBLIC "${ROOT}")
target_compile_options(fuzz_network PRIVATE ${FUZZ_FLAGS} -fsanitize=fuzzer-no-link)
target_link_libraries(fuzz_network PUBLIC fuzz_readers PkgConfig::PSL)

add_executable(fuzz_network_seed_maker NetworkSeedMaker.cpp
    ${ROOT}/engine/network/CookieStore.cpp
    ${ROOT}/engine/network/HttpAnswerParts.cpp
    ${ROOT}/engine/foundation/Log.cpp
    ${ROOT}/engine/foundation/LogFile.cpp)
target_include_directories(fuzz_network_seed_maker PRIVATE "${ROOT}")
target_link_libraries(fuzz_network_seed_maker PRIVATE PkgConfig::PSL Threads::Threads)
add_custom_command(OUTPUT "${FUZZ_SEEDS}/network-stamp"
    COMMAND fuzz_network_seed_maker "${FUZZ_SEEDS}"
    COMMAND ${CMAKE_COMMAND} -E touch "${FUZZ_SEEDS}/network-stamp"
    DEPENDS fuzz_network_seed_maker)
add_custom_target(fuzz_network_seeds DEPENDS "${FUZZ_SEEDS}/network-stamp")

foreach(target IN ITEMS cookie_file set_cookie http_answer download_validator)
    fuzz_target(${target} NetworkFuzzTargets.cpp fuzz_network)
    add_dependencies(fuzz_${target} fuzz_network_seeds)
endforeach()

add_library(fuzz_remote_config STATIC ${ROOT}/game/services/CrossPromotionManager.cpp)
target_include_directories(fuzz_remote_config PUBLIC "${ROOT}")
# Debian's RapidJSON (1.1) adds an offset to its parse stack's null pointer before the stack's
# first allocation, in every parse: that check is left out of this file, which only calls it.
target_compile_options(fuzz_remote_config PRIVATE ${FUZZ_FLAGS} -fsanitize=fuzzer-no-link
    -fno-sanitize=pointer-overflow)
target_link_libraries(fuzz_remote_config PUBLIC fuzz_network PkgConfig::RAPIDJSON)
fuzz_target(remote_config_override NetworkFuzzTargets.cpp fuzz_remote_config)
add_dependencies(fuzz_remote_config_override fuzz_network_seeds)

# The time service drives the game's own service over the sanitized engine.
add_library(fuzz_time_service STATIC ${ROOT}/game/services/InternetTime.cpp)
target_include_directories(fuzz_time_service PUBLIC "${ROOT}" "${CMAKE_BINARY_DIR}/generated")
target_compile_options(fuzz_time_service PRIVATE ${FUZZ_FLAGS} -fsanitize=fuzzer-no-link)
target_link_libraries(fuzz_time_service PUBLIC engine_fuzz PkgConfig::TINYXML2)
fuzz_target(internet_time NetworkFuzzTargets.cpp fuzz_time_service)
add_dependencies(fuzz_internet_time fuzz_network_seeds)

# The override's theme list drives the game's own themes manager over the sanitized engine, with
# the UI tests' bundle of themes.
add_library(fuzz_themes STATIC ${ROOT}/game/data/ThemesManager.cpp
    ${ROOT}/game/services/RemoteConfigManager.cpp ${ROOT}/game/services/RemoteConfigManager_ios.cpp
    ${ROOT}/game/services/MainThread.cpp)
target_include_directories(fuzz_themes PUBLIC "${ROOT}")
target_compile_options(fuzz_themes PRIVATE ${FUZZ_FLAGS} -fsanitize=fuzzer-no-link)
target_link_libraries(fuzz_themes PUBLIC engine_fuzz)
fuzz_target(theme_list NetworkFuzzTargets.cpp fuzz_themes)
target_compile_definitions(fuzz_theme_list PRIVATE
    PARVOLUX_THEME_FIXTURES="${ROOT}/tests/ui/data")
add_dependencies(fuzz_theme_list fuzz_network_seeds)
