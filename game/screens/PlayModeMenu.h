#pragma once

#include "game/screens/GameModeMenu.h"
#include "game/ui/MenuLayer.h"

#include <string>

// Screen 1: picks a mode and starts play there at the player's current puzzle (the tutorial
// instead on the first run after installation).
class PlayModeMenu : public MenuLayer, public GameModeMenuDelegate {
public:
    static constexpr int kItemBadgeTag = 999;

    static PlayModeMenu* create();
    bool init() override;

    void onEnter() override;
    void onKeyBack() override;
    void initMenus() override;

    virtual bool isItemBadgeShown(int item);
    void gameModeMenuRelaxDidPress() override;
    void gameModeMenuChallengeDidPress() override;
    void gameModeMenuDailyPuzzleDidPress() override;
    virtual void openMode();

    void selectMode(int mode);
    void updateItemBadge(int item);

    int getTutorialOrigin() const { return tutorialOrigin_; }
    const std::string& getScreenName() const { return screenName_; }
    bool isFreshInstall() const { return freshInstall_; }

protected:
    PlayModeMenu() = default;
    ~PlayModeMenu() override = default;

    void addItemBadge(engine::Node* item);
    void pressMode(const char* buttonName, int mode);

    int tutorialOrigin_ = 0;
    std::string screenName_;
    bool freshInstall_ = false;
};

// Screen 2: picks a mode and opens its pack list, or the fixed-block list.
class PuzzlesModeMenu : public PlayModeMenu {
public:
    static PuzzlesModeMenu* create();
    bool init() override;

    void onEnter() override;
    void initMenus() override;
    void openMode() override;

protected:
    PuzzlesModeMenu() = default;
    ~PuzzlesModeMenu() override = default;
};
