#pragma once

#include <string>
#include <vector>

#include "engine/foundation/Rect.h"
#include "engine/foundation/Retained.h"
#include "engine/foundation/Size.h"
#include "engine/foundation/Vec2.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/scene/ActionTween.h"
#include "engine/scene/Layer.h"

namespace engine {

class Action;
class Event;
class Touch;

namespace extension {

class ScrollView;

// Hears of scrolling and zooming; both defaults do nothing.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* /*view*/) {}
    virtual void scrollViewDidZoom(ScrollView* /*view*/) {}
};

// A window (the view) onto a larger node (the container), which follows one-finger drags
// and flicks and two-finger pinches. Drawing is clipped to the view with the scissor test.
// The offset is the container's position in the view's space; the container is anchored at
// its bottom-left corner, so a container taller than the view shows its top at a negative y.
// Main thread only.
class ScrollView : public Layer, public ActionTweenDelegate {
public:
    enum Direction : int { HORIZONTAL = 0, VERTICAL = 1, BOTH = 2 };

    // Travel before a touch counts as a drag, in inches of screen.
    static constexpr float kMoveThresholdInches = 0.04375f;
    // Share of the finger's travel applied while the container is beyond its limits.
    static constexpr float kOutOfBoundsDamping = 0.35f;
    // Per-frame factor on the flick speed.
    static constexpr float kDecelerationFactor = 0.95f;
    // The flick stops once both speed components are at most this, in points per frame.
    static constexpr float kStopSpeed = 1.0f;
    // Share of the view size the container may be flung past its limits.
    static constexpr float kBounceShare = 0.2f;
    // Seconds of an animated offset change.
    static constexpr float kAnimationDuration = 0.15f;
    // Size of a view made by init(), in points.
    static constexpr float kDefaultViewSide = 200.0f;
    // Touches tracked at most; a further one is refused.
    static constexpr int kMaxTouches = 3;

    // A view of viewSize points onto the container (a new layer when null).
    static ScrollView* create(Size viewSize, Node* container = nullptr);

    bool init() override;
    // A null container makes a new layer anchored at its bottom-left corner.
    virtual bool initWithViewSize(Size viewSize, Node* container = nullptr);

    void setDelegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }
    ScrollViewDelegate* getDelegate() const { return delegate_; }
    int getDirection() const { return direction_; }
    virtual void setDirection(int direction) { direction_ = direction; }
    bool isTouchMoved() const { return touchMoved_; }
    bool isDragging() const { return dragging_; }
    Size getViewSize() const { return viewSize_; }
    bool isBounceable() const { return bounceable_; }
    void setBounceable(bool bounceable) { bounceable_ = bounceable; }
    bool isClippingToBounds() const { return clippingToBounds_; }
    void setClippingToBounds(bool clipping) { clippingToBounds_ = clipping; }
    float getMinScale() const { return minScale_; }
    void setMinScale(float scale) { minScale_ = scale; }
    float getMaxScale() const { return maxScale_; }
    void setMaxScale(float scale) { maxScale_ = scale; }
    // The last drag step, also the flick speed in points per frame.
    Vec2 getScrollDistance() const { return scrollDistance_; }

    // Hides Layer's: the scroll view always listens one by one and swallows its touches.
    void setTouchEnabled(bool enabled);

    // ---- offset and geometry
    Vec2 getContentOffset() const;
    void setContentOffset(Vec2 offset, bool animated = false);
    void setContentOffsetInDuration(Vec2 offset, float seconds);
    void stopOffsetAnimation();
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    // Brings the container back inside its limits along the allowed axes.
    void relocateContainer(bool animated);
    // The view's rectangle in world space.
    Rect getViewRect() const;
    // False when any ancestor (not the view itself) is hidden.
    bool hasVisibleParents() const;
    Node* getContainer() const { return container_; }
    void updateBounceInsets();
    Vec2 getMinInset() const { return minInset_; }
    Vec2 getMaxInset() const { return maxInset_; }

    // The container's size; the view's own size is its view size.
    void setContentSize(const Size& size) override;
    const Size& getContentSize() const override;

    // ---- children land in the container, except the container itself
    using Layer::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // ---- zoom
    void setZoomScale(float scale);
    void tweenValueChanged(float value, const std::string& key) override;

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    // Lets go of its touches: once out of the running scene it hears nothing more of them.
    void onExit() override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    // ---- the rules, apart from any node, so they can be checked on their own
    // Whether a travel of distance points passes the move threshold on a screen of dpi dots
    // per inch drawn at the GL view's scale (pixels per point).
    static bool passesMoveThreshold(float distance, float scaleX, float scaleY, int dpi);
    // The scissor box of a view whose frame is nested in an active scissor box: their
    // intersection, or an empty box at the frame's origin when they do not meet.
    static Rect nestedScissorRect(const Rect& parentScissor, const Rect& frame);

protected:
    ScrollView();
    ~ScrollView() override;

    // Per-frame flick after a drag; stops at low speed or at the insets.
    void deaccelerateScrolling(float dt);
    void reportAnimatedScroll(float dt);
    void onOffsetAnimationDone(Node* node);
    // Stops the offset animation and lets it go, telling no one.
    void dropOffsetAnimation();
    void beginClipping();
    void endClipping();
    // The touch moves while one finger drags; a pinch zooms.
    void dragTo(Touch* touch);
    void removeTrackedTouch(Touch* touch);
    // Forgets every touch it follows, with the drag or pinch they made.
    void releaseTrackedTouches();

    ScrollViewDelegate* delegate_ = nullptr;  // weak: the delegate outlives the view
    int direction_ = BOTH;
    bool dragging_ = false;
    // Retained as well as a child, so removing every child never frees it.
    Node* container_ = nullptr;  // retained
    bool touchMoved_ = false;
    Vec2 maxInset_;
    Vec2 minInset_;
    bool bounceable_ = false;
    bool clippingToBounds_ = false;
    Vec2 scrollDistance_;  // points per frame
    Vec2 touchPoint_;      // in the view's space
    float touchLength_ = 0.0f;
    std::vector<Touch*> touches_;  // weak: valid from began to ended or cancelled
    Size viewSize_;                // points
    float minScale_ = 0.0f;
    float maxScale_ = 0.0f;
    Rect parentScissorRect_;  // points
    bool scissorRestored_ = false;
    CustomCommand clipBeginCommand_;
    CustomCommand clipEndCommand_;
    Retained<Action> animatedScrollAction_;
};

}  // namespace extension
}  // namespace engine
