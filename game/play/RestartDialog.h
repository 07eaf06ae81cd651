#pragma once

#include "game/ui/BaseDialog.h"

#include <string>

namespace engine {
class Ref;
}

// Asks whether to restart the puzzle; its "Never ask again" box switches the question off at
// once, whatever is answered. Results: 0 yes, 1 no (also the back key).
class RestartDialog : public BaseDialog {
public:
    static constexpr int kYesTag = 0;
    static constexpr int kNoTag = 1;
    static constexpr int kCheckTag = 2;

    // Shown at once on the parent; null, and nothing made, without a parent.
    static RestartDialog* create(PVLayer* parent, int tag, PVDialogDelegate* delegate,
                                 const std::string& title, const std::string& message,
                                 const std::string& yesCaption, const std::string& noCaption,
                                 const std::string& checkCaption);

    // The question of the restart button and of the pause menu: the hint's own wording only
    // while a hint runs (it is then asked for again from the start), a plain one otherwise.
    static RestartDialog* ask(PVLayer* parent, int tag, PVDialogDelegate* delegate,
                              bool hintRunning);

    virtual bool init(const std::string& title, const std::string& message,
                      const std::string& yesCaption, const std::string& noCaption,
                      const std::string& checkCaption);
    void buttonDidPress(engine::Ref* sender);
    void onKeyBack() override;
    std::string getDialogName() const override { return "RESTARTDIALOG"; }

    using BaseDialog::init;

protected:
    RestartDialog() = default;
    ~RestartDialog() override = default;
};
