#pragma once

#include "game/ui/MenuLayer.h"
#include "game/ui/PVDialog.h"

namespace engine {
class MenuItemToggle;
class Ref;
}  // namespace engine

// Screen 13: whether restarting a puzzle asks first, and whether the daily reminder is on.
// Both take effect and are stored at once.
class AdvancedSettingsMenu : public MenuLayer, public PVDialogDelegate {
public:
    static AdvancedSettingsMenu* create();
    bool init() override;

    void onEnter() override;
    void onKeyBack() override;
    void initMenus() override;
    void dialogDidDismiss(int tag, int result) override;

    // Index 0 is checked (the restart asks first).
    void confirmationToggleDidPress(engine::Ref* sender);
    // Index 1 is checked (the reminder is on).
    void notificationToggleDidPress(engine::Ref* sender);

    engine::MenuItemToggle* getConfirmationToggle() const { return confirmationToggle_; }
    engine::MenuItemToggle* getNotificationToggle() const { return notificationToggle_; }

protected:
    AdvancedSettingsMenu() = default;
    ~AdvancedSettingsMenu() override = default;

private:
    engine::MenuItemToggle* confirmationToggle_ = nullptr;  // weak: in the button menu
    engine::MenuItemToggle* notificationToggle_ = nullptr;  // weak: in the button menu
};
