#pragma once

#include "game/ui/PVDialog.h"

#include "engine/scene/MenuItem.h"

#include <string>
#include <vector>

namespace engine {
class Menu;
class Ref;
}  // namespace engine

class LocalizeLabel;

// The pause menu: Resume (result 0), Restart (result 1 once confirmed, unless the question is
// switched off), Puzzles and Main Menu (both leave the play screen).
class MenuDialog : public PVDialog, public PVDialogDelegate {
public:
    static constexpr int kRestartConfirmTag = 0x10003;

    static MenuDialog* create(PVLayer* owner);

    virtual bool initWithDelegate(PVLayer* owner);
    void dialogDidDismiss(int tag, int result) override;
    virtual void createButtons();
    void onKeyBack() override;
    std::string getDialogName() const override { return "MENUDIALOG"; }

    void resumeButtonDidPress(engine::Ref* sender);
    void restartButtonDidPress(engine::Ref* sender);
    void puzzlesButtonDidPress(engine::Ref* sender);
    void mainMenuButtonDidPress(engine::Ref* sender);

    bool isConfirmationOpen() const { return confirmationOpen_; }
    void setConfirmationOpen(bool open) { confirmationOpen_ = open; }
    PVLayer* getOwner() const { return owner_; }

    using PVDialog::init;

protected:
    MenuDialog() = default;
    ~MenuDialog() override = default;

    // Writes what leaving must not lose.
    static void saveBeforeLeaving();

    // One light-wood button of the column: caption, callback, node tag.
    struct ButtonSpec {
        std::string caption;
        engine::MenuItem::Callback callback;
        int tag;
    };
    // The buttons in a column at the window centre, each rowsBelowCentre[i] points below the
    // panel's centre line; becomes the button menu.
    void addButtonColumn(const std::vector<ButtonSpec>& buttons,
                         const std::vector<float>& rowsBelowCentre);

    bool confirmationOpen_ = false;
    LocalizeLabel* titleLabel_ = nullptr;  // weak: a child of the panel
    PVLayer* owner_ = nullptr;             // weak: the play layer outlives its pause menu
};
