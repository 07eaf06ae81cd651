#pragma once

#include "game/ui/PVDialog.h"

#include <string>

// The panel shown while the hint's search runs: no button, the back key does nothing; only the
// code that showed it dismisses it.
class WaitingDialog : public PVDialog {
public:
    // Shown at once on the parent (z 255); null without a parent.
    static WaitingDialog* create(PVLayer* parent, const std::string& message);

    virtual bool init(const std::string& message);
    void onKeyBack() override {}
    std::string getDialogName() const override { return "WAITINGDIALOG"; }

    using PVDialog::init;

protected:
    WaitingDialog() = default;
    ~WaitingDialog() override = default;
};
