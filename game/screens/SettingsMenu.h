#pragma once

#include "game/ui/MenuLayer.h"
#include "game/ui/PVDialog.h"

namespace engine {
class Menu;
class Ref;
}  // namespace engine

// Screen 7: sound, themes, statistics, advanced settings, tutorial, and the maker's store page,
// support page and social page. The theme button wobbles a badge until the themes are visited.
//
// Cloud saving of the statistics is always on here (the system is never one where it is a
// choice), so the screen has no cloud switch.
class SettingsMenu : public MenuLayer, public PVDialogDelegate {
public:
    static constexpr int kSoundTag = 8193;
    static constexpr int kThemeTag = 8194;
    static constexpr int kStatisticsTag = 8195;
    static constexpr int kTutorialTag = 8196;
    static constexpr int kMoreGamesTag = 8198;
    static constexpr int kSupportTag = 8199;
    static constexpr int kThemeBadgeTag = 8200;
    static constexpr int kTooltipTag = 8201;
    static constexpr const char* kThemeAlertPreference = "config_setting_theme_alert";
    static constexpr const char* kTooltipText =
        "Tap here for more themes\nthat fit your current mood.";

    static SettingsMenu* create();
    bool init() override;

    void onEnter() override;
    void onExit() override;
    void onKeyBack() override;
    void initMenus() override;
    void dialogDidDismiss(int tag, int result) override;

    void soundButtonDidPress(engine::Ref* sender);
    void themesButtonDidPress(engine::Ref* sender);
    void statisticsButtonDidPress(engine::Ref* sender);
    void advancedSettingsDidPress(engine::Ref* sender);
    void tutorialButtonDidPress(engine::Ref* sender);
    void moreGamesButtonDidPress(engine::Ref* sender);
    void supportButtonDidPress(engine::Ref* sender);
    void socialButtonDidPress(engine::Ref* sender);

    void showThemeAlert();
    void showThemeTooltip();
    void hideThemeAlert();
    void hideThemeTooltip();
    void tooltipDidPress(engine::Ref* sender);

protected:
    SettingsMenu() = default;
    ~SettingsMenu() override = default;

private:
    void applyThemeHint();
    void leaveTo(int menuIndex, bool resetTutorialOrigin);
};
