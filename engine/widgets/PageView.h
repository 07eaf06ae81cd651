#pragma once

#include "engine/widgets/ListView.h"

#include <cstdint>
#include <functional>
#include <string>

namespace engine {
namespace ui {

class PageViewIndicator;

// A list view whose items are pages as large as the view: it scrolls horizontally by default,
// always snaps a page to the centre, turns to the neighbouring page after a fast flick, and can
// show page dots that follow the current page. Main thread only.
class PageView : public ListView {
public:
    // Release speeds below this snap to the nearest page instead of turning one.
    static constexpr float kFlickVelocityThreshold = 500.0f;  // points per second
    static constexpr float kAutoScrollStopEpsilon = 0.001f;
    static constexpr float kChildFocusCancelOffset = 5.0f;  // points

    static PageView* create();

    std::string getDescription() const override { return "PageView"; }

    void addPage(Widget* page) { pushBackCustomItem(page); }
    void removePageAtIndex(std::ptrdiff_t index) { removeItem(index); }
    void removeAllPages() { removeAllItems(); }
    std::ptrdiff_t getCurrentPageIndex() const { return currentPageIndex_; }
    void setCurrentPageIndex(std::ptrdiff_t index);
    void scrollToItem(std::ptrdiff_t index);
    using ListView::scrollToItem;

    // ---- page dots
    void setIndicatorEnabled(bool enabled);
    bool getIndicatorEnabled() const { return indicator_ != nullptr; }
    PageViewIndicator* getIndicator() const { return indicator_; }
    void setIndicatorPositionAsAnchorPoint(const Vec2& positionAsAnchorPoint);
    const Vec2& getIndicatorPositionAsAnchorPoint() const { return indicatorPositionAsAnchor_; }

    void setDirection(Direction direction) override;
    void doLayout() override;
    bool init() override;

protected:
    PageView();
    ~PageView() override;

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void moveInnerContainer(const Vec2& deltaMove, bool canStartBounceBack) override;
    void handlePressLogic(Touch* touch) override;
    void handleReleaseLogic(Touch* touch) override;
    float getAutoScrollStopEpsilon() const override { return autoScrollStopEpsilon_; }
    void markBoundaryDirty() override;
    void applyItemLayoutParameter(Widget* item) override;

    void refreshIndicatorPosition();
    // The index of the page at the view's centre, -1 without pages.
    std::ptrdiff_t centerPageIndex();

    Retained<PageViewIndicator> indicator_;  // retained: a protected child
    Vec2 indicatorPositionAsAnchor_{0.5f, 0.1f};
    std::ptrdiff_t currentPageIndex_ = -1;
    float childFocusCancelOffset_ = kChildFocusCancelOffset;
    Ref* pageViewEventTarget_ = nullptr;  // weak; kept and copied only
    void (Ref::*pageViewEventSelector_)(Ref*, int) = nullptr;
    std::function<void(Ref*, int)> pageViewEventCallback_;
    float autoScrollStopEpsilon_ = kAutoScrollStopEpsilon;
    std::ptrdiff_t previousPageIndex_ = -1;
    bool isTouchBegin_ = false;
};

}  // namespace ui
}  // namespace engine
