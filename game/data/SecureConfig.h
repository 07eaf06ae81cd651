#pragma once

#include "engine/foundation/Ref.h"

#include <cstdint>
#include <map>
#include <string>

// A small encrypted key/value settings file of the writable folder (".ncfg": the settings
// cipher over lines "key:value\n" in key order), held in memory as a map. The owner creates,
// retains and loads it, changes it in memory and saves it after each change.
class SecureConfig : public engine::Ref {
public:
    static SecureConfig* create();

    // Reads writable folder + name. False when the file is missing or empty. A file that does
    // not decrypt or fails its digest is reported, moved aside under a timestamped backup name
    // (so no later save overwrites it) and loads as present with the entries unchanged. A file
    // that is there but cannot be read loads as present with the entries unchanged too, and
    // no save of this run writes over it (datafiles::readPlayerFile).
    virtual bool load(const std::string& fileName);
    // Writes the whole map to the kept name, atomically (a failed write leaves the old file
    // whole); an empty map writes a valid empty file. False, logged, when nothing was written.
    bool save();
    bool saveAs(const std::string& fileName);

    // The plain text: "key:value\n" per entry in ascending byte order of the key.
    std::string serialize() const;
    // Lines "key:value" (split at the first ':'); lines without ':' or with an empty value are
    // skipped; a later key replaces an earlier one.
    void parseLines(const std::string& text);

    // Reading never changes the map. An empty stored value reads as 0 / false; a value that is
    // not a number reads as its leading digits (0 when none).
    int getInt(const std::string& key, int defaultValue = 0) const;
    int64_t getLong(const std::string& key, int64_t defaultValue = 0) const;
    bool getBool(const std::string& key, bool defaultValue = false) const;
    std::string getString(const std::string& key, const std::string& defaultValue = "") const;
    void setInt(const std::string& key, int value);
    void setString(const std::string& key, const std::string& value);

    // The same with an integer key written in decimal.
    int getIntAt(int key, int defaultValue = 0) const;
    int64_t getLongAt(int key, int64_t defaultValue = 0) const;
    bool getBoolAt(int key, bool defaultValue = false) const;
    std::string getStringAt(int key, const std::string& defaultValue = "") const;
    void setIntAt(int key, int value);
    void setLongAt(int key, int64_t value);
    void setBoolAt(int key, bool value);
    void setStringAt(int key, const std::string& value);

    bool hasKey(const std::string& key) const { return entries_.count(key) != 0; }
    const std::map<std::string, std::string>& getEntries() const { return entries_; }
    const std::string& getFileName() const { return fileName_; }
    // Backup name of the damaged file found by the last load; empty when it was sound.
    const std::string& getDamagedBackup() const { return damagedBackup_; }

protected:
    SecureConfig() = default;
    ~SecureConfig() override = default;

    std::string fileName_;
    std::map<std::string, std::string> entries_;
    std::string damagedBackup_;
};

// The older encrypted keyed archives (".scfg"), read once to import their values.
class SecureConfigLegacyiOS : public SecureConfig {
public:
    static SecureConfigLegacyiOS* create();

    // Replaces the entries with the archive's dictionary (every value as text); false, entries
    // unchanged, when the archive is missing, undecryptable, fails its digest or does not parse.
    bool load(const std::string& fileName) override;

protected:
    SecureConfigLegacyiOS() = default;
};
