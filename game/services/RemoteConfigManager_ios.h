#pragma once

#include <cstdint>
#include <string>

#include "engine/foundation/Value.h"

// The remote-configuration client on this platform: defaults from the bundle's
// "RemoteConfigDefaults" property list, optionally overridden by a local property list in the
// configuration folder. Fetching reads the override; its completion reaches the delegates on
// the main thread. Main thread only.
class RemoteConfigManager_ios {
public:
    static constexpr const char* kDefaultsFile = "RemoteConfigDefaults.plist";
    static constexpr const char* kOverrideFile = "RemoteConfig.plist";
    // The override is read only when it is a regular file of at most this many bytes (a few
    // short keys); any other is refused before it is opened, with one line, and the fetch
    // fails.
    static constexpr int64_t kMaxOverrideBytes = 64 * 1024;

    static RemoteConfigManager_ios* getInstance();
    // Forgets the fetched values and the defaults, so the next use reads both again.
    static void reset();

    std::string getDefaultStringDataForKey(const std::string& key);
    // Dispatches the key's current value: at once when fetched, else after the fetch.
    void getStringDataForKey(const std::string& key);
    // Fetches and activates without dispatching.
    void fetchConfig();
    bool isFetched() const { return isFetched_; }

    // The override's path: the configuration folder's kOverrideFile.
    static std::string overridePath();

private:
    RemoteConfigManager_ios() = default;
    void loadDefaults();
    // Reads the override over the defaults; false (logged) when it is present but unreadable.
    bool activate();
    std::string valueForKey(const std::string& key) const;

    engine::ValueMap defaults_;
    engine::ValueMap active_;
    bool defaultsLoaded_ = false;
    bool isFetched_ = false;
};
