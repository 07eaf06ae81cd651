#pragma once

#include "engine/foundation/Color.h"
#include "engine/foundation/Retained.h"
#include "engine/widgets/Layout.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace engine {
namespace ui {

class ScrollViewBar;

// The widget-set scroll view: a clipping layout whose inner container moves by touch, with
// inertia after a flick, optional bounce past the edges, timed automatic scrolling with a
// quintic ease-out and fading scroll bars. Touches that begin on child widgets turn into
// scrolls once they travel far enough. Main thread only.
class ScrollView : public Layout {
public:
    enum class Direction : int { NONE = 0, VERTICAL = 1, HORIZONTAL = 2, BOTH = 3 };
    enum class EventType : int {
        SCROLL_TO_TOP = 0,
        SCROLL_TO_BOTTOM = 1,
        SCROLL_TO_LEFT = 2,
        SCROLL_TO_RIGHT = 3,
        SCROLLING = 4,
        BOUNCE_TOP = 5,
        BOUNCE_BOTTOM = 6,
        BOUNCE_LEFT = 7,
        BOUNCE_RIGHT = 8,
        CONTAINER_MOVED = 9,
        SCROLLING_BEGAN = 10,
        SCROLLING_ENDED = 11,
        AUTOSCROLL_ENDED = 12,
    };
    // The old-style listener's event numbers.
    enum class ScrollviewEventType : int {
        SCROLL_TO_TOP = 0,
        SCROLL_TO_BOTTOM = 1,
        SCROLL_TO_LEFT = 2,
        SCROLL_TO_RIGHT = 3,
        SCROLLING = 4,
        BOUNCE_TOP = 5,
        BOUNCE_BOTTOM = 6,
        BOUNCE_LEFT = 7,
        BOUNCE_RIGHT = 8,
        SCROLLING_BEGAN = 9,
        SCROLLING_ENDED = 10,
        AUTOSCROLL_ENDED = 11,
    };
    using ScrollViewCallback = std::function<void(Ref*, EventType)>;
    using ScrollViewEventSelector = void (Ref::*)(Ref*, ScrollviewEventType);
    // Milliseconds on a clock that never jumps; replaceable so gestures can be replayed.
    using MillisecondClock = int64_t (*)();

    static constexpr float kChildFocusCancelOffsetInInch = 0.04375f;
    static constexpr float kTouchTotalTimeThreshold = 0.5f;  // seconds
    static constexpr size_t kMoveHistory = 5;                 // gesture samples kept
    static constexpr float kBounceBackDuration = 1.0f;       // seconds
    static constexpr float kInertiaFactor = 0.7f;            // of the release velocity
    static constexpr float kBrakingFactor = 0.05f;
    static constexpr float kZeroTolerance = 0.0001f;         // points
    static constexpr int kInnerContainerZOrder = 1;
    static constexpr int kInnerContainerTag = 1;
    static constexpr int kScrollBarZOrder = 2;

    static ScrollView* create();
    // Null restores the steady clock.
    static void setMillisecondClock(MillisecondClock clock);
    static int64_t nowInMilliseconds();

    std::string getDescription() const override { return "ScrollView"; }

    // ---- children go to the inner container
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    Node* getChildByTag(int tag) const override;
    Node* getChildByName(const std::string& name) const override;
    Vector<Node*>& getChildren() override;
    const Vector<Node*>& getChildren() const override;
    std::ptrdiff_t getChildrenCount() const override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void setLayoutType(Type type) override;
    Type getLayoutType() const override;
    void doLayout() override;

    // ---- the inner container
    Layout* getInnerContainer() const { return innerContainer_; }
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    void setInnerContainerPosition(const Vec2& position);
    const Vec2& getInnerContainerPosition() const;

    // ---- direction and behaviour
    virtual void setDirection(Direction direction);
    Direction getDirection() const { return direction_; }
    void setBounceEnabled(bool enabled) { bounceEnabled_ = enabled; }
    bool isBounceEnabled() const { return bounceEnabled_; }
    void setInertiaScrollEnabled(bool enabled) { inertiaScrollEnabled_ = enabled; }
    bool isInertiaScrollEnabled() const { return inertiaScrollEnabled_; }
    bool isScrolling() const { return scrolling_; }
    bool isAutoScrolling() const { return autoScrolling_; }

    // ---- scroll bars
    void setScrollBarEnabled(bool enabled);
    bool isScrollBarEnabled() const { return scrollBarEnabled_; }
    void setScrollBarPositionFromCorner(const Vec2& positionFromCorner);
    void setScrollBarWidth(float width);
    void setScrollBarColor(const Color3B& color);
    void setScrollBarOpacity(uint8_t opacity);
    void setScrollBarAutoHideEnabled(bool enabled);
    void setScrollBarAutoHideTime(float seconds);
    ScrollViewBar* getVerticalScrollBar() const { return verticalScrollBar_; }
    ScrollViewBar* getHorizontalScrollBar() const { return horizontalScrollBar_; }

