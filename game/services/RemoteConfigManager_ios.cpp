/*
 * Serves remote configuration from a bundled defaults file, overlaid by an optional override file
 * in the config folder. The defaults load once, lazily. activate builds the active map from the
 * defaults, with override entries replacing theirs, and marks the configuration fetched only on
 * success. getStringDataForKey activates on first use and dispatches the value to
 * RemoteConfigManager on a later main-thread pass; once fetched, values are dispatched at once.
 */
#include "game/services/RemoteConfigManager_ios.h"
#include "engine/foundation/Lasting.h"

#include <sys/stat.h>

#include <memory>

#include "engine/foundation/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/PlatformFolders.h"
#include "game/services/MainThread.h"
#include "game/services/RemoteConfigManager.h"

namespace {

std::unique_ptr<RemoteConfigManager_ios>& holder()
{
    static engine::Lasting<std::unique_ptr<RemoteConfigManager_ios>> instance;
    return *instance;
}

std::string textOf(const engine::ValueMap& map, const std::string& key)
{
    auto it = map.find(key);
    return it != map.end() ? it->second.asString() : std::string();
}

}  // namespace

RemoteConfigManager_ios* RemoteConfigManager_ios::getInstance()
{
    if (holder() == nullptr) {
        holder().reset(new RemoteConfigManager_ios());
    }
    return holder().get();
}

void RemoteConfigManager_ios::reset()
{
    holder().reset();
}

std::string RemoteConfigManager_ios::overridePath()
{
    return engine::PlatformFolders::config() + kOverrideFile;
}

void RemoteConfigManager_ios::loadDefaults()
{
    if (defaultsLoaded_) {
        return;
    }
    defaultsLoaded_ = true;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(kDefaultsFile);
    // A missing defaults file leaves defaults_ empty, and defaultsLoaded_ stays set so the file is
    // not searched for again.
    if (path.empty()) {
        engine::log("RemoteConfigManager_ios::loadDefaults: no %s in the bundle", kDefaultsFile);
        return;
    }
    defaults_ = files->getValueMapFromFile(path);
}

std::string RemoteConfigManager_ios::getDefaultStringDataForKey(const std::string& key)
{
    loadDefaults();
    return textOf(defaults_, key);
}

std::string RemoteConfigManager_ios::valueForKey(const std::string& key) const
{
    // Until an activate succeeds, values come from the defaults alone.
    return textOf(isFetched_ ? active_ : defaults_, key);
}

bool RemoteConfigManager_ios::activate()
{
    loadDefaults();
    engine::ValueMap values = defaults_;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = overridePath();
    struct stat info;
    // A missing override file is not an error: the defaults alone become active.
    if (::stat(path.c_str(), &info) == 0) {
        // The size is checked before reading, so an override that is oversized or not a regular
        // file is refused without being parsed.
        if (!S_ISREG(info.st_mode) || info.st_size > kMaxOverrideBytes) {
            engine::log("Config not fetched: %s %s", path.c_str(),
                        S_ISREG(info.st_mode) ? "is over its limit" : "is not a regular file");
            return false;
        }
        const engine::ValueMap remote = files->getValueMapFromFile(path);
        // An empty map stands for a file that could not be parsed or holds nothing; either way
        // active_ and isFetched_ keep their previous values.
        if (remote.empty()) {
            engine::log("Config not fetched");
            engine::log("Error %s", ("unreadable or empty " + path).c_str());
            return false;
        }
        for (const auto& [key, value] : remote) {
            values[key] = value;
        }
    }
    engine::log("Config fetched!");
    active_ = std::move(values);
    isFetched_ = true;
    return true;
}

void RemoteConfigManager_ios::getStringDataForKey(const std::string& key)
{
    if (isFetched_) {
        RemoteConfigManager::getInstance()->dispatchValue(key, valueForKey(key));
        return;
    }
    // On failure nothing is dispatched and isFetched_ stays false, so the next call tries again.
    if (!activate()) {
        return;
    }
    // The fetch completes later, on the main thread, as the client's completion would.
    const std::string value = valueForKey(key);
    performInMainThread(
        [key, value] { RemoteConfigManager::getInstance()->dispatchValue(key, value); });
}

void RemoteConfigManager_ios::fetchConfig()
{
    if (!isFetched_) {
        activate();
    }
}
