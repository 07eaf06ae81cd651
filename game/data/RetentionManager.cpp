/*
 * Holds the daily-reward state as one lazily created instance. The state is loaded from the user
 * settings on the first getInstance and written back in full by saveData after each change that
 * counts. checkRetention compares today's day code with the last check day. It then moves the
 * five-step ladder on or back to its start, sets the hints waiting and reports the elapsed days to
 * RewardManager. claimDailyReward pays those hints into the current profile and updates the
 * play-count preferences and analytics. The raise and set methods merge cloud values, mostly
 * keeping the larger one.
 */
#include "game/data/RetentionManager.h"
#include "engine/foundation/Lasting.h"

#include "engine/foundation/Log.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/NotificationManager.h"
#include "game/data/PlayerProfile.h"
#include "game/data/RewardManager.h"
#include "game/data/SecureConfig.h"
#include "game/data/StorageManager.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/MainThread.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <sstream>

namespace {

// Preferences of "prefs.ncfg".
constexpr const char* kPlayCountConsecutive = "config_play_count_consecutive";
constexpr const char* kMaxCountConsecutive = "config_max_count_consecutive";
constexpr const char* kPlayCountUnconditional = "config_play_count_unconditional";
constexpr const char* kAbsentInterval = "config_absent_interval";
constexpr const char* kLegacyRewardKey = "dailyreward";
// Day codes up to this are of the old style and read as yesterday.
constexpr int kOldStyleDayLimit = 99999;
constexpr int kLongestLadderReward = 2;

// The Clock given to setClock. While it is empty, now falls back to std::time.
RetentionManager::Clock& testClock()
{
    static engine::Lasting<RetentionManager::Clock> function;
    return *function;
}

SecureConfig* userDefaults()
{
    Config* config = AppGlobals::getInstance()->config;
    return config != nullptr ? config->userDefaults : nullptr;
}

// Reads 0 when no Config exists yet. setPreference does nothing in that case.
int preference(const char* key)
{
    Config* config = AppGlobals::getInstance()->config;
    return config != nullptr ? config->getPreference(key) : 0;
}

void setPreference(const char* key, int value)
{
    if (Config* config = AppGlobals::getInstance()->config) {
        config->setPreference(key, value);
    }
}

// Takes years since 1900, matching the year part of a day code. For example, 100 is 2000 and is a
// leap year, while 200 is 2100 and is not.
bool isLeapYear(int yearsSince1900)
{
    const int year = yearsSince1900 + 1900;
    return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

std::string eventParameter(int value)
{
    return "{" + makeEventParameterInt("Event", value) + "}";
}

RetentionManager*& instance()
{
    static RetentionManager* manager = nullptr;
    return manager;
}

}  // namespace

// loaded_ is set before loadData runs, so a nested getInstance call made during the load returns
// the same instance without loading again.
RetentionManager* RetentionManager::getInstance()
{
    if (instance() == nullptr) {
        instance() = new RetentionManager();
    }
    if (!instance()->loaded_) {
        instance()->loaded_ = true;
        instance()->loadData();
    }
    return instance();
}

// Deleting the instance also drops its listeners. A task already posted by listenerUpdate finds no
// instance and does nothing.
void RetentionManager::reset()
{
    delete instance();
    instance() = nullptr;
}

void RetentionManager::setClock(Clock function)
{
    testClock() = std::move(function);
}

int64_t RetentionManager::now()
{
    // testClock() returns a reference to the stored Clock, so the stored Clock itself is called
    // and it is not copied.
    return testClock() ? testClock()() : static_cast<int64_t>(std::time(nullptr));
}

int RetentionManager::today()
{
    return AppGlobals::dayCode(now());
}

// Day codes step 1000 per year but a year has 365 days, so 635 is taken off per year crossed and a
// day is added back for each leap year passed. For example, 117364 to 118000 gives 636 - 635 = 1.
// 117000 to 119000 gives 2000 - 1270 = 730, since neither 2017 nor 2018 is a leap year.
int RetentionManager::daysBetweenDayCodes(int later, int earlier)
{
    const int yearLater = later / 1000;
    const int yearEarlier = earlier / 1000;
    if (yearLater < yearEarlier) {
        // Swapping the arguments keeps the year loop running forwards. The sign of the result then
        // shows the order.
        return -daysBetweenDayCodes(earlier, later);
    }
    int days = later - earlier - 635 * (yearLater - yearEarlier);
    for (int year = yearEarlier; year < yearLater; ++year) {
        days += isLeapYear(year) ? 1 : 0;
    }
    return days;
}

int RetentionManager::getRewardForDay(int index)
{
    // Every step pays 1 hint except the last (index 4), which pays kLongestLadderReward.
    return index == kLadderSteps - 1 ? kLongestLadderReward : 1;
}

void RetentionManager::loadData()
{
    engine::log("Retention RetentionManager::loadData");
    SecureConfig* settings = userDefaults();
    // Without settings lastTime_ reads 0, so the first branch below, which uses settings, only
    // runs when settings exist.
    lastTime_ = settings != nullptr ? settings->getLongAt(Config::kRetentionLastTime, 0) : 0;
    engine::log("Retention loadData :lastTime : %ld", static_cast<long>(lastTime_));
    if (lastTime_ != 0) {
        // Negative stored values read as 0. lastCheckDay_ is treated apart, because 0 has a
        // meaning there.
        auto positive = [](int64_t v) { return v < 1 ? 0 : v; };
        dayNumber_ = static_cast<int>(positive(settings->getIntAt(Config::kRetentionDayNumber)));
        rewardIndex_ =
            static_cast<int>(positive(settings->getIntAt(Config::kRetentionRewardIndex)));
        pendingReward_ =
            static_cast<int>(positive(settings->getIntAt(Config::kRetentionPendingReward)));
        firstTime_ = positive(settings->getLongAt(Config::kRetentionFirstTime));
        startTime_ = positive(settings->getLongAt(Config::kRetentionStartTime));
        lastCheckDay_ = settings->getIntAt(Config::kRetentionLastCheckDay);
        if (lastCheckDay_ < 0) {
            lastCheckDay_ = today();
        }
        if (lastCheckDay_ <= kOldStyleDayLimit) {
            lastCheckDay_ = today() - 1;
        }
        claimDay_ = static_cast<int>(positive(settings->getIntAt(Config::kRetentionClaimDay)));
        // The ladder has five steps; anything else read back starts it again.
        if (rewardIndex_ >= kLadderSteps) {
            rewardIndex_ = 0;
        }
    } else {
        lastTime_ = now();
        firstTime_ = 0;
        dayNumber_ = 0;
        rewardIndex_ = 0;
        pendingReward_ = 0;
        startTime_ = now();
        lastCheckDay_ = today();
        claimDay_ = 0;
        saveData();
        // First run: the fresh state is written at once and the first reminder is scheduled.
        NotificationManager::getInstance()->schedule(kReminderHours);
    }

    if (SecureConfigLegacyiOS* legacy = SecureConfigLegacyiOS::create()) {
        legacy->retain();
        if (legacy->load(kLegacyArchive)) {
            std::vector<std::string> parts;
            std::istringstream text(legacy->getString(kLegacyRewardKey));
            for (std::string part; std::getline(text, part, ':');) {
                parts.push_back(part);
            }
            char* end = nullptr;
            // The legacy value is split at ':' and used only when it has exactly three parts. The
            // first part must parse fully as a decimal number. For example, "40:2:1" raises a
            // smaller day counter to 40, while "40x:2:1" or "40:2" is ignored.
            const long first = parts.size() == 3 ? std::strtol(parts[0].c_str(), &end, 10) : 0;
            if (parts.size() == 3 && end != parts[0].c_str() && *end == '\0' &&
                first > dayNumber_) {
                dayNumber_ = static_cast<int>(first);
            }
        }
        legacy->release();
    }
    engine::log("daily :%d", dayNumber_);
}

void RetentionManager::saveData()
{
    engine::log("Retention RetentionManager::saveData - 1");
    engine::log("Retention RetentionManager::saveData - lastTime: %ld ",
                static_cast<long>(lastTime_));
    SecureConfig* settings = userDefaults();
    if (settings == nullptr) {
        return;
    }
    settings->setLongAt(Config::kRetentionLastTime, lastTime_);
    settings->setIntAt(Config::kRetentionDayNumber, dayNumber_);
    settings->setIntAt(Config::kRetentionRewardIndex, rewardIndex_);
    settings->setIntAt(Config::kRetentionPendingReward, pendingReward_);
    settings->setLongAt(Config::kRetentionFirstTime, firstTime_);
    settings->setLongAt(Config::kRetentionStartTime, startTime_);
    settings->setIntAt(Config::kRetentionLastCheckDay, lastCheckDay_);
    settings->setIntAt(Config::kRetentionClaimDay, claimDay_);
    settings->save();
    if (AppGlobals::getInstance()->isDataSyncEnabled()) {
        StorageManager::getInstance()->saveStatistics(0, nullptr);
    }
}

void RetentionManager::checkRetention()
{
    const int64_t seconds = now();
    const int day = today();
    int interval = daysBetweenDayCodes(day, lastCheckDay_);
    // The counter never falls. At minimum it equals the days since kFirstDayCode, for example 365
    // on 1 January 2018.
    dayNumber_ = std::max(dayNumber_, daysBetweenDayCodes(day, kFirstDayCode));
    engine::log("day = %d", day);
    engine::log("intervalDay = %d", interval);
    engine::log("_lastDayCheckRetention = %d", lastCheckDay_);
    if (interval < 0) {
        // The clock went back: the check counts as the next day.
        interval = 1;
    }
    // A check on the same day only clears daysInterval_. The ladder, the reminder and the pending
    // reward stay unchanged.
    if (interval == 0) {
        daysInterval_ = 0;
        saveData();
        return;
    }
    lastTime_ = seconds;
    lastCheckDay_ = day;
    engine::log("Retention daysInterval >= 1");
    NotificationManager* notifications = NotificationManager::getInstance();
    notifications->cancel();
    notifications->schedule(kReminderHours);
    saveData();
    // Every new day counts here, including a clock that went back, which was counted as 1 just
    // above. For example, a return after 3 days adds 3 to the bonus count.
    RewardManager::getInstance()->grantBonus(interval);
    daysInterval_ = interval;
    if (interval == 1) {
        // Advances the ladder one step and wraps after the last step. For example, 0→1→2→3→4→0, so
        // the fifth consecutive day pays the larger reward.
        rewardIndex_ = rewardIndex_ > kLadderSteps - 2 ? 0 : rewardIndex_ + 1;
        engine::log("Retention Manager before prepare config");
        engine::log("Retention Manager after prepare config");
        listenerUpdate(kRewardActivated);
        pendingReward_ = getRewardForDay(rewardIndex_);
        saveData();
        return;
    }
    // A gap of two or more days restarts the ladder and the consecutive play count. It logs the
    // stored absent interval plus one.
    rewardIndex_ = 0;
    engine::log("Retention daysInterval >= 2");
    listenerUpdate(kRewardActivated);
    pendingReward_ = getRewardForDay(0);
    setPreference(kPlayCountConsecutive, 0);
    const int absent = preference(kAbsentInterval) + 1;
    AnalyticsManager::getInstance()->logEvent("Absent Interval", eventParameter(absent).c_str());
    AnalyticsManager::getInstance()->setUserProperty("Absent Interval",
                                                     std::to_string(absent).c_str());
    saveData();
}

void RetentionManager::claimDailyReward()
{
    if (pendingReward_ < 1) {
        return;
    }
    // Doubling changes the amount in place before it is paid. It is cleared to 0 right after, so
    // it cannot double twice.
    if (RewardManager::getInstance()->isRewardDoubled()) {
        pendingReward_ *= 2;
    }
    if (PlayerProfile* profile = AppGlobals::getInstance()->getCurrentProfile()) {
        profile->addHintPoints(pendingReward_);
    }
    pendingReward_ = 0;
    // The claim day is recorded only when this run's checkRetention found a new day.
    if (daysInterval_ >= 1) {
        claimDay_ = today();
    }
    const int max = preference(kMaxCountConsecutive);
    const int unconditional = preference(kPlayCountUnconditional);
    // The consecutive count grows by one per claim, and the maximum keeps the larger of it and the
    // stored best.
    const int consecutive = preference(kPlayCountConsecutive) + 1;
    setPreference(kPlayCountConsecutive, consecutive);
    const int best = std::max(consecutive, max);
    setPreference(kMaxCountConsecutive, best);
    AnalyticsManager* analytics = AnalyticsManager::getInstance();
    analytics->setUserProperty("Play Count Consecutive", std::to_string(best).c_str());
    analytics->logEvent("Play Count Unconditional", eventParameter(unconditional + 1).c_str());
    analytics->logEvent("Play Count Consecutive", eventParameter(consecutive).c_str());
    listenerUpdate(kRewardDeactivated);
    saveData();
}

void RetentionManager::listenerUpdate(const std::string& eventName)
{
    // The lookup happens twice: here to skip posting when nothing listens, and again inside the
    // task, because the instance or its list may change before it runs.
    if (listeners_.count(eventName) == 0) {
        return;
    }
    performInMainThread([eventName] {
        RetentionManager* manager = instance();
        if (manager == nullptr) {
            return;
        }
        auto it = manager->listeners_.find(eventName);
        if (it == manager->listeners_.end()) {
            return;
        }
        // The task iterates over a copy, so a listener that removes itself during its callback
        // does not disturb the loop.
        const std::vector<RetentionListener*> listeners = it->second;
        for (RetentionListener* listener : listeners) {
            listener->retentionDidUpdate(eventName);
        }
    });
}

void RetentionManager::addListener(RetentionListener* listener, const std::string& eventName)
{
    // operator[] creates the event's entry even when the listener is null. A listener already
    // present is not added twice.
    std::vector<RetentionListener*>& list = listeners_[eventName];
    if (listener != nullptr && std::find(list.begin(), list.end(), listener) == list.end()) {
        list.push_back(listener);
    }
}

void RetentionManager::removeListener(RetentionListener* listener, const std::string& eventName)
{
    auto it = listeners_.find(eventName);
    if (it != listeners_.end()) {
        auto& list = it->second;
        list.erase(std::remove(list.begin(), list.end(), listener), list.end());
    }
}

// Changes only memory. The caller or a later saveData writes it.
void RetentionManager::restartRewards()
{
    rewardIndex_ = 0;
    pendingReward_ = 1;
    lastCheckDay_ = today();
}

void RetentionManager::setFirstReward()
{
    pendingReward_ = 1;
}

void RetentionManager::raiseDayNumber(int dayNumber)
{
    if (dayNumber > dayNumber_) {
        dayNumber_ = dayNumber;
        saveData();
    }
    // The larger stored value is saved, and a negative result is then clamped to 0 without saving.
    if (dayNumber_ < 0) {
        dayNumber_ = 0;
    }
}

void RetentionManager::setRewardIndex(int index)
{
    // Only ladder steps 1 to 4 are kept. Anything else, 0 included, restarts the ladder at 0.
    rewardIndex_ = index >= 1 && index <= kLadderSteps - 1 ? index : 0;
}

void RetentionManager::raiseLastTime(int64_t seconds)
{
    // A missing cloud time (below 1) sets the current time without saving. Only a later time
    // replaces the stored one and is saved.
    if (seconds < 1) {
        lastTime_ = now();
    } else if (seconds > lastTime_) {
        lastTime_ = seconds;
        saveData();
    }
}

void RetentionManager::raiseCheckDay(int dayCode)
{
    // A missing day code (below 1) resets to today without saving. Only a later day replaces the
    // stored one and is saved.
    if (dayCode < 1) {
        lastCheckDay_ = today();
    } else if (dayCode > lastCheckDay_) {
        lastCheckDay_ = dayCode;
        saveData();
    }
}

void RetentionManager::setClaimDay(int dayCode)
{
    claimDay_ = dayCode < 1 ? today() : dayCode;
}
