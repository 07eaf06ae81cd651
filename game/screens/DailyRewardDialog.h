#pragma once

#include "game/ui/BaseDialog.h"

#include <string>

namespace engine {
class Node;
class Ref;
}  // namespace engine

// The daily-login reward ladder: five days with their hints, marks on the days claimed, rays
// behind today's reward while it waits, and one button that claims it (or only closes).
class DailyRewardDialog : public BaseDialog {
public:
    static constexpr int kDayCount = 5;
    static constexpr size_t kMessageLimit = 255;  // bytes of the message shown
    static constexpr const char* kMainMenuPanelFrame = "dialog_daily_reward";
    static constexpr const char* kDefaultPanelFrame = "icon_dailypuzzle";
    static constexpr const char* kMessageFormat =
        "Continue to play Parvolux for %d more\nday%s to claim all your hints";

    // Shown at once over the parent; null for a null parent.
    static DailyRewardDialog* create(PVLayer* parent, int rewardIndex, const std::string& panelFrame);
    virtual bool init(int rewardIndex, const std::string& panelFrame);

    void claimButtonDidPress(engine::Ref* sender);
    void onKeyBack() override;
    std::string getDialogName() const override { return "DAILYREWARDDIALOG"; }

    // The message for a ladder position: the days left, or the "all claimed" text.
    static std::string messageFor(int rewardIndex, const std::string& format,
                                  const std::string& completeText, bool pluralLanguage);
    // True when the format has exactly one %d and then one %s, and no other conversion.
    static bool isDayFormat(const std::string& format);
    // The text cut to at most `limit` bytes without splitting a UTF-8 character.
    static std::string cutAtCodePoint(const std::string& text, size_t limit);
    // Places the node's children side by side, centred on its origin.
    static void alignChildrenHorizontally(engine::Node* node, float padding);

    using BaseDialog::init;

protected:
    DailyRewardDialog() = default;
    ~DailyRewardDialog() override = default;

private:
    void addMessage(int rewardIndex);
    void addDayCells(int rewardIndex);
    void addRay(engine::Node* cell);
};
