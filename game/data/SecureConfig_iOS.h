#pragma once

#include "engine/foundation/Value.h"

#include <string>
#include <vector>

// The codec of the older ".scfg" settings archives: MD5 of the keyed archive, then its
// AES-256-ECB ciphertext under a key of the settings passphrase's first 4 bytes and 28 zeros.
class SecureConfig_iOS {
public:
    // Root dictionary of the archive in the writable folder; false when it is missing or does
    // not decode (the reason logged, never the bytes).
    static bool readConfig(const std::string& fileName, engine::ValueMap* dictionary);
    static bool decodeWithData(const unsigned char* data, size_t length,
                               engine::ValueMap* dictionary);
    static std::vector<unsigned char> encodeWithData(const engine::ValueMap& dictionary);
    // Atomic write into the writable folder.
    static bool writeConfig(const engine::ValueMap& dictionary, const std::string& fileName);

    // The key of the dictionary inside the archive.
    static constexpr const char* kRootKey = "pvmscon";
    // Bytes of the passphrase the legacy key was made of.
    static constexpr size_t kLegacyKeyLength = 4;

    SecureConfig_iOS() = delete;
};
