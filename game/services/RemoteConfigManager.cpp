/*
 * Fans remote configuration values out to registered delegates; the platform singleton does the
 * fetching and calls dispatchValue back.
 */
#include "game/services/RemoteConfigManager.h"
#include "engine/foundation/Lasting.h"

#include "game/services/RemoteConfigManager_ios.h"

#include <algorithm>

RemoteConfigManager* RemoteConfigManager::getInstance()
{
    static engine::Lasting<RemoteConfigManager> instance;
    return instance.get();
}

void RemoteConfigManager::addDelegate(RemoteConfigManagerDelegate* delegate)
{
    if (delegate != nullptr) {
        // Duplicates are not checked, so a delegate added twice hears each value twice;
        // removeDelegate drops every copy.
        delegates_.push_back(delegate);
    }
}

void RemoteConfigManager::removeDelegate(RemoteConfigManagerDelegate* delegate)
{
    delegates_.erase(std::remove(delegates_.begin(), delegates_.end(), delegate),
                     delegates_.end());
}

std::string RemoteConfigManager::getDefaultValue(const std::string& key)
{
    return RemoteConfigManager_ios::getInstance()->getDefaultStringDataForKey(key);
}

void RemoteConfigManager::fetchValue(const std::string& key)
{
    RemoteConfigManager_ios::getInstance()->getStringDataForKey(key);
}

void RemoteConfigManager::dispatchValue(const std::string& key, const std::string& value)
{
    // A delegate may register another while hearing a value; it hears the next one.
    const std::vector<RemoteConfigManagerDelegate*> delegates = delegates_;
    for (RemoteConfigManagerDelegate* delegate : delegates) {
        delegate->callbackGetDataForKey(key, value);
    }
}
