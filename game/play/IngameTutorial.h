#pragma once

#include "engine/foundation/Vec2.h"
#include "game/play/Game.h"

namespace engine {
class Scene;
}

class TutorialPuzzle;

// The play screen of the scripted lessons: the play layer's background, labels and buttons
// around a TutorialPuzzle. The buttons stay locked except where a lesson opens them; the pause
// dialog holds the lesson; the end of the lessons leads where the tutorial was started from.
class IngameTutorial : public Game {
public:
    static constexpr int kLayerTag = 20;
    // The lesson overlay layer among the children.
    static constexpr int kOverlayTag = 5;
    // The blinking guides on the hint button.
    static constexpr int kHintGuideTag = 0x1000;  // and 0x1001
    // Where the tutorial was started from (AppGlobals' tutorialOrigin).
    static constexpr int kFromSettings = 0;
    static constexpr int kFromPlayMode = 1;
    static constexpr int kFromPuzzlesMode = 2;
    // Menu screens the end of the tutorial opens on.
    static constexpr int kPackListMenu = 3;
    static constexpr int kSettingsMenu = 7;
    static constexpr const char* kOpenStarterPackPreference = "config_open_starter_pack";

    static engine::Scene* createScene();
    static IngameTutorial* create();

    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onKeyBack() override;
    void setUpPuzzle() override;
    void updateMovesLabel() override;
    void setPlayEnabled(bool on) override;
    void onPuzzleSolved() override;
    void createPuzzleNode() override;
    void pauseButtonPressed() override;
    void hintButtonPressed() override;
    void restartPuzzle() override;
    bool advanceToNextPuzzle() override;
    void onNextPuzzleShown() override;
    virtual void onTutorialEvent(int event);

    // ---- for the lessons and the tutorial's pause dialog
    void setHintToggleState(bool enabled);
    void setHintToggleEnabled(bool enabled);
    void setPauseButtonEnabled(bool enabled);
    void setHintCounterText(int count);
    void showHintToggleGuide(bool on);
    void setOverlayActive(bool on);
    bool hasOpenDialog() const;
    engine::Vec2 getMovesLabelPosition() const;
    // Leaves the tutorial for where it was started from.
    void finishTutorial();
    // Event "Pause <mode> Tutorial Impression" with one parameter.
    void logPauseEvent(const char* key, const char* value);

    TutorialPuzzle* getTutorialPuzzle() const { return tutorialPuzzle_; }
    bool isPaused() const { return paused_; }
    void setPaused(bool paused) { paused_ = paused; }

protected:
    IngameTutorial() = default;
    ~IngameTutorial() override = default;

private:
    void showRecord();

    TutorialPuzzle* tutorialPuzzle_ = nullptr;  // weak: the puzzle node, a child
    bool paused_ = false;
    bool openingPause_ = false;
};
