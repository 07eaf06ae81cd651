#pragma once

#include "engine/foundation/Size.h"
#include "engine/foundation/Vec2.h"
#include "engine/scene/ProtectedNode.h"

#include <functional>
#include <map>
#include <string>

namespace engine {

class Camera;
class EventListenerTouchOneByOne;
class Event;
class Touch;
struct Vec3;

namespace ui {

class LayoutParameter;

// Anything that carries a layout parameter for its container's layout manager.
class LayoutParameterProtocol {
public:
    virtual ~LayoutParameterProtocol() = default;
    virtual LayoutParameter* getLayoutParameter() const = 0;
};

// The base of the widget set: touches with press states and callbacks, propagation of touch
// phases to parent widgets, clipping-aware hit tests, focus between widgets, sizes and
// positions as fractions of the parent, layout parameters, flipping and cloning.
// Main thread only; the focused widget is process-wide.
class Widget : public ProtectedNode, public LayoutParameterProtocol {
public:
    enum class FocusDirection : int { LEFT = 0, RIGHT = 1, UP = 2, DOWN = 3 };
    enum class PositionType : int { ABSOLUTE = 0, PERCENT = 1 };
    enum class SizeType : int { ABSOLUTE = 0, PERCENT = 1 };
    enum class TouchEventType : int { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELED = 3 };
    enum class TextureResType : int { LOCAL = 0, PLIST = 1 };
    enum class BrightStyle : int { NONE = -1, NORMAL = 0, HIGHLIGHT = 1 };

    using TouchEventCallback = std::function<void(Ref*, TouchEventType)>;
    using ClickCallback = std::function<void(Ref*)>;
    using EngineEventCallback = std::function<void(Ref*, int)>;
    // Old-style touch listener: a member of the target's class.
    using TouchEventSelector = void (Ref::*)(Ref*, TouchEventType);

    static Widget* create();

    std::string getDescription() const override { return "Widget"; }

    // ---- scale and flipping: the getters return what the setters were given.
    void setScaleX(float scaleX) override;
    float getScaleX() const override;
    void setScaleY(float scaleY) override;
    float getScaleY() const override;
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    float getScale() const override;
    virtual void setFlippedX(bool flippedX);
    virtual bool isFlippedX() const { return flippedX_; }
    virtual void setFlippedY(bool flippedY);
    virtual bool isFlippedY() const { return flippedY_; }

    // ---- states
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void setBright(bool bright);
    bool isBright() const { return bright_; }
    void setBrightStyle(BrightStyle style);
    BrightStyle getBrightStyle() const { return brightStyle_; }
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setHighlighted(bool highlight);
    bool isHighlighted() const { return highlight_; }
    void setPropagateTouchEvents(bool propagate) { propagateTouchEvents_ = propagate; }
    bool isPropagateTouchEvents() const { return propagateTouchEvents_; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const;
    void setActionTag(int tag) { actionTag_ = tag; }
    int getActionTag() const { return actionTag_; }

    // ---- callbacks
    void addTouchEventListener(const TouchEventCallback& callback) { touchEventCallback_ = callback; }
    void addTouchEventListener(Ref* target, TouchEventSelector selector);
    void addClickEventListener(const ClickCallback& callback) { clickEventListener_ = callback; }
    virtual void addEventCallback(const EngineEventCallback& callback)
    {
        engineEventCallback_ = callback;
    }
    void setCallbackName(const std::string& name) { callbackName_ = name; }
    const std::string& getCallbackName() const { return callbackName_; }
    void setCallbackType(const std::string& type) { callbackType_ = type; }
    const std::string& getCallbackType() const { return callbackType_; }

    // ---- sizes and positions
    void setContentSize(const Size& contentSize) override;
    void setPosition(const Vec2& position) override;
    using Node::setPosition;
    virtual void setSize(const Size& size) { setContentSize(size); }
    virtual const Size& getSize() const { return getContentSize(); }
    virtual void setSizePercent(const Vec2& percent);
    const Vec2& getSizePercent() const { return sizePercent_; }
    void setSizeType(SizeType type) { sizeType_ = type; }
    SizeType getSizeType() const { return sizeType_; }
    void setPositionPercent(const Vec2& percent);
    const Vec2& getPositionPercent() const { return positionPercent_; }
    void setPositionType(PositionType type) { positionType_ = type; }
    PositionType getPositionType() const { return positionType_; }
    const Size& getCustomSize() const { return customSize_; }
    virtual void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return ignoreSize_; }
    void setUnifySizeEnabled(bool enabled) { unifySize_ = enabled; }
    bool isUnifySizeEnabled() const { return unifySize_; }
    void setLayoutComponentEnabled(bool enabled) { usingLayoutComponent_ = enabled; }
    bool isLayoutComponentEnabled() const { return usingLayoutComponent_; }
    void updateSizeAndPosition();
    void updateSizeAndPosition(const Size& parentSize);
    virtual Node* getRendererNode() { return this; }
    virtual Size getRendererSize() const { return getContentSize(); }

    float getLeftBoundary() const;
    float getBottomBoundary() const;
    float getRightBoundary() const;
    float getTopBoundary() const;
    Vec2 getWorldPosition() const;

