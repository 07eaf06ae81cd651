#pragma once

#include "game/ui/BaseDialog.h"

namespace engine {
class Ref;
}

// The two dialogs of the rating prompt, on the large panel under the "Rate Us" title.

// Asks for a rating. Results: 0 four stars, 1 five stars (the only one that opens the
// system's rating prompt), 2 close or the back key.
class RateUsDialog : public BaseDialog {
public:
    static constexpr int kFourStars = 0;
    static constexpr int kFiveStars = 1;
    static constexpr int kClose = 2;

    // Shown at once on the parent; null without a parent.
    static RateUsDialog* create(PVLayer* parent, int tag, PVDialogDelegate* delegate);

    bool init() override;
    void starButtonDidPress(engine::Ref* sender);
    void onKeyBack() override;
    std::string getDialogName() const override { return "RATEUSDIALOG"; }

    using BaseDialog::init;

protected:
    RateUsDialog() = default;
    ~RateUsDialog() override = default;
};

// Thanks the player for rating. Results: -1 the OK button, 0 the back key.
class ThankDialog : public BaseDialog {
public:
    static ThankDialog* create(PVLayer* parent, int tag, PVDialogDelegate* delegate);

    bool init() override;
    void okButtonDidPress(engine::Ref* sender);
    void onKeyBack() override;
    std::string getDialogName() const override { return "THANKYOU"; }

    using BaseDialog::init;

protected:
    ThankDialog() = default;
    ~ThankDialog() override = default;
};
