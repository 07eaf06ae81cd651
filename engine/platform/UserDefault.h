#pragma once

#include "engine/foundation/Data.h"
#include "engine/foundation/Value.h"

#include <set>
#include <string>

namespace engine {

// Small named settings (booleans, integers, floats, doubles, strings and byte buffers) kept in
// a property list in the configuration folder and written through on every change, so nothing
// is lost at exit. A value still found in the older "UserDefault.xml" in the caches folder is
// moved over on first access. A store file that is there but cannot be read is never written
// over: the values set meanwhile live in memory and are merged into it at the first set after
// it reads again. One that reads but is not a store is kept aside under a new name.
class UserDefault {
public:
    // The store's file, in the configuration folder.
    static constexpr const char* kStoreFileName = "UserDefaults.plist";
    // The older store, in the caches folder.
    static constexpr const char* kLegacyFileName = "UserDefault.xml";

    static UserDefault* getInstance();
    static void destroyInstance();

    // Each getter returns the default when the key holds nothing (or a null key).
    virtual bool getBoolForKey(const char* key, bool defaultValue);
    virtual int getIntegerForKey(const char* key, int defaultValue);
    virtual float getFloatForKey(const char* key, float defaultValue);
    virtual double getDoubleForKey(const char* key, double defaultValue);
    virtual std::string getStringForKey(const char* key, const std::string& defaultValue);
    virtual Data getDataForKey(const char* key, const Data& defaultValue);
    virtual void setBoolForKey(const char* key, bool value);
    virtual void setIntegerForKey(const char* key, int value);
    virtual void setFloatForKey(const char* key, float value);
    virtual void setDoubleForKey(const char* key, double value);
    virtual void setStringForKey(const char* key, const std::string& value);
    virtual void setDataForKey(const char* key, const Data& value);
    // Writes what is not yet on disk (every set already has).
    virtual void flush();
    virtual void deleteValueForKey(const char* key);

    bool getBoolForKey(const char* key) { return getBoolForKey(key, false); }
    int getIntegerForKey(const char* key) { return getIntegerForKey(key, 0); }
    float getFloatForKey(const char* key) { return getFloatForKey(key, 0.0f); }
    double getDoubleForKey(const char* key) { return getDoubleForKey(key, 0.0); }
    std::string getStringForKey(const char* key) { return getStringForKey(key, std::string()); }
    Data getDataForKey(const char* key) { return getDataForKey(key, Data()); }

    const std::string& getStorePath() const { return storePath_; }
    static const std::string& getLegacyFilePath();

protected:
    UserDefault();
    virtual ~UserDefault();

private:
    // What reading the store's file found: the store, nothing to keep (no file, an empty one,
    // or one now kept aside), or a file that is there and could not be read or moved aside.
    enum class Found { kStore, kNothing, kUnreadable };

    void load();
    // Reads the store's file into values and data (left as they are unless it holds the
    // store); quiet leaves out the line about a file that cannot be read.
    Found readStoreFile(ValueMap* values, ValueMap* data, bool quiet);
    // Reads again a store file that could not be read, and once it reads, puts what this run
    // set or deleted over what it holds: false while it still cannot be read.
    bool mergeStoreFile();
    // Stores one value (a data buffer goes apart as base64) and writes the store through.
    void store(const char* key, const Value& value, bool isData);
    bool save();
    const Value* find(const char* key) const;
    // The stored value converted by the reader, or the default when the key holds none.
    template <typename T>
    T readStored(const char* key, const T& defaultValue, T (Value::*read)() const) const
    {
        const Value* value = find(key);
        return value != nullptr ? (value->*read)() : defaultValue;
    }

    std::string storePath_;
    ValueMap values_;  // key -> boolean, number or string
    ValueMap data_;    // key -> base64 text of a byte buffer
    bool dirty_ = false;
    bool unread_ = false;                  // the file is there and was not read: never write it
    std::set<std::string> deletedUnread_;  // keys deleted while unread_
};

}  // namespace engine