    // ---- touches
    virtual bool hitTest(const Vec2& point, const Camera* camera, Vec3* hitPoint) const;
    // False when some clipping layout above misses the point.
    bool isClippingParentContainsPoint(const Vec2& point);
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    virtual void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch);
    void propagateTouchEvent(TouchEventType event, Widget* sender, Touch* touch);
    const Vec2& getTouchBeganPosition() const { return touchBeganPosition_; }
    const Vec2& getTouchMovePosition() const { return touchMovePosition_; }
    const Vec2& getTouchEndPosition() const { return touchEndPosition_; }
    bool isAffectByClipping() const { return affectByClipping_; }

    // ---- layout parameters: one per layout type, the last one set is current.
    void setLayoutParameter(LayoutParameter* parameter);
    LayoutParameter* getLayoutParameter() const override;

    // ---- focus
    bool isFocused() const { return focused_; }
    void setFocused(bool focused) { focused_ = focused; }
    bool isFocusEnabled() const { return focusEnabled_; }
    void setFocusEnabled(bool enabled) { focusEnabled_ = enabled; }
    virtual Widget* findNextFocusedWidget(FocusDirection direction, Widget* current);
    void requestFocus();
    void dispatchFocusEvent(Widget* widgetLoseFocus, Widget* widgetGetFocus);
    static Widget* getCurrentFocusedWidget();

    std::function<void(Widget*, Widget*)> onFocusChanged;
    std::function<Widget*(FocusDirection)> onNextFocusedWidget;

    // ---- cloning
    Widget* clone();
    void copyProperties(Widget* model);

    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    bool init() override;

protected:
    // Also gives up the focus.
    void dropRegistrations() override;

    Widget();
    ~Widget() override;

    virtual void onSizeChanged();
    virtual void initRenderer() {}
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}
    virtual void releaseUpEvent();
    virtual void cancelUpEvent();
    virtual void adaptRenderers() {}
    virtual Widget* createCloneInstance();
    virtual void copySpecialProperties(Widget* /*model*/) {}
    virtual void copyClonedWidgetChildren(Widget* model);

    // The parent as a widget, or null.
    Widget* getWidgetParent() const;
    // The size percentages are taken against: the parent widget's, else the parent node's.
    Size parentSizeForPercent() const;
    // The focus handler bound by init.
    void onFocusChange(Widget* widgetLostFocus, Widget* widgetGetFocus);
    // The answer of the base focus search, without the user callback.
    Widget* defaultNextFocusedWidget(FocusDirection direction, Widget* current);
    // Asks another step of a focus search under way: asked->findNextFocusedWidget(direction,
    // current). With handIn, focus is being handed into the asked widget, and *handIn is set
    // just before it is asked. A question the search is still waiting on is not asked again
    // (it would only come back to itself, without end) and answers current, as a layout with
    // nothing to focus does.
    static Widget* askFocusSearch(Widget* asked, FocusDirection direction, Widget* current,
                                  bool* handIn = nullptr);
    // Marks a focus search under way for as long as it lives. The outermost one notes whether
    // the widget it began on runs: the focus callbacks the search runs may take widgets out of
    // the scene, and a search that began in the running scene hands focus to none of them.
    class FocusSearchScope {
    public:
        explicit FocusSearchScope(const Widget* start);
        ~FocusSearchScope();
        FocusSearchScope(const FocusSearchScope&) = delete;
        FocusSearchScope& operator=(const FocusSearchScope&) = delete;
    };
    // Whether the focus search under way may hand the focus to the widget (see above).
    static bool mayFocusInSearch(const Widget* widget);
    // The touch phase's callbacks, with this widget kept alive meanwhile.
    void sendTouchEvent(TouchEventType event);
    // Every ancestor widget enabled and every ancestor node visible.
    bool isAncestorsEnabledAndVisible() const;
    // Both flipped scales written back after a flag changes.
    void applyFlippedScale();
    static bool isLayout(const Node* node);

    bool usingLayoutComponent_ = false;
    bool unifySize_ = false;
    bool enabled_ = true;
    bool bright_ = true;
    bool touchEnabled_ = false;
    bool highlight_ = false;
    bool affectByClipping_ = false;
    bool ignoreSize_ = false;
    bool propagateTouchEvents_ = true;
    BrightStyle brightStyle_ = BrightStyle::NONE;
    SizeType sizeType_ = SizeType::ABSOLUTE;
    PositionType positionType_ = PositionType::ABSOLUTE;
    int actionTag_ = 0;
    Size customSize_;
    Vec2 sizePercent_;
    Vec2 positionPercent_;
    bool hitted_ = false;
    const Camera* hittedByCamera_ = nullptr;  // weak: the scene's camera outlives the gesture
    EventListenerTouchOneByOne* touchListener_ = nullptr;  // retained
    Vec2 touchBeganPosition_;  // GL points
    Vec2 touchMovePosition_;
    Vec2 touchEndPosition_;
    bool flippedX_ = false;
    bool flippedY_ = false;
    std::map<int, LayoutParameter*> layoutParameters_;  // each retained
    int layoutParameterType_ = 0;
    bool focused_ = false;
    bool focusEnabled_ = true;
    Ref* touchEventTarget_ = nullptr;  // weak: the listener's owner outlives the widget
    TouchEventSelector touchEventSelector_ = nullptr;
    TouchEventCallback touchEventCallback_;
    ClickCallback clickEventListener_;
    EngineEventCallback engineEventCallback_;
    std::string callbackType_;
    std::string callbackName_;

private:
    static Widget* focusedWidget_;  // weak: cleared by the widget's destructor
};

}  // namespace ui
}  // namespace engine
