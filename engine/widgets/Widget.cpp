/*
 * Implements the base widget: it turns touch-listener callbacks into press states and touch or
 * click callbacks, and passes each touch phase up through the parent widgets. Sizes and positions
 * are kept either as absolute values or as fractions of the parent, and a size change recomputes
 * every child widget. Focus moves between widgets through a recursive search that is guarded
 * against loops. One process-wide pointer names the focused widget. A static stack of pending
 * questions and a depth counter are shared by every focus search on the main thread, so they must
 * be pushed and popped in nested order.
 */
#include "engine/widgets/Widget.h"

#include "engine/foundation/CallbackGuards.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/EventFocus.h"
#include "engine/foundation/EventListenerTouch.h"
#include "engine/foundation/Lasting.h"
#include "engine/foundation/Touch.h"
#include "engine/scene/Camera.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LayoutComponent.h"
#include "engine/widgets/LayoutParameter.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace engine {
namespace ui {

// Set by onFocusChange. Cleared by dropRegistrations, by the destructor, and by dispatchFocusEvent
// when the widget gaining focus leaves the scene during its callbacks.
Widget* Widget::focusedWidget_ = nullptr;

namespace {

// The size type's tolerance: sizes closer than this count as unchanged.
bool sameSize(const Size& a, const Size& b)
{
    // setContentSize returns early on a match, so an unchanged size never runs onSizeChanged over
    // the children.
    return a.equals(b);
}

// a / b per side, 0 where b is not positive.
Vec2 fractionOf(const Vec2& a, const Size& b)
{
    // Example: a = (50, 30) against 200x0 gives (0.25, 0). A side that is zero or negative yields
    // 0 rather than dividing by it.
    return Vec2(b.width > 0.0f ? a.x / b.width : 0.0f, b.height > 0.0f ? a.y / b.height : 0.0f);
}

// One step of a focus search: which widget follows current in a direction, asked of a widget
// that focus is being handed into or not.
struct FocusQuestion {
    // Compared by address only, like current.
    const Widget* asked;
    Widget::FocusDirection direction;
    const Widget* current;
    // True when a hand-in pointer was passed or the asked widget is focused. The same widget asked
    // with each value counts as two different questions.
    bool handingIn;

