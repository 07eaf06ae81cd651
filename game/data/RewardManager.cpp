/*
 * Runs a time-limited hint bonus as one lazily created instance driven by a remote config key.
 * init reads the saved bonus day count and registers for remote values. callbackGetDataForKey
 * switches the bonus on from a fetched "1" or "true". isBonusWindowOpen closes the bonus for good
 * once the count or the last day is passed. grantBonus, called by RetentionManager on each new
 * day, adds the days elapsed while the bonus is active. Turning the bonus on restarts the
 * RetentionManager ladder once, tracked by the activated preference.
 */
#include "game/data/RewardManager.h"

#include "engine/foundation/Log.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/RetentionManager.h"
#include "game/data/SecureConfig.h"

namespace {

RewardManager*& instance()
{
    static RewardManager* manager = nullptr;
    return manager;
}

Config* config()
{
    return AppGlobals::getInstance()->config;
}

int activatedPreference()
{
    return config() != nullptr ? config()->getPreference(RewardManager::kActivatedPreference) : 0;
}

void setActivatedPreference(int value)
{
    if (config() != nullptr) {
        config()->setPreference(RewardManager::kActivatedPreference, value);
    }
}

}  // namespace

RewardManager* RewardManager::getInstance()
{
    if (instance() == nullptr) {
        instance() = new RewardManager();
        instance()->init();
    }
    return instance();
}

// The instance is removed as a remote delegate before it is deleted, so no callback reaches a
// freed object.
void RewardManager::reset()
{
    if (instance() != nullptr) {
        RemoteConfigManager::getInstance()->removeDelegate(instance());
        delete instance();
        instance() = nullptr;
    }
}

void RewardManager::init()
{
    Config* settings = config();
    bonusCount_ = settings != nullptr && settings->userDefaults != nullptr
                      ? settings->userDefaults->getIntAt(Config::kBonusHintCount, 0)
                      : 0;
    RemoteConfigManager* remote = RemoteConfigManager::getInstance();
    remote->addDelegate(this);
    // The default never switches the bonus on by itself; only a fetched value does.
    remote->getDefaultValue(kBonusKey);
    remote->fetchValue(kBonusKey);
}

void RewardManager::saveCount()
{
    Config* settings = config();
    if (settings != nullptr && settings->userDefaults != nullptr) {
        settings->userDefaults->setIntAt(Config::kBonusHintCount, bonusCount_);
        settings->userDefaults->save();
    }
}

void RewardManager::callbackGetDataForKey(const std::string& key, const std::string& value)
{
    engine::log("RewardManager::callbackGetDataForKey %s Data= %s", key.c_str(), value.c_str());
    // Empty values, other keys and a closed window leave the bonus as it is. Checking the window
    // may itself close it for good.
    if (value.empty() || key != kBonusKey || !isBonusWindowOpen()) {
        return;
    }
    bonusActive_ = value == "1" || value == "true";
    // The activated preference makes the ladder restart happen once, not on every fetch.
    if (bonusActive_ && activatedPreference() != 1) {
        setActivatedPreference(1);
        RetentionManager::getInstance()->restartRewards();
    }
}

bool RewardManager::isBonusWindowOpen()
{
    const int day = RetentionManager::today();
    const bool open = bonusCount_ < kMaxCountedDays && day <= kWindowLastDay;
    if (!open) {
        bonusActive_ = false;
        // Over for good; written once, not at every check.
        if (activatedPreference() != 0) {
            setActivatedPreference(0);
        }
        // Marks the bonus as over in the saved count, so closing is written once and not on every
        // check.
        if (bonusCount_ != kBonusOver) {
            bonusCount_ = kBonusOver;
            saveCount();
        }
    }
    // When the window is open, the last day and the count are already met, so only day >=
    // kWindowFirstDay is still being tested here.
    if (day >= kWindowFirstDay && day <= kWindowLastDay && bonusCount_ < kMaxCountedDays) {
        bonusActive_ = true;
        if (activatedPreference() != 1) {
            RetentionManager::getInstance()->restartRewards();
            setActivatedPreference(1);
        }
    }
    return open;
}

void RewardManager::grantBonus(int days)
{
    // Days count only while the window is open and the bonus has been activated, and each change
    // is saved at once.
    if (isBonusWindowOpen() && activatedPreference() == 1) {
        bonusCount_ += days;
        saveCount();
    }
}
