/*
 * Tests the daily retention ladder, the hint bonus window and the reminder notifications by
 * driving the game's singletons through StartupFixture instead of a running program. The Retention
 * fixture fixes RetentionManager's clock to a chosen local noon with setDay and runs one check on
 * 10 March 2024 before every test, so each later day counts from there. Tests then call
 * checkRetention and claimDailyReward in calendar order and read the ladder index, the pending
 * reward, stored preferences and the captured log. resetServices stands for a restart over the
 * same stored settings, and each test sets the day again after it.
 */
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/NotificationManager.h"
#include "game/data/PlayerProfile.h"
#include "game/data/RetentionManager.h"
#include "game/data/RewardManager.h"
#include "game/data/SecureConfig.h"
#include "game/services/RemoteConfigManager.h"
#include "tests/app/StartupFixture.h"
#include "tests/support/TempDir.h"


#include <ctime>
#include <string>
#include <vector>

namespace {

// Local noon of a calendar day, so time zones never move it to another day.
int64_t noon(int year, int month, int day)
{
    // Zeroed first so every field mktime reads starts from a known value; mktime also normalises
    // out-of-range fields.
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    // -1 lets mktime decide daylight saving for that date, so the result stays at noon; a wrong
    // guess would move it only an hour, still inside the same day.
    t.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&t));
}

using testsupport::pathExists;

// Keeps every event name it is told, in order, so a test can count deliveries after a frame.
struct Listener : RetentionListener {
    void retentionDidUpdate(const std::string& eventName) override { heard.push_back(eventName); }
    std::vector<std::string> heard;
};

class Retention : public startuptest::StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        // The first start.
        setDay(2024, 3, 10);
        // Stores 10 March as the last checked day, so a check on 11 March is one day later.
        retention()->checkRetention();
    }
    void setDay(int year, int month, int day)
    {
        now_ = noon(year, month, day);
        // The lambda reads now_ on each call, so the clock shows whatever day was set last.
        RetentionManager::setClock([this] { return now_; });
    }
    RetentionManager* retention() { return RetentionManager::getInstance(); }
    int hints() { return AppGlobals::getInstance()->getCurrentProfile()->getHintPoints(); }
    int preference(const char* key)
    {
        return AppGlobals::getInstance()->config->getPreference(key);
    }

    int64_t now_ = 0;
};

using Notifications = startuptest::StartupFixture;

}  // namespace

// Each code reads as years since 1900 times 1000 plus the zero-based day of the year: 116365 is
// day 365 of 2016, which only a leap year has, and 118000 minus 117364 is one day because 2017
// ends at day 364.
TEST(RetentionDays, DayCodesCountLeapYears)
{
    struct Case {
        int later, earlier, days;
    };
    const Case cases[] = {
        {117000, 116365, 1},  // 31 December 2016, a leap year's last day, to 1 January 2017
        {118000, 117364, 1},
        {117059, 117058, 1},  // 28 February to 1 March 2017
        {116060, 116058, 2},  // 28 February to 1 March 2016 passes the 29th
        {124000, 123000, 365},
        {125000, 124000, 366},
        {200000, 100000, 36525},  // 2000 to 2100: 25 leap years, 2000 among them
        {117000, 117000, 0},
        {124000, 125000, -366},  // backwards is the same count, negative
        {123364, 124000, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.days, RetentionManager::daysBetweenDayCodes(c.later, c.earlier))
            << c.later << " - " << c.earlier;
    }
    // Expected reward per ladder index: index 4 pays 2 hints, index 0 pays 1, and index 7 is
    // expected to pay 1.
    EXPECT_EQ(1, RetentionManager::getRewardForDay(0));
    EXPECT_EQ(2, RetentionManager::getRewardForDay(4));
    EXPECT_EQ(1, RetentionManager::getRewardForDay(7));
}

