/*
 * Declares the list view's interface along with the state that its layout, snapping and events
 * share: padding, item margin, gravity, magnetic settings, the item list and a flag marking the
 * inner layout as dirty. Subclasses hook in through the virtual markBoundaryDirty and
 * applyItemLayoutParameter, and they read innerLayoutDirty_ to skip a layout when nothing has
 * changed. PageView does all three. A listener is either a std::function callback or a target with
 * a member-function selector, and each form is kept in its own field.
 */
#pragma once

#include "engine/foundation/Vector.h"
#include "engine/widgets/WidgetScrollView.h"

#include <cstdint>
#include <functional>
#include <string>

namespace engine {
namespace ui {

// A widget scroll view whose child widgets are items in one row, vertical or horizontal, with
// padding around the row, a margin between items and a gravity across it. It sizes the inner
// container to fit, reports the touched item as selected, scrolls to any item and can snap an
// item to the centre or an edge when a scroll ends. Main thread only.
class ListView : public ScrollView {
public:
    // Each gravity has an explicit integer value, so the number stays the same wherever the enum
    // is cast to or from int.
    enum class Gravity : int {
        LEFT = 0,
        RIGHT = 1,
        CENTER_HORIZONTAL = 2,
        TOP = 3,
        BOTTOM = 4,
        CENTER_VERTICAL = 5,
    };
    enum class EventType : int { ON_SELECTED_ITEM_START = 0, ON_SELECTED_ITEM_END = 1 };
    // PageView's init sets CENTER, and its release handling calls startMagneticScroll whenever a
    // release does not turn the page.
    enum class MagneticType : int {
        NONE = 0,
        CENTER = 1,
        BOTH_END = 2,
        LEFT = 3,
        RIGHT = 4,
        TOP = 5,
        BOTTOM = 6,
    };
    using ListViewCallback = std::function<void(Ref*, EventType)>;
    using ListViewEventSelector = void (Ref::*)(Ref*, EventType);

    // Starting value of scrollTime_. PageView::scrollToItem passes scrollTime_ as the duration of
    // each page turn, so with this default a turn takes one second.
    static constexpr float kDefaultScrollTime = 1.0f;  // seconds

    static ListView* create();

    std::string getDescription() const override { return "ListView"; }

    // ---- items
    void setItemModel(Widget* model);
    Widget* getItemModel() const { return itemModel_; }
    const Vector<Widget*>& getItems() const { return items_; }
    // PageView checks the result for null before using it and snaps instead when it is null.
    Widget* getItem(std::ptrdiff_t index) const;
    std::ptrdiff_t getIndex(Widget* item) const;
    void pushBackDefaultItem();
    void pushBackCustomItem(Widget* item);
    void removeItem(std::ptrdiff_t index);
    void removeAllItems();

    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // ---- the row
    void setGravity(Gravity gravity);
    Gravity getGravity() const { return gravity_; }
    void setItemsMargin(float margin);
    float getItemsMargin() const { return itemMargin_; }
    void setPadding(float left, float top, float right, float bottom);
    float getLeftPadding() const { return leftPadding_; }
    float getTopPadding() const { return topPadding_; }
    float getRightPadding() const { return rightPadding_; }
    float getBottomPadding() const { return bottomPadding_; }
    void setScrollDuration(float seconds) { scrollTime_ = seconds; }
    float getScrollDuration() const { return scrollTime_; }
    void setMagneticType(MagneticType type);
    MagneticType getMagneticType() const { return magneticType_; }
    void setMagneticAllowedOutOfBoundary(bool allowed) { magneticOutOfBoundaryAllowed_ = allowed; }
    bool getMagneticAllowedOutOfBoundary() const { return magneticOutOfBoundaryAllowed_; }
    // PageView overrides this and calls it first, then moves its page dots to the new axis.
    void setDirection(Direction direction) override;

    void requestDoLayout() override;
    // PageView's override returns early while innerLayoutDirty_ is false, and it refreshes its
    // current page after calling this.
    void doLayout() override;

