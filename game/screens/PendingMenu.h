#pragma once

#include "game/ui/MenuLayer.h"

#include <string>

// A titled screen with only its back button, holding the place of a screen that is still to come.
class PendingMenu : public MenuLayer {
public:
    static PendingMenu* create(const std::string& titleKey, const std::string& title, int backTo);

    void initMenus() override;
    void onKeyBack() override;

protected:
    PendingMenu() = default;
    ~PendingMenu() override = default;

private:
    std::string titleKey_;
    std::string title_;
    int backTo_ = 0;
};
