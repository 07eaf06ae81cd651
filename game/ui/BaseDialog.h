#pragma once

#include "game/ui/PVDialog.h"

#include <string>

class LocalizeLabel;

// The common dialog: a dimmed screen and the "dialog_result" panel with a bold title near its
// top edge.
class BaseDialog : public PVDialog {
public:
    static constexpr const char* kPanelFrame = "dialog_result";
    static constexpr float kTitleSize = 18;

    virtual bool initWithTitle(const std::string& title);
    void setTitlePosition(const engine::Vec2& position);
    LocalizeLabel* getTitleLabel() const { return titleLabel_; }
    float getTitleY() const { return titleY_; }

protected:
    BaseDialog() = default;
    ~BaseDialog() override = default;

    float titleY_ = 0;
    LocalizeLabel* titleLabel_ = nullptr;  // weak: a child of the panel
};
