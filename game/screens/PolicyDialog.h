#pragma once

#include "game/ui/BaseDialog.h"

namespace engine {
class Ref;
}

// Asks the player to accept the privacy policy and the terms of use, with links to both
// pages. Answers 0 when accepted and 3 for the back key; the links leave it open.
class PolicyDialog : public BaseDialog {
public:
    static constexpr int kAccepted = 0;
    static constexpr int kBackKey = 3;
    static constexpr int kAcceptTag = 0;
    static constexpr int kPolicyLinkTag = 1;
    static constexpr int kTermsLinkTag = 2;
    static constexpr const char* kPanelFrame = "dialog_daily_reward";

    static PolicyDialog* create(PVLayer* parent, int tag, PVDialogDelegate* delegate);
    bool init() override;

    void onKeyBack() override;
    std::string getDialogName() const override { return "POLICYDIALOG"; }

    void policyButtonDidPress(engine::Ref* sender);
    void termsOfUseButtonDidPress(engine::Ref* sender);
    void acceptButtonDidPress(engine::Ref* sender);

    using BaseDialog::init;

protected:
    PolicyDialog() = default;
    ~PolicyDialog() override = default;
};