    // ---- scrolling
    virtual void stopScroll();
    virtual void stopAutoScroll();
    virtual void stopOverallScroll();
    virtual void scrollToBottom(float seconds, bool attenuated);
    virtual void scrollToTop(float seconds, bool attenuated);
    virtual void scrollToLeft(float seconds, bool attenuated);
    virtual void scrollToRight(float seconds, bool attenuated);
    virtual void scrollToTopLeft(float seconds, bool attenuated);
    virtual void scrollToTopRight(float seconds, bool attenuated);
    virtual void scrollToBottomLeft(float seconds, bool attenuated);
    virtual void scrollToBottomRight(float seconds, bool attenuated);
    virtual void scrollToPercentVertical(float percent, float seconds, bool attenuated);
    virtual void scrollToPercentHorizontal(float percent, float seconds, bool attenuated);
    virtual void scrollToPercentBothDirection(const Vec2& percent, float seconds,
                                              bool attenuated);
    virtual void jumpToBottom();
    virtual void jumpToTop();
    virtual void jumpToLeft();
    virtual void jumpToRight();
    virtual void jumpToTopLeft();
    virtual void jumpToTopRight();
    virtual void jumpToBottomLeft();
    virtual void jumpToBottomRight();
    virtual void jumpToPercentVertical(float percent);
    virtual void jumpToPercentHorizontal(float percent);
    virtual void jumpToPercentBothDirection(const Vec2& percent);

    // ---- events
    virtual void addEventListener(const ScrollViewCallback& callback) { eventCallback_ = callback; }
    void addEventListenerScrollView(Ref* target, ScrollViewEventSelector selector);

    // ---- touches
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;

    // How far the container would lie past the boundaries after moving by addition.
    virtual Vec2 outOfBoundaryAmount(const Vec2& addition);

    void update(float deltaTime) override;
    void onEnter() override;
    void onExit() override;
    bool init() override;

protected:
    ScrollView();
    ~ScrollView() override;

    void initRenderer() override;
    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    virtual void initScrollBar();
    virtual void removeScrollBar();
    virtual void moveInnerContainer(const Vec2& deltaMove, bool canStartBounceBack);
    virtual void startAttenuatingAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity);
    virtual bool scrollChildren(const Vec2& deltaMove);
    virtual void handlePressLogic(Touch* touch);
    virtual void handleMoveLogic(Touch* touch);
    virtual void handleReleaseLogic(Touch* touch);
    virtual float getAutoScrollStopEpsilon() const;

    bool isOutOfBoundary(int moveDirection);
    bool isOutOfBoundary();
    Vec2 flattenVectorByDirection(const Vec2& vector) const;
    bool startBounceBackIfNeeded();
    void startAutoScroll(const Vec2& deltaMove, float seconds, bool attenuated);
    void startAutoScrollToDestination(const Vec2& destination, float seconds, bool attenuated);
    // Ends any automatic scroll and puts the container at the destination at once.
    void jumpToDestination(const Vec2& destination);
    void processAutoScrolling(float deltaTime);
    bool isNecessaryAutoScrollBrake();
    void gatherTouchMove(const Vec2& delta);
    Vec2 calculateTouchMoveVelocity() const;
    void updateScrollBar(const Vec2& outOfBoundary);
    void dispatchEvent(ScrollviewEventType oldType, EventType type);
    void processScrollEvent(int moveDirection, bool bounce);
    static bool isZero(const Vec2& vector);

    // Move directions.
    static constexpr int kMoveTop = 0;
    static constexpr int kMoveBottom = 1;
    static constexpr int kMoveLeft = 2;
    static constexpr int kMoveRight = 3;

    Retained<Layout> innerContainer_;  // retained: a protected child a caller may take out
    Direction direction_ = Direction::VERTICAL;
    float topBoundary_ = 0.0f;  // points, in the view's own space
    float bottomBoundary_ = 0.0f;
    float leftBoundary_ = 0.0f;
    float rightBoundary_ = 0.0f;
    bool bePressed_ = false;
    float childFocusCancelOffsetInInch_ = kChildFocusCancelOffsetInInch;
    std::deque<Vec2> touchMoveDisplacements_;  // oldest first
    std::deque<float> touchMoveTimeDeltas_;    // seconds
    int64_t touchMovePreviousTimestamp_ = 0;   // milliseconds
    float touchTotalTimeThreshold_ = kTouchTotalTimeThreshold;
    bool scrolling_ = false;
    bool autoScrolling_ = false;
    bool autoScrollAttenuate_ = true;
    Vec2 autoScrollStartPosition_;
    Vec2 autoScrollTargetDelta_;
    float autoScrollTotalTime_ = 0.0f;        // seconds
    float autoScrollAccumulatedTime_ = 0.0f;  // seconds
    bool autoScrollCurrentlyOutOfBoundary_ = false;
    bool autoScrollBraking_ = false;
    Vec2 autoScrollBrakingStartPosition_;
    bool inertiaScrollEnabled_ = true;
    bool bounceEnabled_ = false;
    Vec2 outOfBoundaryAmount_;
    bool outOfBoundaryAmountDirty_ = true;
    bool scrollBarEnabled_ = true;
    Retained<ScrollViewBar> verticalScrollBar_;    // retained: a protected child
    Retained<ScrollViewBar> horizontalScrollBar_;  // retained: a protected child
    Ref* scrollEventTarget_ = nullptr;  // weak: the listener's owner outlives the view
    ScrollViewEventSelector scrollEventSelector_ = nullptr;
    ScrollViewCallback eventCallback_;

private:
    friend class ScrollViewBar;
    // Called by a bar as it is made for this view and as it goes.
    void bindBar(ScrollViewBar* bar);
    void unbindBar(ScrollViewBar* bar);

    // weak: every bar made for this view (its own two, and any a caller made); each takes
    // itself off as it goes, and the view's destructor clears their pointers to it
    std::vector<ScrollViewBar*> boundBars_;
};

}  // namespace ui
}  // namespace engine
