#pragma once

#include "game/ui/BaseDialog.h"

#include <string>

namespace engine {
class Sprite;
}

// The relax-mode result: a "cleared" stamp falls onto the panel and, two seconds later, the
// panel flies off while the board slides on to the next puzzle. The back key instead closes it
// at once and sets the same puzzle up again.
class RelaxPuzzleSolvedDialog : public BaseDialog {
public:
    // Seconds from entering to the flight.
    static constexpr float kStayTime = 2.0f;

    static RelaxPuzzleSolvedDialog* create();

    bool init() override;
    void onEnter() override;
    void dismiss() override;
    void onKeyBack() override { dismiss(); }
    std::string getDialogName() const override { return "ADS_KEY_RELAXPUZZLESOLVEDDIALOG"; }
    void endDialogAnimate(float dt);

    engine::Sprite* getStamp() const { return stamp_; }

    using BaseDialog::init;

protected:
    RelaxPuzzleSolvedDialog() = default;
    ~RelaxPuzzleSolvedDialog() override = default;

private:
    engine::Sprite* stamp_ = nullptr;  // weak: a child of the panel
    bool leaving_ = false;
};
