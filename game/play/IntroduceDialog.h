#pragma once

#include "game/ui/BaseDialog.h"

#include <string>

namespace engine {
class Ref;
}

class LocalizeLabel;

// A title and a message with a start and a skip button; the lessons open with it. Start closes
// it (result -1); skip reports dialogDidSelect(tag, 0) and leaves it shown.
class IntroduceDialog : public BaseDialog {
public:
    // Not shown: the caller sets the slide sides and shows it.
    static IntroduceDialog* create(const std::string& title, const std::string& message);

    virtual bool initWithTexts(const std::string& title, const std::string& message);
    // An image hung from the panel's top, the message moved below it; nothing when the frame is
    // missing.
    void addTopImage(const std::string& frameName);
    void startButtonDidPress(engine::Ref* sender);
    void skipButtonDidPress(engine::Ref* sender);
    void onKeyBack() override;

protected:
    IntroduceDialog() = default;
    ~IntroduceDialog() override = default;

private:
    LocalizeLabel* message_ = nullptr;  // weak: a child of the panel
    float messageBottom_ = 0;           // the foot of the message's box in the panel
};
