#pragma once

#include "engine/foundation/Lasting.h"

#include <string>
#include <vector>

// Hears the values of remote configuration keys, on the main thread.
class RemoteConfigManagerDelegate {
public:
    virtual ~RemoteConfigManagerDelegate() = default;
    virtual void callbackGetDataForKey(const std::string& key, const std::string& value) = 0;
};

// The portable face of the remote configuration: registered delegates hear every key that
// is fetched and pick their own.
class RemoteConfigManager {
public:
    static RemoteConfigManager* getInstance();

    // Null is ignored; delegates are not owned and must outlive their registration.
    void addDelegate(RemoteConfigManagerDelegate* delegate);
    void removeDelegate(RemoteConfigManagerDelegate* delegate);
    // The key's default from the bundle's "RemoteConfigDefaults"; empty when absent.
    std::string getDefaultValue(const std::string& key);
    // The key's current value reaches every delegate, on the main thread, possibly later.
    void fetchValue(const std::string& key);
    // Calls every delegate in order of registration.
    void dispatchValue(const std::string& key, const std::string& value);

private:
    friend class engine::Lasting<RemoteConfigManager>;
    RemoteConfigManager() = default;

    std::vector<RemoteConfigManagerDelegate*> delegates_;  // weak: each outlives its entry
};
