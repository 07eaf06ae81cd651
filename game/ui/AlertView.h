#pragma once

#include "game/ui/BaseDialog.h"

#include <string>

namespace engine {
class Ref;
}

// The game's message box: a title, an optional message and up to three text buttons; the
// pressed button's index (0, 1 or 2) is the result. The back key answers like the second button.
class AlertView : public BaseDialog {
public:
    // Shown at once on the parent (z 255); null, and nothing made, without a parent.
    static AlertView* create(PVLayer* parent, int tag, PVDialogDelegate* delegate,
                             const std::string& title, const std::string& message,
                             const std::string& button0, const std::string& button1,
                             const std::string& button2);
    // The same; kept apart because the hint confirmation has always been made through it.
    static AlertView* createFlagOff(PVLayer* parent, int tag, PVDialogDelegate* delegate,
                                    const std::string& title, const std::string& message,
                                    const std::string& button0, const std::string& button1,
                                    const std::string& button2);

    virtual bool init(const std::string& title, const std::string& message,
                      const std::string& button0, const std::string& button1,
                      const std::string& button2);
    void buttonDidPress(engine::Ref* sender);
    void onKeyBack() override;
    std::string getDialogName() const override { return "ALERTVIEW"; }

    using BaseDialog::init;

protected:
    AlertView() = default;
    ~AlertView() override = default;

private:
    static AlertView* make(PVLayer* parent, int tag, PVDialogDelegate* delegate,
                           const std::string& title, const std::string& message,
                           const std::string& button0, const std::string& button1,
                           const std::string& button2, bool flag);
};