    // Used by std::find in askFocusSearch: all four fields must match for a question to count as
    // repeated.
    bool operator==(const FocusQuestion& other) const
    {
        return asked == other.asked && direction == other.direction &&
               current == other.current && handingIn == other.handingIn;
    }
};

// The questions of the focus searches running on the main thread, outermost first.
std::vector<FocusQuestion>& waitingFocusQuestions()
{
    // A function-local static built on first use. askFocusSearch pushes onto it before each nested
    // question and pops after, so it mirrors the call stack of the searches.
    static Lasting<std::vector<FocusQuestion>> waiting;
    return *waiting;
}

// The focus search under way on the main thread, if any.
struct FocusSearch {
    // The number of FocusSearchScope objects alive; 0 means no search is running.
    int depth = 0;
    // Written only by the outermost scope and read by mayFocusInSearch.
    bool beganInScene = false;
};

FocusSearch& focusSearch()
{
    static Lasting<FocusSearch> search;
    return *search;
}

}  // namespace

// On a failed init the half-built widget is deleted (deleting null does nothing) and null is
// returned. On success the widget comes back autoreleased.
Widget* Widget::create()
{
    auto* widget = new (std::nothrow) Widget();
    if (widget != nullptr && widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

Widget::Widget() = default;

// Runs the node's own cleanup first, then nulls the global pointer only if this widget holds it.
// No focus callback runs, so focused_ keeps its value.
void Widget::dropRegistrations()
{
    ProtectedNode::dropRegistrations();
    if (focusedWidget_ == this) {
        focusedWidget_ = nullptr;
    }
}

Widget::~Widget()
{
    if (focusedWidget_ == this) {
        focusedWidget_ = nullptr;
    }
    if (touchListener_ != nullptr) {
        // The listener leaves the dispatcher before it is released, so its lambdas, which capture
        // this, cannot be called once the widget is gone.
        getEventDispatcher()->removeEventListener(touchListener_);
        touchListener_->release();
        touchListener_ = nullptr;
    }
    for (auto& entry : layoutParameters_) {
        entry.second->release();
    }
    layoutParameters_.clear();
}

bool Widget::init()
{
    if (!ProtectedNode::init()) {
        return false;
    }
    // Runs before setBright, so a subclass's press-state hook already has its renderers when
    // setBright fires it.
    initRenderer();
    setBright(true);
    // Focus bookkeeping runs through this callback. An onFocusChanged that replaces it without
    // calling onFocusChange leaves focused_ and focusedWidget_ untouched by dispatchFocusEvent.
    onFocusChanged = [this](Widget* lost, Widget* gained) { onFocusChange(lost, gained); };
    onNextFocusedWidget = nullptr;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // ignoreSize_ starts false, so this call turns it on and sets the content size to
    // getRendererSize().
    ignoreContentAdaptWithSize(true);
    return true;
}

bool Widget::isLayout(const Node* node)
{
    return dynamic_cast<const Layout*>(node) != nullptr;
}

Widget* Widget::getWidgetParent() const
{
    return dynamic_cast<Widget*>(parent_);
}

Size Widget::parentSizeForPercent() const
{
    if (Widget* widgetParent = getWidgetParent()) {
        return widgetParent->getContentSize();
    }
    // Without any parent the size is zero, which fractionOf turns into a 0 percentage.
    return parent_ != nullptr ? parent_->getContentSize() : Size();
}

// ---- scale and flipping

void Widget::setScaleX(float scaleX)
{
    // The node stores the sign of the flip in its scale. With flippedX_ set, setScaleX(2) stores
    // -2 and getScaleX returns 2 again.
    ProtectedNode::setScaleX(flippedX_ ? -scaleX : scaleX);
}

float Widget::getScaleX() const
{
    const float stored = ProtectedNode::getScaleX();
    return flippedX_ ? -stored : stored;
}

void Widget::setScaleY(float scaleY)
{
    ProtectedNode::setScaleY(flippedY_ ? -scaleY : scaleY);
}

float Widget::getScaleY() const
{
    const float stored = ProtectedNode::getScaleY();
    return flippedY_ ? -stored : stored;
}

void Widget::setScale(float scale)
{
    setScaleX(scale);
    setScaleY(scale);
    // The one-argument form also sets Z; the two-argument form leaves Z as it was.
    setScaleZ(scale);
}

void Widget::setScale(float scaleX, float scaleY)
{
    setScaleX(scaleX);
    setScaleY(scaleY);
}

float Widget::getScale() const
{
    // Only the X scale is reported, even when X and Y differ.
    return getScaleX();
}

void Widget::setFlippedX(bool flippedX)
{
    // Reads the scale under the old flag and writes it back under the new one. Example: an
    // unflipped scale of 2 is read as 2, then stored as -2 once flippedX_ is true.
    const float scale = getScaleX();
    flippedX_ = flippedX;
    setScaleX(scale);
}

void Widget::setFlippedY(bool flippedY)
{
    const float scale = getScaleY();
    flippedY_ = flippedY;
    setScaleY(scale);
}

// ---- states

void Widget::setEnabled(bool enabled)
{
    enabled_ = enabled;
    // Disabling also runs the disabled hook through setBright(false). Enabling resets the style to
    // NORMAL even if the widget was highlighted.
    setBright(enabled);
}

void Widget::setBright(bool bright)
{
    bright_ = bright;
    if (bright_) {
        // Resetting to NONE keeps setBrightStyle(NORMAL) from returning early, so the normal hook
        // runs on every setBright(true).
        brightStyle_ = BrightStyle::NONE;
        setBrightStyle(BrightStyle::NORMAL);
    } else {
        // brightStyle_ keeps its last value while the widget is dark.
        onPressStateChangedToDisabled();
    }
}

void Widget::setBrightStyle(BrightStyle style)
{
    // A repeated style calls no hook. NONE never calls one.
    if (brightStyle_ == style) {
        return;
    }
    brightStyle_ = style;
    if (style == BrightStyle::NORMAL) {
        onPressStateChangedToNormal();
    } else if (style == BrightStyle::HIGHLIGHT) {
        onPressStateChangedToPressed();
    }
}

void Widget::setHighlighted(bool highlight)
{
    if (highlight == highlight_) {
        return;
    }
    highlight_ = highlight;
    // A widget that is not bright only gets the disabled hook again, and its style does not follow
    // the highlight.
    if (bright_) {
        setBrightStyle(highlight_ ? BrightStyle::HIGHLIGHT : BrightStyle::NORMAL);
    } else {
        onPressStateChangedToDisabled();
    }
}

void Widget::setTouchEnabled(bool enabled)
{
    if (enabled == touchEnabled_) {
        return;
    }
    // The listener exists only while touch is enabled. If creating it fails, touch stays disabled
    // and a later call may try again.
    touchEnabled_ = enabled;
    if (touchEnabled_) {
        touchListener_ = EventListenerTouchOneByOne::create();
        if (touchListener_ == nullptr) {
            touchEnabled_ = false;
            return;
        }
        touchListener_->retain();
        // Swallowing starts on for each new listener. A setting made through setSwallowTouches is
        // lost when touch is turned off and on again.
        touchListener_->setSwallowTouches(true);
        // These lambdas capture this raw. They are only safe because the listener is removed both
        // when touch is disabled and in the destructor.
        touchListener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        touchListener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        touchListener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        touchListener_->onTouchCancelled = [this](Touch* t, Event* e) {
            onTouchCancelled(t, e);
        };
        // Scene-graph priority ties the listener's order to this node's place in the tree.
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_,
                                                                               this);
    } else {
        getEventDispatcher()->removeEventListener(touchListener_);
        touchListener_->release();
        touchListener_ = nullptr;
    }
}

void Widget::setSwallowTouches(bool swallow)
{
    // Without a listener the request is dropped, not stored.
    if (touchListener_ != nullptr) {
        touchListener_->setSwallowTouches(swallow);
    }
}

bool Widget::isSwallowTouches() const
{
    return touchListener_ != nullptr && touchListener_->isSwallowTouches();
}

void Widget::addTouchEventListener(Ref* target, TouchEventSelector selector)
{
    // The target is not retained. sendTouchEvent calls the selector only when both the target and
    // the selector are non-null.
    touchEventTarget_ = target;
    touchEventSelector_ = selector;
}

// ---- sizes and positions

void Widget::setContentSize(const Size& contentSize)
{
    // The check compares against the current content size, not customSize_. With ignoreSize_ on, a
    // request equal to the renderer size returns here and the custom size is not recorded.
    if (sameSize(contentSize, getContentSize())) {
        return;
    }
    ProtectedNode::setContentSize(contentSize);
    customSize_ = contentSize;
    if (unifySize_) {
        // The content size already follows the custom size.
    } else if (ignoreSize_) {
        ProtectedNode::setContentSize(getRendererSize());
    }
    // Example: a custom size of 100x50 in a 400x200 parent gives a percentage of (0.25, 0.25).
    if (running_ && !usingLayoutComponent_) {
        sizePercent_ = fractionOf(Vec2(customSize_.width, customSize_.height),
                                  parentSizeForPercent());
    }
    onSizeChanged();
}

void Widget::ignoreContentAdaptWithSize(bool ignore)
{
    // With unify on, every call reapplies the custom size, whatever ignore says, and ignoreSize_
    // is left unchanged.
    if (unifySize_) {
        ProtectedNode::setContentSize(customSize_);
        onSizeChanged();
        return;
    }
    if (ignoreSize_ == ignore) {
        return;
    }
    ignoreSize_ = ignore;
    // The custom size is kept: the content size alone follows the switch.
    const Size custom = customSize_;
    if (ignoreSize_) {
        ProtectedNode::setContentSize(getRendererSize());
    } else {
        ProtectedNode::setContentSize(custom);
    }
    customSize_ = custom;
    onSizeChanged();
}

void Widget::setSizePercent(const Vec2& percent)
{
    // Under a layout component the percentage lives in the component only; sizePercent_ is not
    // touched.
    if (usingLayoutComponent_) {
        LayoutComponent* component = LayoutComponent::bindLayoutComponent(this);
        if (component != nullptr) {
            component->setUsingPercentContentSize(true);
            component->setPercentContentSize(percent);
            component->refreshLayout();
        }
        return;
    }
    sizePercent_ = percent;
    Size size = customSize_;
    // Example: (0.5, 0.25) of a 400x200 parent gives 200x50. Before the widget runs, only the
    // percentage is stored, and updateSizeAndPosition applies it on enter when sizeType_ is
    // PERCENT.
    if (running_) {
        const Size parentSize = parentSizeForPercent();
        size = Size(parentSize.width * percent.x, parentSize.height * percent.y);
    }
    if (ignoreSize_) {
        setContentSize(getRendererSize());
    } else {
        setContentSize(size);
    }
    // Written after setContentSize, which may have stored the renderer size instead of the
    // computed one.
    customSize_ = size;
}

void Widget::setPositionPercent(const Vec2& percent)
{
    positionPercent_ = percent;
    // Applied only while running under a widget parent. Otherwise it waits for
    // updateSizeAndPosition with PositionType::PERCENT.
    if (running_ && getWidgetParent() != nullptr) {
        const Size parentSize = getWidgetParent()->getContentSize();
        setPosition(Vec2(parentSize.width * percent.x, parentSize.height * percent.y));
    }
}

void Widget::setPosition(const Vec2& position)
{
    // Example: (100, 50) in a 400x200 parent widget gives (0.25, 0.25), and a zero-sized parent
    // resets the percentage to (0, 0). Under a non-widget parent, or before running, the
    // percentage is kept as it was.
    if (!usingLayoutComponent_ && running_) {
        if (Widget* widgetParent = getWidgetParent()) {
            const Size parentSize = widgetParent->getContentSize();
            if (parentSize.width > 0.0f && parentSize.height > 0.0f) {
                positionPercent_ = fractionOf(position, parentSize);
            } else {
                positionPercent_ = Vec2();
            }
        }
    }
    ProtectedNode::setPosition(position);
}

void Widget::updateSizeAndPosition()
{
    // Uses the parent node's size even when the parent is not a widget, and a zero size without a
    // parent.
    updateSizeAndPosition(parent_ != nullptr ? parent_->getContentSize() : Size());
}

void Widget::updateSizeAndPosition(const Size& parentSize)
{
    // ABSOLUTE derives the percentage from the custom size. PERCENT derives the custom size from
    // the percentage: 0.5 of a 300-wide parent gives 150. setContentSize may in turn update the
    // children through onSizeChanged.
    if (sizeType_ == SizeType::ABSOLUTE) {
        setContentSize(ignoreSize_ ? getRendererSize() : customSize_);
        sizePercent_ = fractionOf(Vec2(customSize_.width, customSize_.height), parentSize);
    } else {
        const Size size(parentSize.width * sizePercent_.x, parentSize.height * sizePercent_.y);
        setContentSize(ignoreSize_ ? getRendererSize() : size);
        customSize_ = size;
    }
    Vec2 position = getPosition();
    if (positionType_ == PositionType::ABSOLUTE) {
        if (parentSize.width <= 0.0f || parentSize.height <= 0.0f) {
            positionPercent_ = Vec2();
        } else {
            positionPercent_ = fractionOf(position, parentSize);
        }
    } else {
        position = Vec2(parentSize.width * positionPercent_.x,
                        parentSize.height * positionPercent_.y);
    }
    // setPosition may recompute positionPercent_ again from the final position while the widget
    // runs under a widget parent.
    setPosition(position);
}

void Widget::onSizeChanged()
{
    // Children of a widget under a layout component are left to the component.
    if (usingLayoutComponent_) {
        return;
    }
    // A child's own size hook may take it, or a sibling, out of this widget meanwhile: the walk
    // holds the children it started with.
    const Vector<Node*> children = getChildren();
    for (Node* child : children) {
        if (auto* widget = dynamic_cast<Widget*>(child)) {
            // Each child widget measures against its own parent_, which is this widget with its
            // new size. Nodes that are not widgets are skipped.
            widget->updateSizeAndPosition();
        }
    }
}

float Widget::getLeftBoundary() const
{
    // The bounding box is in the parent's space, so these four values are too.
    return getBoundingBox().origin.x;
}

float Widget::getBottomBoundary() const
{
    return getBoundingBox().origin.y;
}

float Widget::getRightBoundary() const
{
    return getLeftBoundary() + getBoundingBox().size.width;
}

float Widget::getTopBoundary() const
{
    return getBottomBoundary() + getBoundingBox().size.height;
}

Vec2 Widget::getWorldPosition() const
{
    // The anchor point in world space. Example: anchor (0.5, 0.5) on a 100x40 widget converts
    // local (50, 20).
    return convertToWorldSpace(Vec2(anchorPoint_.x * contentSize_.width,
                                    anchorPoint_.y * contentSize_.height));
}

// ---- touches

bool Widget::hitTest(const Vec2& point, const Camera* camera, Vec3* hitPoint) const
{
    // The test is made in the node's own space, from its origin to its content size, through the
    // world-to-node transform.
    const Rect rect(0.0f, 0.0f, contentSize_.width, contentSize_.height);
    return isScreenPointInRect(point, camera, getWorldToNodeTransform(), rect, hitPoint);
}

bool Widget::isClippingParentContainsPoint(const Vec2& point)
{
    // Reset on every call, so the flag describes only the latest test.
    affectByClipping_ = false;
    Node* node = parent_;
    Layout* clippingParent = nullptr;
    // Only the nearest clipping layout is found here. The recursive call from that layout checks
    // the clipping layouts above it, so the point must lie inside every one of them.
    while (node != nullptr) {
        auto* layout = dynamic_cast<Layout*>(node);
        if (layout != nullptr && layout->isClippingEnabled()) {
            affectByClipping_ = true;
            clippingParent = layout;
            break;
        }
        node = node->getParent();
    }
    if (!affectByClipping_) {
        return true;
    }
    const Camera* camera = Camera::getVisitingCamera();
    if (camera == nullptr) {
        // When no camera is visiting, the camera that hit this widget stands in.
        camera = hittedByCamera_;
    }
    if (!clippingParent->hitTest(point, camera, nullptr)) {
        return false;
    }
    // Lends the camera to the layout for its own recursive test and takes it back afterwards.
    clippingParent->hittedByCamera_ = camera;
    const bool inside = clippingParent->isClippingParentContainsPoint(point);
    clippingParent->hittedByCamera_ = nullptr;
    return inside;
}

bool Widget::isAncestorsEnabledAndVisible() const
{
    // Walks to the root. Nodes that are not widgets are checked for visibility only.
    for (const Node* node = parent_; node != nullptr; node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
        const auto* widget = dynamic_cast<const Widget*>(node);
        if (widget != nullptr && !widget->isEnabled()) {
            return false;
        }
    }
    return true;
}

bool Widget::onTouchBegan(Touch* touch, Event* /*event*/)
{
    // Reset on every touch so an earlier hit never carries over.
    hitted_ = false;
    if (isVisible() && isEnabled() && isAncestorsEnabledAndVisible()) {
        touchBeganPosition_ = touch->getLocation();
        const Camera* camera = Camera::getVisitingCamera();
        if (hitTest(touchBeganPosition_, camera, nullptr)) {
            // Kept for the hit tests of the later phases of this gesture.
            hittedByCamera_ = camera;
            if (isClippingParentContainsPoint(touchBeganPosition_)) {
                hitted_ = true;
            }
        }
    }
    if (!hitted_) {
        return false;
    }
    // The order is highlight, then the parents' handlers, then this widget's own callbacks.
    setHighlighted(true);
    if (propagateTouchEvents_) {
        propagateTouchEvent(TouchEventType::BEGAN, this, touch);
    }
    sendTouchEvent(TouchEventType::BEGAN);
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event* /*event*/)
{
    touchMovePosition_ = touch->getLocation();
    // The highlight tracks whether the finger is still over the widget, tested with the camera of
    // the first hit. onTouchEnded uses it to choose between ENDED and CANCELED.
    setHighlighted(hitTest(touchMovePosition_, hittedByCamera_, nullptr));
    if (propagateTouchEvents_) {
        propagateTouchEvent(TouchEventType::MOVED, this, touch);
    }
    sendTouchEvent(TouchEventType::MOVED);
}

void Widget::onTouchEnded(Touch* touch, Event* /*event*/)
{
    touchEndPosition_ = touch->getLocation();
    if (propagateTouchEvents_) {
        propagateTouchEvent(TouchEventType::ENDED, this, touch);
    }
    // Lifting the finger over the widget sends ENDED, which also fires the click listener. Lifting
    // it elsewhere sends CANCELED.
    if (highlight_) {
        setHighlighted(false);
        releaseUpEvent();
    } else {
        cancelUpEvent();
    }
}

void Widget::onTouchCancelled(Touch* touch, Event* /*event*/)
{
    if (propagateTouchEvents_) {
        propagateTouchEvent(TouchEventType::CANCELED, this, touch);
    }
    setHighlighted(false);
    cancelUpEvent();
}

void Widget::sendTouchEvent(TouchEventType event)
{
    // Held for the whole call, since the callbacks may release the last other reference to the
    // widget.
    retain();
    if (event == TouchEventType::ENDED && focusEnabled_ && focusedWidget_ != this) {
        // Focus moves before any callback runs, so the callbacks see the new focus.
        requestFocus();
    }
    // The callbacks run as copies: each may set the widget's callbacks again, its own among
    // them, while it runs.
    if (touchEventCallback_) {
        callCopy(touchEventCallback_, this, event);
    }
    if (touchEventTarget_ != nullptr && touchEventSelector_ != nullptr) {
        callSelector(touchEventTarget_, touchEventSelector_, this, event);
    }
    if (event == TouchEventType::ENDED && clickEventListener_) {
        callCopy(clickEventListener_, this);
    }
    release();
}

void Widget::releaseUpEvent()
{
    sendTouchEvent(TouchEventType::ENDED);
}

void Widget::cancelUpEvent()
{
    sendTouchEvent(TouchEventType::CANCELED);
}

void Widget::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch)
{
    // By default the event keeps climbing through each widget ancestor, until one overrides this
    // or a parent that is not a widget stops it.
    propagateTouchEvent(event, sender, touch);
}

void Widget::propagateTouchEvent(TouchEventType event, Widget* sender, Touch* touch)
{
    Widget* widgetParent = getWidgetParent();
    if (widgetParent == nullptr) {
        return;
    }
    // The parent's handler may run a callback that takes the parent out of the tree (a list
    // closed by its own selection): it stays alive until its handler is over.
    widgetParent->retain();
    // The parent's hit tests during its handler use the camera this gesture began with.
    widgetParent->hittedByCamera_ = hittedByCamera_;
    widgetParent->interceptTouchEvent(event, sender, touch);
    widgetParent->hittedByCamera_ = nullptr;
    widgetParent->release();
}

// ---- layout parameters

void Widget::setLayoutParameter(LayoutParameter* parameter)
{
    // A null parameter is ignored, and the current one stays current.
    if (parameter == nullptr) {
        return;
    }
    const int type = static_cast<int>(parameter->getLayoutType());
    // Retained before the old one is released, so setting the same parameter again leaves its
    // count unchanged.
    parameter->retain();
    auto found = layoutParameters_.find(type);
    if (found != layoutParameters_.end()) {
        found->second->release();
        found->second = parameter;
    } else {
        layoutParameters_[type] = parameter;
    }
    // The last parameter set becomes current, whatever its type.
    layoutParameterType_ = type;
}

LayoutParameter* Widget::getLayoutParameter() const
{
    auto found = layoutParameters_.find(layoutParameterType_);
    // Null when nothing is stored for the current type, which starts as 0.
    return found != layoutParameters_.end() ? found->second : nullptr;
}

// ---- focus

Widget* Widget::getCurrentFocusedWidget()
{
    return focusedWidget_;
}

void Widget::onFocusChange(Widget* widgetLostFocus, Widget* widgetGetFocus)
{
    if (widgetLostFocus != nullptr) {
        widgetLostFocus->setFocused(false);
    }
    // A null gaining widget clears only the losing flag and leaves focusedWidget_ as it was.
    if (widgetGetFocus != nullptr) {
        widgetGetFocus->setFocused(true);
        focusedWidget_ = widgetGetFocus;
    }
}

void Widget::dispatchFocusEvent(Widget* widgetLoseFocus, Widget* widgetGetFocus)
{
    // When the named widget is not actually focused, the real focused widget is treated as the one
    // losing focus.
    if (widgetLoseFocus != nullptr && !widgetLoseFocus->isFocused()) {
        widgetLoseFocus = focusedWidget_;
    }
    if (widgetGetFocus == widgetLoseFocus) {
        return;
    }
    // Either widget's callback may take this widget or the other out of the tree (a popup that
    // closes when focus leaves it): all three live until the move is told. The widget gaining
    // focus lives to the end of the frame, so the focus search that chose it may answer it.
    RefHold holdThis(this);
    RefHold holdLosing(widgetLoseFocus);
    if (widgetGetFocus != nullptr) {
        widgetGetFocus->retain();
        widgetGetFocus->autorelease();
    }
    // Captured before the callbacks, so a widget that leaves during them can be told apart from
    // one that was already out of the scene.
    const bool gainingRan = widgetGetFocus != nullptr && widgetGetFocus->isRunning();
    // The gaining widget's handler runs first, then the losing widget's, each with the same pair.
    // With the default handler both calls set the same flags.
    if (widgetGetFocus != nullptr && widgetGetFocus->onFocusChanged) {
        callCopy(widgetGetFocus->onFocusChanged, widgetLoseFocus, widgetGetFocus);
    }
    if (widgetLoseFocus != nullptr && widgetLoseFocus->onFocusChanged) {
        callCopy(widgetLoseFocus->onFocusChanged, widgetLoseFocus, widgetGetFocus);
    }
    // A callback that takes the widget gaining focus out of the scene (a popup that closes as
    // it is focused) leaves the focus nowhere, not on a widget outside the running scene. A
    // widget the caller asked to focus while it was already outside keeps it, and so does one
    // that leaves after the move, as any focused widget that leaves does.
    if (gainingRan && !widgetGetFocus->isRunning() && focusedWidget_ == widgetGetFocus) {
        widgetGetFocus->setFocused(false);
        focusedWidget_ = nullptr;
        widgetGetFocus = nullptr;
    }
    // Listeners of the focus event always see the pair after any reset above.
    EventFocus event(widgetLoseFocus, widgetGetFocus);
    getEventDispatcher()->dispatchEvent(&event);
}

void Widget::requestFocus()
{
    // Otherwise focus moves from the current holder, which may be null, to this widget.
    if (this == focusedWidget_) {
        return;
    }
    dispatchFocusEvent(focusedWidget_, this);
}

Widget::FocusSearchScope::FocusSearchScope(const Widget* start)
{
    FocusSearch& search = focusSearch();
    // Only the outermost scope records whether its start widget runs. Nested searches keep that
    // first value.
    if (search.depth++ == 0) {
        search.beganInScene = start->isRunning();
    }
}

Widget::FocusSearchScope::~FocusSearchScope()
{
    --focusSearch().depth;
}

bool Widget::mayFocusInSearch(const Widget* widget)
{
    const FocusSearch& search = focusSearch();
    // Example: when a search began on a running widget and a callback took a candidate out of the
    // scene, that candidate answers false.
    return search.depth == 0 || !search.beganInScene || widget->isRunning();
}

Widget* Widget::findNextFocusedWidget(FocusDirection direction, Widget* current)
{
    // The user's navigation is asked exactly once per search. It and the focus callbacks may
    // take this widget out of the tree while the search goes on.
    RefHold hold(this);
    const FocusSearchScope scope(this);
    // A non-null answer from the user callback is focused at once and returned. The base search is
    // skipped.
    if (onNextFocusedWidget) {
        Widget* next = callCopy(onNextFocusedWidget, direction);
        if (next != nullptr) {
            // this is named as the widget losing focus; if it is not focused, dispatchFocusEvent
            // substitutes the real focused widget.
            dispatchFocusEvent(this, next);
            return next;
        }
    }
    return defaultNextFocusedWidget(direction, current);
}

Widget* Widget::defaultNextFocusedWidget(FocusDirection direction, Widget* current)
{
    // A widget without focus, given a current that is not a layout, answers current unchanged.
    if (!isFocused() && !isLayout(current)) {
        return current;
    }
    // The parent layout is asked before current. When neither is a layout, current stands.
    if (auto* layoutParent = dynamic_cast<Layout*>(parent_)) {
        return askFocusSearch(layoutParent, direction, current);
    }
    if (auto* currentLayout = dynamic_cast<Layout*>(current)) {
        return askFocusSearch(currentLayout, direction, current);
    }
    return current;
}

Widget* Widget::askFocusSearch(Widget* asked, FocusDirection direction, Widget* current,
                               bool* handIn)
{
    // Layouts pass focus to each other by asking again: one whose children have nothing to
    // focus hands it back to its parent, which hands it to the same child; a scroll view whose
    // answer is the widget-level one asks itself. Every step of such a loop is asked while the
    // last one waits, so a repeated question is the loop closing.
    const FocusQuestion question{asked, direction, current,
                                 handIn != nullptr || asked->isFocused()};
    std::vector<FocusQuestion>& waiting = waitingFocusQuestions();
    // Example: if a layout asked about C going RIGHT leads, through its children, back to that
    // same question with the same hand-in flag, the inner question is found here and answers C,
    // which ends the loop.
    if (std::find(waiting.begin(), waiting.end(), question) != waiting.end()) {
        return current;
    }
    // Set only when the question is actually asked, never for a repeated one.
    if (handIn != nullptr) {
        *handIn = true;
    }
    // The push and pop bracket the nested call, so the stack holds only the questions still
    // waiting on an answer.
    waiting.push_back(question);
    Widget* answer = asked->findNextFocusedWidget(direction, current);
    waiting.pop_back();
    return answer;
}

// ---- cloning

Widget* Widget::createCloneInstance()
{
    return Widget::create();
}

Widget* Widget::clone()
{
    // The virtual factory makes the copy the model's own type. Properties are copied before
    // children.
    Widget* copy = createCloneInstance();
    if (copy == nullptr) {
        return nullptr;
    }
    copy->copyProperties(this);
    copy->copyClonedWidgetChildren(this);
    return copy;
}

void Widget::copyClonedWidgetChildren(Widget* model)
{
    // Only widget children are cloned. Other nodes are skipped, and so is a child whose clone
    // fails.
    for (Node* child : model->getChildren()) {
        if (auto* widget = dynamic_cast<Widget*>(child)) {
            Widget* copy = widget->clone();
            if (copy != nullptr) {
                addChild(copy);
            }
        }
    }
}

void Widget::copyProperties(Widget* model)
{
    if (model == nullptr) {
        return;
    }
    setEnabled(model->isEnabled());
    setVisible(model->isVisible());
    setBright(model->isBright());
    setTouchEnabled(model->isTouchEnabled());
    setLocalZOrder(model->getLocalZOrder());
    setTag(model->getTag());
    setName(model->getName());
    setActionTag(model->getActionTag());
    // Set before setContentSize, so the content size follows the model's mode.
    ignoreSize_ = model->ignoreSize_;
    setContentSize(model->getContentSize());
    // Copied after setContentSize, which stored the model's content size there. That can be the
    // renderer size rather than the model's custom size.
    customSize_ = model->customSize_;
    sizeType_ = model->sizeType_;
    sizePercent_ = model->sizePercent_;
    positionType_ = model->positionType_;
    positionPercent_ = model->positionPercent_;
    // The percentages are copied before this call, but setPosition recomputes positionPercent_
    // when the copy is running under a widget parent.
    setPosition(model->getPosition());
    setAnchorPoint(model->getAnchorPoint());
    // The model's getters return unflipped scales, and the copy is still unflipped here. The
    // setFlippedX and setFlippedY calls below then apply the signs.
    setScaleX(model->getScaleX());
    setScaleY(model->getScaleY());
    setRotation(model->getRotation());
    setRotationSkewX(model->getRotationSkewX());
    setRotationSkewY(model->getRotationSkewY());
    setFlippedX(model->isFlippedX());
    setFlippedY(model->isFlippedY());
    setColor(model->getColor());
    setOpacity(model->getOpacity());
    setCascadeOpacityEnabled(model->isCascadeOpacityEnabled());
    setCascadeColorEnabled(model->isCascadeColorEnabled());
    // Callbacks are copied as they are, so they still refer to whatever they captured from the
    // model. The selector target is shared, not retained.
    touchEventCallback_ = model->touchEventCallback_;
    touchEventTarget_ = model->touchEventTarget_;
    touchEventSelector_ = model->touchEventSelector_;
    clickEventListener_ = model->clickEventListener_;
    focused_ = model->focused_;
    focusEnabled_ = model->focusEnabled_;
    propagateTouchEvents_ = model->propagateTouchEvents_;
    copySpecialProperties(model);
    for (const auto& entry : model->layoutParameters_) {
        LayoutParameter* copy = entry.second->clone();
        // Each call also makes its type current, and std::map iterates in key order, so the
        // highest type ends up current.
        setLayoutParameter(copy);
    }
    // The model's current kind stays current in the copy.
    if (model->getLayoutParameter() != nullptr) {
        layoutParameterType_ = model->layoutParameterType_;
    }
}

// ---- lifecycle

void Widget::onEnter()
{
    // The widget is sized and placed against its parent before the node's own onEnter runs.
    if (!usingLayoutComponent_) {
        updateSizeAndPosition();
    }
    ProtectedNode::onEnter();
}

void Widget::onExit()
{
    // Any scheduled update stops when the widget leaves.
    unscheduleUpdate();
    ProtectedNode::onExit();
}

void Widget::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // An invisible widget skips adaptRenderers as well as drawing.
    if (!visible_) {
        return;
    }
    // A subclass's look hook may take the widget out of the tree: it then draws nothing, and
    // lives until its visit is over.
    RefHold hold(this);
    const Node* const parent = parent_;
    adaptRenderers();
    // Removal is detected by the parent pointer, so a widget moved to another parent during the
    // hook also skips this frame's draw.
    if (parent_ != parent) {
        return;
    }
    ProtectedNode::visit(renderer, parentTransform, parentFlags);
}

}  // namespace ui
}  // namespace engine
