#pragma once

#include "game/services/RemoteConfigManager.h"

#include <string>

// The time-limited hint bonus, switched by the remote "HINT_BONUS" key: while it runs, each
// daily check counts its days, and after fifteen counted days, or past its last calendar day,
// it is over for good. Main thread only.
class RewardManager : public RemoteConfigManagerDelegate {
public:
    static constexpr const char* kBonusKey = "HINT_BONUS";
    static constexpr const char* kActivatedPreference = "bonus_hint_activated";
    // Day codes of the bonus window: from day 351 of 2022 to day 0 of 2023.
    static constexpr int kWindowFirstDay = 122351;
    static constexpr int kWindowLastDay = 123000;
    static constexpr int kMaxCountedDays = 15;
    // The count that marks a bonus that is over for good.
    static constexpr int kBonusOver = 99;

    static RewardManager* getInstance();
    // Unregisters and drops the instance (a new data folder).
    static void reset();

    void callbackGetDataForKey(const std::string& key, const std::string& value) override;
    bool isBonusWindowOpen();
    void grantBonus(int days);
    // Rewards are never doubled.
    bool isRewardDoubled() const { return false; }

    bool isBonusActive() const { return bonusActive_; }
    int getBonusCount() const { return bonusCount_; }

private:
    RewardManager() = default;
    void init();
    void saveCount();

    bool bonusActive_ = false;
    int bonusCount_ = 0;
};