// Trace from index 0 on 10 March: each next day adds one, wrapping after 4, so 11 to 15 March give
// 1, 2, 3, 4, 0 and 16 March gives 1 again; only index 4 pays 2. Nothing is claimed, and pending
// shows that day's reward alone, never a sum.
TEST_F(Retention, ConsecutiveDaysWalkTheLadder)
{
    Listener listener;
    retention()->addListener(&listener, RetentionManager::kRewardActivated);
    EXPECT_EQ(0, retention()->getPendingReward());
    const int days[][3] = {{2024, 3, 11}, {2024, 3, 12}, {2024, 3, 13}, {2024, 3, 14},
                           {2024, 3, 15}, {2024, 3, 16}};
    const int expectedIndex[] = {1, 2, 3, 4, 0, 1};
    const int expectedReward[] = {1, 1, 1, 2, 1, 1};
    for (int i = 0; i < 6; ++i) {
        setDay(days[i][0], days[i][1], days[i][2]);
        retention()->checkRetention();
        EXPECT_EQ(expectedIndex[i], retention()->getRewardIndex()) << i;
        EXPECT_EQ(expectedReward[i], retention()->getPendingReward()) << i;
    }
    // Listeners hear in the next frame, not inside the check.
    EXPECT_TRUE(listener.heard.empty());
    // Delivers the six queued events, one per check.
    frame();
    EXPECT_EQ(6u, listener.heard.size());
    // Removed before the local listener goes out of scope.
    retention()->removeListener(&listener, RetentionManager::kRewardActivated);
}

TEST_F(Retention, YearAndMonthEndsAreConsecutive)
{
    // In calendar order; each pair starts after a gap, which restarts the ladder.
    const int pairs[][6] = {{2024, 3, 20, 2024, 3, 21},  {2024, 4, 30, 2024, 5, 1},
                            {2024, 12, 31, 2025, 1, 1}, {2025, 2, 28, 2025, 3, 1},
                            {2027, 12, 31, 2028, 1, 1}, {2028, 2, 28, 2028, 2, 29},
                            {2028, 2, 29, 2028, 3, 1}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(testing::Message() << p[0] << "-" << p[1] << "-" << p[2]);
        setDay(p[0], p[1], p[2]);
        retention()->checkRetention();
        const int before = retention()->getRewardIndex();
        setDay(p[3], p[4], p[5]);
        retention()->checkRetention();
        EXPECT_EQ(1, retention()->getDaysInterval());
        // The ladder has five steps, so the index wraps to 0 after 4; one day apart holds across
        // month ends, year ends and 29 February.
        EXPECT_EQ((before + 1) % 5, retention()->getRewardIndex());
    }
}

TEST_F(Retention, AMissedDayRestartsTheLadder)
{
    setDay(2024, 3, 11);
    retention()->checkRetention();
    setDay(2024, 3, 12);
    retention()->checkRetention();
    AppGlobals::getInstance()->config->setPreference("config_play_count_consecutive", 5);
    // 12 to 15 March is three days, so the ladder restarts at index 0 with a reward of 1, the
    // consecutive-play count set to 5 above falls to 0, and an Absent Interval event is logged.
    setDay(2024, 3, 15);
    retention()->checkRetention();
    EXPECT_EQ(0, retention()->getRewardIndex());
    EXPECT_EQ(1, retention()->getPendingReward());
    EXPECT_EQ(0, preference("config_play_count_consecutive"));
    EXPECT_TRUE(log.contains("LogEvent [Absent Interval]"));
    // Two checks on one day: the second changes nothing.
    retention()->checkRetention();
    EXPECT_EQ(0, retention()->getDaysInterval());
    EXPECT_EQ(1, retention()->getPendingReward());
}

