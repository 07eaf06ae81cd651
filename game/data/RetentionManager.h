#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Hears the daily reward becoming available or being claimed, on the main thread.
class RetentionListener {
public:
    virtual ~RetentionListener() = default;
    virtual void retentionDidUpdate(const std::string& eventName) = 0;
};

// The daily bookkeeping behind the daily reward: the day of the last check, the day counter,
// the position on the five-step reward ladder, the hints waiting to be claimed and the day of
// the last claim, kept in "userdef.ncfg". Main thread only.
class RetentionManager {
public:
    static constexpr const char* kRewardActivated = "DailyRewardActivated";
    static constexpr const char* kRewardDeactivated = "DailyRewardDeactivated";
    // Day code of 1 January 2017, day 0 of the day counter.
    static constexpr int kFirstDayCode = 117000;
    static constexpr int kReminderHours = 24;
    static constexpr int kLadderSteps = 5;
    static constexpr const char* kLegacyArchive = "retention.scfg";

    using Clock = std::function<int64_t()>;

    static RetentionManager* getInstance();
    // Drops the loaded state, so the next getInstance loads again (a new data folder).
    static void reset();
    // Seconds since the epoch; the system clock unless set (tests move the calendar).
    static void setClock(Clock clock);
    static int64_t now();
    static int today();

    void loadData();
    void saveData();
    // The daily check, when the main menu is entered.
    void checkRetention();
    void claimDailyReward();

    void listenerUpdate(const std::string& eventName);
    void addListener(RetentionListener* listener, const std::string& eventName);
    void removeListener(RetentionListener* listener, const std::string& eventName);

    void restartRewards();
    void setFirstReward();
    static int getRewardForDay(int index);

    int getDayNumber() const { return dayNumber_; }
    int64_t getLastTime() const { return lastTime_; }
    int getRewardIndex() const { return rewardIndex_; }
    int getPendingReward() const { return pendingReward_; }
    int getLastCheckDay() const { return lastCheckDay_; }
    int getClaimDay() const { return claimDay_; }
    int getDaysInterval() const { return daysInterval_; }

    // Merging from the cloud statistics.
    void raiseDayNumber(int dayNumber);
    void setRewardIndex(int index);
    void raiseLastTime(int64_t seconds);
    void raiseCheckDay(int dayCode);
    void setClaimDay(int dayCode);

    // Days from earlier to later, leap years counted.
    static int daysBetweenDayCodes(int later, int earlier);

private:
    RetentionManager() = default;

    int dayNumber_ = 0;
    int64_t lastTime_ = 0;
    int64_t firstTime_ = 0;
    int64_t startTime_ = 0;
    int rewardIndex_ = 0;
    int daysInterval_ = 0;
    int pendingReward_ = 0;
    int lastCheckDay_ = 0;
    int claimDay_ = 0;
    bool loaded_ = false;
    std::map<std::string, std::vector<RetentionListener*>> listeners_;  // weak: each outlives it
};
