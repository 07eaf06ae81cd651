#pragma once

#include "game/ui/BaseDialog.h"

#include <string>

// A title and a message with a blinking "Tap to continue"; any tap, or the back key, closes it.
class PopupDialog : public BaseDialog {
public:
    // Not shown: the caller sets the slide sides and shows it.
    static PopupDialog* create(const std::string& title, const std::string& message);

    virtual bool initWithTexts(const std::string& title, const std::string& message);
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    // Tells the delegate at once (the lessons go on without waiting for the slide), then slides
    // out without telling it again.
    void onKeyBack() override;
    std::string getDialogName() const override { return "POPUPDIALOG"; }

protected:
    PopupDialog() = default;
    ~PopupDialog() override = default;
};
