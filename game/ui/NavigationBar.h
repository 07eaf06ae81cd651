#pragma once

#include "engine/scene/Node.h"

#include <string>

namespace engine {
class Menu;
class MenuItemSprite;
}  // namespace engine

class LocalizeLabel;
class NavigationBar;

// Hears the navigation bar's back button.
class NavigationBarDelegate {
public:
    virtual ~NavigationBarDelegate() = default;
    virtual void navigationBarBackDidPress(NavigationBar* bar) = 0;
};

// The top bar of a menu screen: a stretched background, a localised title and a back button at
// its left end. It hangs from the top edge of the screen.
class NavigationBar : public engine::Node {
public:
    static constexpr const char* kBarFrame = "topbar";
    static constexpr const char* kTallBarFrame = "topbar_long";
    static constexpr const char* kBackFrame = "btn_navback";
    static constexpr const char* kBackSelectedFrame = "btn_navback_selected";
    static constexpr float kTitleSize = 18;

    static NavigationBar* create(const std::string& title, int stringIndex);

    void backButtonDidPress(engine::Ref* sender);
    void setTitle(const std::string& text);
    // The title's language font and text again.
    void refreshTitle();
    // Enables or disables the back button.
    void setEnabled(bool enabled);

    void setDelegate(NavigationBarDelegate* delegate) { delegate_ = delegate; }
    NavigationBarDelegate* getDelegate() const { return delegate_; }
    LocalizeLabel* getTitleLabel() const { return titleLabel_; }
    engine::Menu* getBackMenu() const { return backMenu_; }
    engine::MenuItemSprite* getBackButton() const { return backButton_; }
    engine::Node* getBackground() const { return background_; }

protected:
    NavigationBar() = default;
    ~NavigationBar() override = default;
    bool initWithTitle(const std::string& title, int stringIndex);

private:
    engine::Node* background_ = nullptr;             // weak: a child
    LocalizeLabel* titleLabel_ = nullptr;            // weak: a child
    NavigationBarDelegate* delegate_ = nullptr;      // weak: the screen that owns the bar
    engine::Menu* backMenu_ = nullptr;               // weak: a child
    engine::MenuItemSprite* backButton_ = nullptr;   // weak: a child of backMenu_
};