TEST_F(Retention, ASetBackClockCountsAsTheNextDay)
{
    setDay(2024, 3, 11);
    retention()->checkRetention();
    retention()->claimDailyReward();
    const int balance = hints();
    ASSERT_EQ(1, retention()->getRewardIndex());
    // The player sets the clock back a day, then two days: each check is a consecutive day.
    struct Step {
        int day, index, pending;
    };
    // Trace after claiming on 11 March at index 1: 10 March gives index 2 and 8 March index 3,
    // each with 1 hint pending, and the last check day follows the clock back.
    const Step steps[] = {{10, 2, 1}, {8, 3, 1}};
    int claimed = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.day);
        setDay(2024, 3, step.day);
        retention()->checkRetention();
        EXPECT_EQ(1, retention()->getDaysInterval());
        EXPECT_EQ(step.index, retention()->getRewardIndex());
        EXPECT_EQ(step.pending, retention()->getPendingReward());
        EXPECT_EQ(AppGlobals::dayCode(now_), retention()->getLastCheckDay());
        retention()->claimDailyReward();
        claimed += step.pending;
        EXPECT_EQ(balance + claimed, hints());
    }
    // The same (set-back) day again grants nothing; days then count from it.
    retention()->checkRetention();
    EXPECT_EQ(0, retention()->getPendingReward());
    setDay(2024, 3, 9);
    retention()->checkRetention();
    EXPECT_EQ(4, retention()->getRewardIndex());
    EXPECT_EQ(2, retention()->getPendingReward());
}

TEST_F(Retention, ClaimingAddsTheHintsOnce)
{
    setDay(2024, 3, 11);
    retention()->checkRetention();
    const int before = hints();
    // The first claim adds one hint, clears the pending reward, stores today as the claim day and
    // sets both the consecutive and maximum play counts to 1.
    retention()->claimDailyReward();
    EXPECT_EQ(before + 1, hints());
    EXPECT_EQ(0, retention()->getPendingReward());
    EXPECT_EQ(AppGlobals::dayCode(now_), retention()->getClaimDay());
    EXPECT_EQ(1, preference("config_play_count_consecutive"));
    EXPECT_EQ(1, preference("config_max_count_consecutive"));
    // Cleared so the check below sees only what the second claim logs.
    log.clear();
    retention()->claimDailyReward();
    EXPECT_EQ(before + 1, hints());
    EXPECT_FALSE(log.contains("LogEvent"));
}

TEST_F(Retention, StateSurvivesARestart)
{
    setDay(2024, 3, 11);
    retention()->checkRetention();
    setDay(2024, 3, 12);
    retention()->checkRetention();
    // Index 2 and an unclaimed reward of 1 must come back from the stored settings after the
    // restart.
    startuptest::StartupFixture::resetServices();
    setDay(2024, 3, 12);
    EXPECT_EQ(2, retention()->getRewardIndex());
    EXPECT_EQ(1, retention()->getPendingReward());
    EXPECT_EQ(AppGlobals::dayCode(now_), retention()->getLastCheckDay());

    // An old-style stored day reads as yesterday.
    SecureConfig* settings = AppGlobals::getInstance()->config->userDefaults;
    // A stored value of 5000 must be read back as the day before the clock's day.
    settings->setIntAt(Config::kRetentionLastCheckDay, 5000);
    settings->save();
    startuptest::StartupFixture::resetServices();
    setDay(2024, 3, 12);
    EXPECT_EQ(AppGlobals::dayCode(now_) - 1, retention()->getLastCheckDay());
}

TEST_F(Retention, HintBonusFollowsItsWindow)
{
    struct Case {
        int year, month, day;
        int count;
        const char* value;
        bool active;
        int countAfter;
    };
    // Only the exact text "true" turns the bonus on; a count of 15, or a day after the window,
    // closes it and the count is expected at 99.
    const Case cases[] = {
        {2022, 12, 27, 3, "true", true, 3},    // day 360 of 2022
        {2022, 12, 27, 3, "TRUE", false, 3},   // letter case matters
        {2022, 12, 27, 15, "1", false, 99},    // fifteen counted days close it
        {2023, 1, 2, 0, "1", false, 99},       // past its last day: over for good
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Each case restarts the services so the bonus count stored just below is read fresh, with
        // the activation preference zeroed.
        startuptest::StartupFixture::resetServices();
        SecureConfig* settings = AppGlobals::getInstance()->config->userDefaults;
        settings->setIntAt(Config::kBonusHintCount, c.count);
        settings->save();
        AppGlobals::getInstance()->config->setPreference(RewardManager::kActivatedPreference, 0);
        setDay(c.year, c.month, c.day);
        RewardManager* reward = RewardManager::getInstance();
        reward->callbackGetDataForKey(RewardManager::kBonusKey, c.value);
        EXPECT_EQ(c.active, reward->isBonusActive());
        EXPECT_EQ(c.countAfter, reward->getBonusCount());
    }
}

