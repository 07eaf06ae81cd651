#pragma once

#include "engine/scene/Menu.h"

// Hears which mode the chooser's player picked.
class GameModeMenuDelegate {
public:
    virtual void gameModeMenuRelaxDidPress() = 0;
    virtual void gameModeMenuChallengeDidPress() = 0;
    virtual void gameModeMenuDailyPuzzleDidPress() = 0;

protected:
    ~GameModeMenuDelegate() = default;
};

// The chooser of two or three large mode items (relax, challenge and optionally fixed block),
// centred on the window.
class GameModeMenu : public engine::Menu {
public:
    static constexpr int kRelaxItem = 0;
    static constexpr int kChallengeItem = 1;
    static constexpr int kFixedBlockItem = 3;
    // The "new" badge of the relax and challenge items. The item's icon already takes the
    // lowest tags, so the badge has one of its own.
    static constexpr int kNewBadgeTag = 1001;
    static constexpr int kMenuTag = 0;

    static GameModeMenu* create(GameModeMenuDelegate* delegate, bool withFixedBlock);
    virtual bool init(GameModeMenuDelegate* delegate, bool withFixedBlock);

    void onEnter() override;
    // Shows the item's badge exactly when hasNewPuzzles says so.
    void updateNewBadge(int item);
    virtual bool hasNewPuzzles(int item);

    // Item positions relative to the menu, in points: (first, step) for the device.
    static float firstItemY(bool tablet, float windowRatio);
    static float itemStep(bool tablet, float windowRatio);

    using engine::Menu::init;

protected:
    GameModeMenu() = default;
    ~GameModeMenu() override = default;

private:
    GameModeMenuDelegate* delegate_ = nullptr;  // weak: the screen that owns the menu
};
