/*
 * Reads and writes the older ".scfg" settings archives. readConfig loads the whole file and hands
 * it to decodeWithData, which decrypts everything after the 16-byte digest with the short legacy
 * key, checks the MD5 of the result against that digest and only then parses the keyed archive and
 * takes its root dictionary. encodeWithData builds the same layout in reverse, and writeConfig
 * writes it atomically. Every failure returns false or an empty buffer and logs a reason, never
 * the bytes.
 */
#include "game/data/SecureConfig_iOS.h"

#include "engine/foundation/Log.h"
#include "game/data/DataFiles.h"
#include "game/data/KeyedArchive.h"
#include "game/data/SettingsCipher.h"
#include "game/services/BuildSettings.h"

#include <cstring>

namespace {

// The legacy key: the passphrase's first bytes; aesCrypt pads it with zeros to 32.
const unsigned char* legacyKey()
{
    return reinterpret_cast<const unsigned char*>(buildsettings::kSettingsPassphrase);
}

}  // namespace

bool SecureConfig_iOS::readConfig(const std::string& fileName, engine::ValueMap* dictionary)
{
    std::vector<unsigned char> bytes;
    // Unlike SecureConfig::load, a missing file and an unreadable one both give false here.
    if (!datafiles::readWholeFile(datafiles::writableFolder() + fileName, &bytes,
                                  datafiles::kSettingsFileLimit) ||
        bytes.empty()) {
        return false;
    }
    if (!decodeWithData(bytes.data(), bytes.size(), dictionary)) {
        engine::log("SecureConfig_iOS::readConfig: %s does not decode", fileName.c_str());
        return false;
    }
    return true;
}

bool SecureConfig_iOS::decodeWithData(const unsigned char* data, size_t length,
                                      engine::ValueMap* dictionary)
{
    // The data must hold the digest and at least one byte of ciphertext; aesCrypt then rejects
    // anything not a whole number of 16-byte blocks.
    if (data == nullptr || length <= kCipherDigestSize) {
        return false;
    }
    std::vector<unsigned char> plain;
    if (!aesCrypt(CipherOperation::kDecrypt, legacyKey(), kLegacyKeyLength,
                  data + kCipherDigestSize, length - kCipherDigestSize, &plain)) {
        engine::log("Error: %s failed (%s)", "decrypt", "decode error");
        return false;
    }
    const std::vector<unsigned char> digest = md5Digest(plain.data(), plain.size());
    // An empty digest (md5Digest failing) fails the size test, so memcmp never reads past it.
    if (digest.size() != kCipherDigestSize ||
        std::memcmp(digest.data(), data, kCipherDigestSize) != 0) {
        engine::log("SecureConfig_iOS::decodeWithData: digest mismatch");
        return false;
    }
    engine::Value root;
    std::string error;
    if (!keyedarchive::read(plain.data(), plain.size(), kRootKey, &root, &error)) {
        engine::log("SecureConfig_iOS::decodeWithData: %s", error.c_str());
        return false;
    }
    // A valid archive whose root is a list or a scalar is still refused, leaving *dictionary
    // untouched.
    if (root.getType() != engine::Value::Type::MAP) {
        engine::log("SecureConfig_iOS::decodeWithData: the archive's root is not a dictionary");
        return false;
    }
    *dictionary = root.asValueMap();
    return true;
}

std::vector<unsigned char> SecureConfig_iOS::encodeWithData(const engine::ValueMap& dictionary)
{
    const std::vector<unsigned char> archive =
        keyedarchive::write(engine::Value(dictionary), kRootKey);
    std::vector<unsigned char> cipher;
    if (!aesCrypt(CipherOperation::kEncrypt, legacyKey(), kLegacyKeyLength, archive.data(),
                  archive.size(), &cipher)) {
        // An empty result tells writeConfig to write nothing, so the old file stays.
        return {};
    }
    // The digest is of the plain archive, placed before the ciphertext, as decodeWithData expects.
    std::vector<unsigned char> out = md5Digest(archive.data(), archive.size());
    out.insert(out.end(), cipher.begin(), cipher.end());
    return out;
}

bool SecureConfig_iOS::writeConfig(const engine::ValueMap& dictionary, const std::string& fileName)
{
    const std::vector<unsigned char> bytes = encodeWithData(dictionary);
    return !bytes.empty() && datafiles::writeFileAtomically(datafiles::writableFolder() + fileName,
                                                            bytes.data(), bytes.size());
}
