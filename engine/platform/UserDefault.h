#pragma once

#include "engine/foundation/Data.h"
#include "engine/foundation/Value.h"

#include <string>

namespace engine {

// Small named settings (booleans, integers, floats, doubles, strings and byte buffers) kept in
// a property list in the configuration folder and written through on every change, so nothing
// is lost at exit. A value still found in the older "UserDefault.xml" in the caches folder is
// moved over on first access.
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
    void load();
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
};

}  // namespace engine
