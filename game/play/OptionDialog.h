#pragma once

#include "game/ui/BaseDialog.h"

namespace engine {
class Ref;
}

// Asks whether the daily reminder may be sent. Results: 0 yes, 1 no, -1 the back key.
class OptionDialog : public BaseDialog {
public:
    // Not shown: the caller shows it (z 255).
    static OptionDialog* create();

    bool init() override;
    void initDialog();
    void allowButtonDidPress(engine::Ref* sender);
    void laterButtonDidPress(engine::Ref* sender);
    void onKeyBack() override { dismiss(); }

    using BaseDialog::init;

protected:
    OptionDialog() = default;
    ~OptionDialog() override = default;
};
