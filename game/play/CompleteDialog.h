#pragma once

#include "game/ui/BaseDialog.h"

namespace engine {
class Ref;
}

// Closes a tutorial lesson: retry dismisses it (result 0); next (also the back key) reports
// dialogDidSelect(tag, -1) and leaves it shown, for the tutorial leaves the scene.
class CompleteDialog : public BaseDialog {
public:
    // Not shown: the tutorial shows it.
    static CompleteDialog* create();

    bool init() override;
    void retryButtonDidPress(engine::Ref* sender);
    void nextButtonDidPress(engine::Ref* sender);
    void onKeyBack() override;

    using BaseDialog::init;

protected:
    CompleteDialog() = default;
    ~CompleteDialog() override = default;
};
