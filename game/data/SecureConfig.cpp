/*
 * Loads and saves the encrypted key/value settings files and the older archives they replace. load
 * reads the bytes through datafiles, decryptWithMD5Header checks and unwraps them, and
 * settingstext parses the text into entries_; saveAs goes the other way, from serialize through
 * encryptWithMD5Header to an atomic write. Every getter and setter works only on the in-memory
 * map, so a change reaches the disk only when save or saveAs runs. The legacy subclass fills the
 * same map from a keyed archive, storing booleans as "1"/"0" so the inherited getters read them
 * like any other value.
 */
#include "game/data/SecureConfig.h"

#include "engine/foundation/Log.h"
#include "game/data/DataFiles.h"
#include "game/data/SecureConfig_iOS.h"
#include "game/data/SettingsCipher.h"
#include "game/data/SettingsText.h"
#include "game/services/BuildSettings.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

const unsigned char* passphrase()
{
    return reinterpret_cast<const unsigned char*>(buildsettings::kSettingsPassphrase);
}

size_t passphraseLength()
{
    // The length leaves out the terminating zero; sizeof gives this only while kSettingsPassphrase
    // is a character array, since a pointer would give the pointer's size.
    return sizeof buildsettings::kSettingsPassphrase - 1;
}

}  // namespace

SecureConfig* SecureConfig::create()
{
    auto* config = new (std::nothrow) SecureConfig();
    if (config != nullptr) {
        // The caller must retain the object to keep it past the engine's autorelease, as
        // SecurePrefs::reload does.
        config->autorelease();
    }
    return config;
}

bool SecureConfig::load(const std::string& fileName)
{
    // The name is kept before any read, so save() targets it even after a false load: a missing
    // file is created by the first save.
    fileName_ = fileName;
    // Cleared first so getDamagedBackup speaks only of this load.
    damagedBackup_.clear();
    const std::string path = datafiles::writableFolder() + fileName;
    std::vector<unsigned char> bytes;
    switch (datafiles::readPlayerFile(path, &bytes, datafiles::kSettingsFileLimit)) {
    case datafiles::ReadResult::kMissing:
        return false;
    case datafiles::ReadResult::kUnreadable:
        // Present: the owner must not start it over with defaults, which the next save would
        // write over what the player has there.
        return true;
    case datafiles::ReadResult::kRead:
        break;
    }
    // An empty file counts as missing: false, entries untouched.
    if (bytes.empty()) {
        return false;
    }
    std::vector<unsigned char> plain;
    if (!decryptWithMD5Header(passphrase(), passphraseLength(), bytes.data(), bytes.size(),
                              &plain)) {
        // Present but damaged: keep it for the player's sake, so no later save replaces it.
        damagedBackup_ = datafiles::moveAside(path, "damaged (digest mismatch)");
        return true;
    }
    // Cleared only after a good decrypt, because parse only adds and replaces; without this, keys
    // of an earlier load would survive.
    entries_.clear();
    parseLines(std::string(plain.begin(), plain.end()));
    return true;
}

bool SecureConfig::save()
{
    return saveAs(fileName_);
}

bool SecureConfig::saveAs(const std::string& fileName)
{
    // An empty name reaches here when save() runs before any load.
    if (fileName.empty()) {
        engine::log("SecureConfig::saveAs: no file name");
        return false;
    }
    // An empty map serializes to "", which encrypts to one padding block, so the file is 16 digest
    // bytes plus 16 cipher bytes.
    const std::string plain = serialize();
    std::vector<unsigned char> bytes;
    if (!encryptWithMD5Header(passphrase(), passphraseLength(),
                              reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                              &bytes)) {
        engine::log("SecureConfig::saveAs: cannot encrypt %s", fileName.c_str());
        return false;
    }
    const std::string path = datafiles::writableFolder() + fileName;
    if (!datafiles::writeFileAtomically(path, bytes.data(), bytes.size())) {
        engine::log("SecureConfig::saveAs: cannot write %s", path.c_str());
        return false;
    }
    return true;
}

std::string SecureConfig::serialize() const
{
    return settingstext::serialize(entries_);
}

void SecureConfig::parseLines(const std::string& text)
{
    settingstext::parse(text, &entries_);
}

int SecureConfig::getInt(const std::string& key, int defaultValue) const
{
    auto found = entries_.find(key);
    // readInt holds the number to the int range: "3000000000" reads as INT_MAX, "12abc" as 12.
    return found == entries_.end() ? defaultValue : settingstext::readInt(found->second);
}

int64_t SecureConfig::getLong(const std::string& key, int64_t defaultValue) const
{
    auto found = entries_.find(key);
    return found == entries_.end() ? defaultValue : settingstext::readInteger(found->second);
}

bool SecureConfig::getBool(const std::string& key, bool defaultValue) const
{
    auto found = entries_.find(key);
    if (found == entries_.end()) {
        return defaultValue;
    }
    // An empty value only arrives through setString(""), since parse skips empty values.
    return !found->second.empty() && settingstext::readInteger(found->second) != 0;
}

std::string SecureConfig::getString(const std::string& key, const std::string& defaultValue) const
{
    auto found = entries_.find(key);
    return found == entries_.end() ? defaultValue : found->second;
}

void SecureConfig::setInt(const std::string& key, int value)
{
    // Only the map changes; nothing is written until save.
    entries_[key] = std::to_string(value);
}

void SecureConfig::setString(const std::string& key, const std::string& value)
{
    entries_[key] = value;
}

int SecureConfig::getIntAt(int key, int defaultValue) const
{
    // Key 7 becomes "7"; the map still sorts keys as text, so "10" comes before "9" in the file.
    return getInt(std::to_string(key), defaultValue);
}

int64_t SecureConfig::getLongAt(int key, int64_t defaultValue) const
{
    return getLong(std::to_string(key), defaultValue);
}

bool SecureConfig::getBoolAt(int key, bool defaultValue) const
{
    return getBool(std::to_string(key), defaultValue);
}

std::string SecureConfig::getStringAt(int key, const std::string& defaultValue) const
{
    return getString(std::to_string(key), defaultValue);
}

void SecureConfig::setIntAt(int key, int value)
{
    entries_[std::to_string(key)] = std::to_string(value);
}

void SecureConfig::setLongAt(int key, int64_t value)
{
    entries_[std::to_string(key)] = std::to_string(value);
}

void SecureConfig::setBoolAt(int key, bool value)
{
    // "1" and "0" read back through readInteger in getBool.
    entries_[std::to_string(key)] = value ? "1" : "0";
}

void SecureConfig::setStringAt(int key, const std::string& value)
{
    entries_[std::to_string(key)] = value;
}

SecureConfigLegacyiOS* SecureConfigLegacyiOS::create()
{
    auto* config = new (std::nothrow) SecureConfigLegacyiOS();
    if (config != nullptr) {
        config->autorelease();
    }
    return config;
}

bool SecureConfigLegacyiOS::load(const std::string& fileName)
{
    fileName_ = fileName;
    engine::ValueMap dictionary;
    if (!SecureConfig_iOS::readConfig(fileName, &dictionary)) {
        return false;
    }
    // Cleared only once the archive decoded, so a false load leaves the earlier entries.
    entries_.clear();
    for (const auto& entry : dictionary) {
        const engine::Value& value = entry.second;
        // Booleans become "1"/"0" so getBool reads them; every other value is kept as its text.
        entries_[entry.first] = value.getType() == engine::Value::Type::BOOLEAN
                                    ? (value.asBool() ? "1" : "0")
                                    : value.asString();
    }
    return true;
}
