#include "game/data/StorageManager.h"
#include "engine/foundation/Lasting.h"

#include "engine/foundation/Log.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/SecureConfig.h"
#include "game/data/StatisticsFile.h"
#include "game/data/StorageManager_ios.h"
#include "game/services/MainThread.h"

#include <ctime>

namespace {

constexpr const char* kNoCloudMessage =
    "Sorry, Your device is currently not iCloud supported. Please check your iCloud account "
    "in your device Settings.";

// Takes the stored callback out of its slot now, when its operation ends, so that a later
// operation's callback stored before the answer is delivered never hears this one's result.
StorageManager::Callback take(StorageManager::Callback* slot)
{
    StorageManager::Callback callback = std::move(*slot);
    *slot = nullptr;
    return callback;
}

// A request made while the same operation runs starts none: the later caller takes the
// running one's answer, and the caller it replaces hears at once that it will not get it.
void replace(StorageManager::Callback* slot, StorageManager::Callback callback)
{
    StorageManager::Callback earlier = take(slot);
    *slot = std::move(callback);
    if (earlier) {
        performInMainThread([earlier] { earlier(static_cast<int>(StorageResult::kBusy)); });
    }
}

}  // namespace

StorageManager* StorageManager::getInstance()
{
    static engine::Lasting<StorageManager> instance;
    if (!instance->initialised_) {
        instance->initialised_ = true;
        instance->statisticsLoaded_ = false;
        StorageManager_ios* bridge = StorageManager_ios::getInstance();
        bridge->setNumberOfPacks(6);
        bridge->setNumberOfDailyPacks(1);
    }
    return instance.get();
}

void StorageManager::reset()
{
    StorageManager* manager = getInstance();
    manager->saveCallback_ = nullptr;
    manager->loadCallback_ = nullptr;
    manager->statisticsLoaded_ = false;
    manager->loadRunning_ = false;
    manager->saveRunning_ = false;
}

void StorageManager::loadStatistics(Callback callback)
{
    if (statisticsLoaded_) {
        // Said once, clearly, so nobody waits for a load that will not happen.
        performInMainThread([callback] {
            if (callback) {
                callback(static_cast<int>(StorageResult::kAlreadyLoaded));
            }
        });
        return;
    }
    if (loadRunning_) {
        replace(&loadCallback_, std::move(callback));
        return;
    }
    loadRunning_ = true;
    loadCallback_ = std::move(callback);
    requestLoad();
}

void StorageManager::saveStatistics(int /*unused*/, Callback callback)
{
    if (saveRunning_) {
        replace(&saveCallback_, std::move(callback));
        return;
    }
    saveRunning_ = true;
    saveCallback_ = std::move(callback);
    requestSave();
}

void StorageManager::deleteStatistics()
{
    requestDelete();
}

bool StorageManager::checkCloudSupport()
{
    if (StorageManager_ios::getInstance()->iCloudSupported()) {
        return true;
    }
    engine::log("%s", kNoCloudMessage);
    return false;
}

void StorageManager::requestLoad()
{
    StorageManager_ios::getInstance()->loadStatisticsWithBlock(
        [this](StorageResult result) { callbackLoadStatistics(static_cast<int>(result)); });
}

void StorageManager::requestSave()
{
    StorageManager_ios::getInstance()->saveStatisticsWithBlock(
        [this](StorageResult result) { callbackSaveStatistics(static_cast<int>(result)); });
}

void StorageManager::requestDelete()
{
    StorageManager_ios::getInstance()->deleteStatisticsWithBlock(nullptr);
}

void StorageManager::callbackSaveStatistics(int result)
{
    if (result == static_cast<int>(StorageResult::kSuccess)) {
        char text[32] = {};
        StatisticsSnapshot::formatTimeText(static_cast<int64_t>(std::time(nullptr)), text);
        const std::string stamp(text, StatisticsSnapshot::kTimeTextSize);
        engine::log("Last game data saved: %s", stamp.c_str());
        Config* config = AppGlobals::getInstance()->config;
        if (config != nullptr && config->userDefaults != nullptr) {
            config->userDefaults->setStringAt(Config::kLastCloudSaveTime, stamp);
            config->userDefaults->save();
        }
    }
    // The answer goes to the callback stored when the operation ended; a request after that
    // starts an operation of its own, which covers what changed since.
    saveRunning_ = false;
    performInMainThread([callback = take(&saveCallback_), result] {
        if (callback) {
            callback(result);
        }
    });
}

void StorageManager::callbackLoadStatistics(int result)
{
    loadRunning_ = false;
    performInMainThread([this, callback = take(&loadCallback_), result] {
        statisticsLoaded_ = result == static_cast<int>(StorageResult::kSuccess);
        if (callback) {
            callback(result);
        }
    });
}
