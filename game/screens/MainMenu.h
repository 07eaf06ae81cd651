#pragma once

#include "game/data/RetentionManager.h"
#include "game/screens/ScreenLife.h"
#include "game/ui/MenuLayer.h"
#include "game/ui/PVDialog.h"

#include <string>

namespace engine {
class Menu;
class MenuItemSprite;
class Ref;
class Sprite;
}  // namespace engine

// The title screen: Play, Puzzles, settings, achievements, language and the daily reward. On
// the first arrival after start-up it builds every other screen, checks the saved data's
// version, and keeps the policy dialog up until the policy is accepted.
class MainMenu : public MenuLayer, public PVDialogDelegate, public RetentionListener {
public:
    static constexpr int kButtonMenuTag = 2;
    static constexpr int kPlayTag = 3;
    static constexpr int kPuzzlesTag = 4;
    static constexpr int kSettingsTag = 6;
    static constexpr int kSettingsAlertTag = 13;
    static constexpr int kTooltipTag = 14;
    static constexpr int kPolicyDialogTag = 12;
    static constexpr int kExitAlertTag = 0;
    static constexpr int kUpdateAlertTag = 1;
    static constexpr int kSaveProblemAlertTag = 16;
    // Saved data older than this must accept the policy again (version 2.0.11.0).
    static constexpr int32_t kPolicyVersion = 0x02000B00;
    // Saved data this old or older is reset on update (version 1.3.2.255).
    static constexpr int32_t kResetVersion = 0x010302FF;
    // Hint points of data older than this are capped (version 1.3.6.0).
    static constexpr int32_t kHintCapVersion = 0x01030600;
    static constexpr int kHintCap = 5;
    // Logged each time the menu has slid in and its buttons take touches.
    static constexpr const char* kTakesInputLine = "MainMenu: takes input";

    static MainMenu* create();
    bool init() override;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onKeyBack() override;
    void setActive(bool active) override;
    void initMenus() override;
    void disableInput() override;
    void enableInput() override;
    void slideInFromRight() override;

    void dialogDidDismiss(int tag, int result) override;
    void retentionDidUpdate(const std::string& event) override;

    void playButtonDidPress(engine::Ref* sender);
    void puzzlesButtonDidPress(engine::Ref* sender);
    void settingsButtonDidPress(engine::Ref* sender);
    void quickLangButtonDidPress(engine::Ref* sender);
    void gameCenterButtonDidPress(engine::Ref* sender);
    // The achievements screen is gone: the menu takes input again and no back key is owed.
    void achievementsDidClose();
    void dailyRewardButtonDidPress(engine::Ref* sender);
    void tooltipButtonDidPress(engine::Ref* sender);

    // Removes every alert view of the layer without telling its delegate.
    void removeAlertViews();
    void showSettingsAlert();
    void showTooltip();
    void hideTooltip();
    void clearSettingsAlert();
    void checkVersion();
    void repairOriginalCounters();

    bool isExitAlertShown() const { return exitAlertShown_; }
    bool isIgnoringNextBackKey() const { return ignoreNextBackKey_; }
    // The exit question from the text of "dlg_exit_confirm": the text, the separator, the
    // game's name and "?" -- or the text alone where it already names the game.
    static std::string exitQuestion(const std::string& text, const std::string& separator);
    engine::MenuItemSprite* getDailyRewardItem() const { return dailyRewardItem_; }
    engine::Sprite* getRayEffect() const { return rayEffect_; }

protected:
    MainMenu() = default;
    ~MainMenu() override = default;

private:
    void createDailyRewardButton();
    void showExitConfirmation(const std::string& separator);
    void showPolicyDialog();
    // Once a run, when a write into the data folder failed: says so, and where.
    void tellIfProgressCannotBeSaved();
    // Runs the main-button handler's common part; false while the exit question is shown.
    bool pressButton(const char* buttonName);
    void goTo(int menuIndex);
    void updateBadges();

    engine::Menu* dailyRewardMenu_ = nullptr;           // weak: a child
    engine::MenuItemSprite* languageItem_ = nullptr;    // weak: in the button menu
    engine::MenuItemSprite* dailyRewardItem_ = nullptr; // weak: in dailyRewardMenu_
    engine::Sprite* rayEffect_ = nullptr;               // weak: a child
    bool freshInstall_ = false;
    bool exitAlertShown_ = false;
    bool ignoreNextBackKey_ = false;
    ScreenLife life_;
};
