#pragma once

#include "game/screens/GameModeMenu.h"
#include "game/ui/MenuLayer.h"

// The mode chooser of the tutorial menu: relax and challenge only.
class InGameTutorialModeMenu : public GameModeMenu {
public:
    static InGameTutorialModeMenu* create(GameModeMenuDelegate* delegate, bool withFixedBlock);

protected:
    InGameTutorialModeMenu() = default;
    ~InGameTutorialModeMenu() override = default;
};

// Screen 12, below the settings: replays the in-game tutorial in the relax or challenge mode.
class TutorialMenu : public MenuLayer, public GameModeMenuDelegate {
public:
    static TutorialMenu* create();
    bool init() override;

    void onEnter() override;
    void onKeyBack() override;
    void initMenus() override;

    void gameModeMenuRelaxDidPress() override;
    void gameModeMenuChallengeDidPress() override;
    void gameModeMenuDailyPuzzleDidPress() override;

    // Sets the profile's and the menus' mode and fades to the tutorial.
    void startTutorial(int mode);

protected:
    TutorialMenu() = default;
    ~TutorialMenu() override = default;

private:
    void pressMode(const char* buttonName, int mode);
};

// Screen 10: the credits, only a title bar; back returns to the settings.
class CreditsMenu : public MenuLayer {
public:
    static CreditsMenu* create();
    bool init() override;

    void onEnter() override;
    void onKeyBack() override;
    void initMenus() override;

protected:
    CreditsMenu() = default;
    ~CreditsMenu() override = default;
};
