#pragma once

#include "game/play/MenuDialog.h"

class IngameTutorial;

// The pause menu of the in-game tutorial: Resume, Restart (the lessons from the welcome) and
// Main Menu (leave the tutorial for where it was started from). While it is shown the lesson is
// held: a step that falls due waits until the menu closes.
class TutorialMenuDialog : public MenuDialog {
public:
    // Null when the tutorial already shows its pause menu.
    static TutorialMenuDialog* create(IngameTutorial* tutorial);

    using MenuDialog::initWithDelegate;
    virtual bool initWithDelegate(IngameTutorial* tutorial);
    void createButtons() override;
    void show(PVLayer* parent, PVDialogDelegate* delegate, int tag, int zOrder,
              bool flag = false) override;
    void dismiss() override;

    void resumeButtonDidPress(engine::Ref* sender);
    void restartButtonDidPress(engine::Ref* sender);
    void mainMenuButtonDidPress(engine::Ref* sender);

protected:
    TutorialMenuDialog() = default;
    ~TutorialMenuDialog() override = default;

private:
    // Event "Pause <mode> Tutorial Impression" naming the button.
    void logButton(const char* name) const;

    IngameTutorial* tutorial_ = nullptr;  // weak: the tutorial outlives its pause menu
    bool restarting_ = false;
};