TEST_F(Retention, BundleDefaultsNameEveryRemoteKey)
{
    RemoteConfigManager* remote = RemoteConfigManager::getInstance();
    for (const char* key : {"THEMES", "HINT_BONUS", "CROSSPROMOTION_SHOW",
                            "CROSSPROMOTION_ADS_WEIGHT"}) {
        // Every remote key listed must have a non-empty default in the bundle.
        EXPECT_NE("", remote->getDefaultValue(key)) << key;
    }
    // The bundle's bonus default keeps the bonus off.
    setDay(2022, 12, 27);
    RewardManager* reward = RewardManager::getInstance();
    reward->callbackGetDataForKey(RewardManager::kBonusKey, remote->getDefaultValue("HINT_BONUS"));
    EXPECT_FALSE(reward->isBonusActive());
}

TEST_F(Notifications, ReminderRules)
{
    NotificationManager* manager = NotificationManager::getInstance();
    const std::string pending = NotificationManager::pendingPath();
    // Without permission nothing is scheduled.
    engine::UserDefault::getInstance()->setBoolForKey(NotificationManager::kPermissionKey, false);
    manager->schedule(24);
    EXPECT_FALSE(pathExists(pending));
    // Switching on asks (and is granted) and schedules a day ahead.
    manager->setEnabled(true);
    EXPECT_TRUE(manager->isNotificationAllowed());
    ASSERT_TRUE(pathExists(pending));
    engine::ValueMap request = engine::FileUtils::getInstance()->getValueMapFromFile(pending);
    EXPECT_EQ(NotificationManager::kRequestIdentifier, request["identifier"].asString());
    // The request stores its delay in seconds: 24 hours is 86400.
    EXPECT_EQ(24 * 3600, request["delay"].asInt());
    EXPECT_EQ(1, manager->getCount());
    // Already on: the count restarts, nothing new is scheduled.
    std::remove(pending.c_str());
    // Switching on again while already on restarts the count at 0 and writes no new request.
    manager->setEnabled(true);
    EXPECT_EQ(0, manager->getCount());
    EXPECT_FALSE(pathExists(pending));
    // Zero hours is half a minute.
    manager->schedule(0);
    request = engine::FileUtils::getInstance()->getValueMapFromFile(pending);
    EXPECT_EQ(NotificationManager::kShortestDelay, request["delay"].asInt());
    // Off removes the reminder at once and is kept.
    manager->setEnabled(false);
    EXPECT_FALSE(pathExists(pending));
    EXPECT_FALSE(AppGlobals::getInstance()->config->userDefaults->getBoolAt(
        Config::kNotificationsOn));
}

TEST_F(Notifications, TheCountLimitSwitchesRemindersOff)
{
    NotificationManager* manager = NotificationManager::getInstance();
    manager->setEnabled(true);
    SecureConfig* settings = AppGlobals::getInstance()->config->userDefaults;
    settings->setIntAt(Config::kNotificationCount, NotificationManager::kCountLimit);
    settings->save();
    // The instance is rebuilt so it reads the stored count, and the old pointer is replaced before
    // use.
    NotificationManager::reset();
    manager = NotificationManager::getInstance();
    EXPECT_EQ(NotificationManager::kCountLimit, manager->getCount());
    // Scheduling with the count at kCountLimit switches reminders off and leaves no pending
    // request.
    manager->schedule(24);
    EXPECT_FALSE(manager->isEnabled());
    EXPECT_FALSE(pathExists(NotificationManager::pendingPath()));
}
