/*
 * Wraps statistics bytes for storage and unwraps them, both through the MD5-header cipher helpers
 * under the build's secure-storage key. Each direction fills a byte vector and copies it into
 * engine data, and answers null data on any failure so callers test one value.
 */
#include "game/data/StorageSecure.h"

#include "game/data/SettingsCipher.h"
#include "game/services/BuildSettings.h"

#include <cstring>
#include <vector>

namespace {

const unsigned char* key()
{
    return reinterpret_cast<const unsigned char*>(buildsettings::kSecureStorageKey);
}

size_t keyLength()
{
    return std::strlen(buildsettings::kSecureStorageKey);
}

engine::Data toData(const std::vector<unsigned char>& bytes)
{
    engine::Data data;
    data.copy(bytes.data(), static_cast<int64_t>(bytes.size()));
    return data;
}

}  // namespace

engine::Data StorageSecure::encodeWithData(const engine::Data& plain)
{
    std::vector<unsigned char> output;
    // Null input is turned away before its bytes or size are read.
    if (plain.isNull() ||
        !encryptWithMD5Header(key(), keyLength(), plain.getBytes(),
                              static_cast<size_t>(plain.getSize()), &output)) {
        return engine::Data();
    }
    return toData(output);
}

engine::Data StorageSecure::decodeWithData(const engine::Data& stored)
{
    std::vector<unsigned char> output;
    // The size test comes first: data that cannot hold the digest plus a cipher byte is refused
    // without being decrypted.
    if (stored.getSize() < kMinimumStoredSize ||
        !decryptWithMD5Header(key(), keyLength(), stored.getBytes(),
                              static_cast<size_t>(stored.getSize()), &output)) {
        return engine::Data();
    }
    return toData(output);
}
