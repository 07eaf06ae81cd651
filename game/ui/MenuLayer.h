#pragma once

#include "game/ui/NavigationBar.h"
#include "game/ui/PVLayer.h"

#include <functional>
#include <string>

// A screen of the menu scene: a PVLayer with a navigation bar whose back button runs the
// screen's back action, and the slides between screens. Going deeper slides the current screen
// out to the left and the next in from the right; going back does the reverse. The slide
// counter (+1 per slide towards deeper screens, -1 per slide back) picks the side a screen
// enters from. A sliding screen takes no input.
class MenuLayer : public PVLayer, public NavigationBarDelegate {
public:
    static constexpr float kSlideSeconds = 0.2f;
    static constexpr int kNavigationBarZOrder = 10;
    // How far past the left edge the slide-out-then variant goes, in screen widths.
    static constexpr float kFarLeft = 1.2f;

    // Builds the screen's buttons and tables; every screen overrides it and calls this one.
    virtual void initMenus();
    // Plays the click and runs onKeyBack.
    void navigationBarBackDidPress(NavigationBar* bar) override;
    virtual void disableInput();
    virtual void enableInput();
    virtual void slideInFromRight();
    virtual void slideOutToLeft();
    virtual void slideOutToLeftThen(std::function<void()> then);
    virtual void slideInFromLeft();
    virtual void slideOutToRight();
    virtual void slideOutToRightThen(std::function<void()> then);

    // Also enables or disables the navigation bar's back button.
    void setActive(bool active) override;
    // Slides in from the side the counter picks, unless the menus are first being entered.
    void onEnter() override;

    // Adds the bar (a child at kNavigationBarZOrder) with this screen as its delegate.
    void addNavigationBar(const std::string& title, int stringIndex);
    // The parent multiplexer shows the screen at that index.
    void switchToMenu(int menuIndex);
    // The screen at that index of the parent multiplexer next enters from the right.
    void resetMenuSlide(int menuIndex);

    int getSlideCounter() const { return slideCounter_; }
    void setSlideCounter(int counter) { slideCounter_ = counter; }
    bool areMenusBuilt() const { return menusBuilt_; }
    NavigationBar* getNavigationBar() const { return navigationBar_; }

protected:
    MenuLayer() = default;
    ~MenuLayer() override = default;

    int slideCounter_ = 0;
    bool menusBuilt_ = false;
    NavigationBar* navigationBar_ = nullptr;  // weak: a child

private:
    // Moves from the current position (or from start when given) to endX, input off meanwhile.
    void slide(const float* startX, float endX, int counterStep, std::function<void()> then);
};