    // ---- positions
    Widget* getClosestItemToPosition(const Vec2& targetPosition, const Vec2& itemAnchorPoint);
    Widget* getClosestItemToPositionInCurrentView(const Vec2& positionRatioInView,
                                                  const Vec2& itemAnchorPoint);
    Widget* getCenterItemInCurrentView();
    virtual void jumpToItem(std::ptrdiff_t index, const Vec2& positionRatioInView,
                            const Vec2& itemAnchorPoint);
    void scrollToItem(std::ptrdiff_t index, const Vec2& positionRatioInView,
                      const Vec2& itemAnchorPoint);
    void scrollToItem(std::ptrdiff_t index, const Vec2& positionRatioInView,
                      const Vec2& itemAnchorPoint, float seconds);
    std::ptrdiff_t getCurSelectedIndex() const { return currentSelectedIndex_; }
    void setCurSelectedIndex(std::ptrdiff_t index);

    // ---- events
    void addEventListener(const ListViewCallback& callback) { listViewEventCallback_ = callback; }
    using ScrollView::addEventListener;
    void addEventListenerListView(Ref* target, ListViewEventSelector selector);

    void jumpToBottom() override;
    void jumpToTop() override;
    void jumpToLeft() override;
    void jumpToRight() override;
    void jumpToTopLeft() override;
    void jumpToTopRight() override;
    void jumpToBottomLeft() override;
    void jumpToBottomRight() override;
    void jumpToPercentVertical(float percent) override;
    void jumpToPercentHorizontal(float percent) override;
    void jumpToPercentBothDirection(const Vec2& percent) override;

    Vec2 outOfBoundaryAmount(const Vec2& addition) override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;
    bool init() override;

protected:
    ListView();
    ~ListView() override;

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;
    void startAttenuatingAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity) override;
    void handleReleaseLogic(Touch* touch) override;

    // Overrides call this first so the flag is still set; PageView's override then resizes its
    // page dots to items_.size().
    virtual void markBoundaryDirty() { outOfBoundaryAmountDirty_ = true; }
    // PageView's override sets the item's content size to the view's before calling this, so this
    // sees each page already at full size.
    virtual void applyItemLayoutParameter(Widget* item);

    void updateInnerContainerSize();
    void startMagneticScroll();
    Vec2 getAnchorPointByMagneticType(MagneticType type) const;
    Vec2 calculateItemPositionWithAnchor(Widget* item, const Vec2& itemAnchorPoint) const;
    Vec2 calculateItemDestination(const Vec2& positionRatioInView, Widget* item,
                                  const Vec2& itemAnchorPoint) const;
    void selectedItemEvent(TouchEventType event);
    // Adds a widget as an item; a non-widget child is kept but not listed.
    void listChild(Node* child);

    Widget* itemModel_ = nullptr;  // retained
    // PageView treats items_.size() as the page count and clamps page indices to the range 0 to
    // size() - 1.
    Vector<Widget*> items_;
    Gravity gravity_ = Gravity::CENTER_VERTICAL;
    MagneticType magneticType_ = MagneticType::NONE;
    bool magneticOutOfBoundaryAllowed_ = true;
    float itemMargin_ = 0.0f;  // points
    float leftPadding_ = 0.0f;
    float topPadding_ = 0.0f;
    float rightPadding_ = 0.0f;
    float bottomPadding_ = 0.0f;
    float scrollTime_ = kDefaultScrollTime;
    // Starts at -1, before setCurSelectedIndex or a touch has chosen an item.
    std::ptrdiff_t currentSelectedIndex_ = -1;
    // Starts true so the first layout runs. PageView::scrollToItem forces a layout while it is
    // set, so a scroll destination is computed from laid-out items.
    bool innerLayoutDirty_ = true;
    Ref* listViewEventTarget_ = nullptr;  // weak: the listener's owner outlives the view
    // The selector is only used together with listViewEventTarget_; the callback field below is
    // set separately by addEventListener.
    ListViewEventSelector listViewEventSelector_ = nullptr;
    ListViewCallback listViewEventCallback_;
};

}  // namespace ui
}  // namespace engine
