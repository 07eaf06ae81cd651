#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/AffineTransform.h"
#include "engine/foundation/CallbackGuards.h"
#include "engine/foundation/Color.h"
#include "engine/foundation/Mat4.h"
#include "engine/foundation/Quaternion.h"
#include "engine/foundation/Rect.h"
#include "engine/foundation/Ref.h"
#include "engine/foundation/Size.h"
#include "engine/foundation/Timer.h"
#include "engine/foundation/Vec2.h"
#include "engine/foundation/Vec3.h"
#include "engine/foundation/Vector.h"

namespace engine {

class Action;
class ActionManager;
class Camera;
class Component;
class ComponentContainer;
class Director;
class EventDispatcher;
class GLProgram;
class GLProgramState;
class Renderer;
class Scene;
class Scheduler;
class Touch;

// Base of the scene graph: ordered, retained children; position, anchor, rotation, skew and
// scale turned into a cached local transform; cascading colour and opacity; the enter/exit
// lifecycle that starts and stops the node's timers, actions and event listeners; and the
// drawing order that touch priority follows. Main thread only.
//
// Every hook (onEnter, onExit, cleanup, draw, visit and the callbacks) may remove the node,
// its parent or its siblings, or add nodes. Nothing a hook lets go of is deleted before the
// outermost engine call returns (CallbackGuards.h), and lists are walked over a snapshot
// that skips what a hook took out (forEachListedChild, forEachChildIn).
class Node : public Ref {
public:
    // Bits of the flags word handed down by visit.
    static constexpr uint32_t FLAGS_TRANSFORM_DIRTY = 1 << 0;
    static constexpr uint32_t FLAGS_CONTENT_SIZE_DIRTY = 1 << 1;
    static constexpr uint32_t FLAGS_DIRTY_MASK = FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY;
    // The tag of a node that has none.
    static constexpr int INVALID_TAG = -1;

    static Node* create();

    virtual std::string getDescription() const;

    // ---- ordering: local z-order first, then order of arrival (later on top)
    virtual void setLocalZOrder(int localZOrder);
    virtual void setZOrder(int localZOrder) { setLocalZOrder(localZOrder); }
    // Writes the z-order into the ordering key with no other effect.
    virtual void storeLocalZOrder(int localZOrder);
    virtual int getLocalZOrder() const { return static_cast<int32_t>(orderingKey_ >> 32); }
    virtual int getZOrder() const { return getLocalZOrder(); }
    virtual void setGlobalZOrder(float globalZOrder);
    virtual float getGlobalZOrder() const { return globalZOrder_; }
    void updateOrderOfArrival();
    uint32_t getOrderOfArrival() const { return static_cast<uint32_t>(orderingKey_); }

    // ---- geometry; every setter is free when the value does not change
    virtual void setScaleX(float scaleX);
    virtual float getScaleX() const { return scaleX_; }
    virtual void setScaleY(float scaleY);
    virtual float getScaleY() const { return scaleY_; }
    virtual void setScaleZ(float scaleZ);
    virtual float getScaleZ() const { return scaleZ_; }
    virtual void setScale(float scale);
    // Scale X; meaningful when X and Y are equal.
    virtual float getScale() const { return scaleX_; }
    virtual void setScale(float scaleX, float scaleY);
    // In the parent's space, points.
    virtual void setPosition(const Vec2& position);
    // A fraction of the parent's content size, re-applied whenever the parent's size changes.
    virtual void setPositionNormalized(const Vec2& position);
    virtual void setNormalizedPosition(const Vec2& position) { setPositionNormalized(position); }
    virtual const Vec2& getPosition() const { return position_; }
    virtual const Vec2& getPositionNormalized() const { return normalizedPosition_; }
    virtual const Vec2& getNormalizedPosition() const { return getPositionNormalized(); }
    virtual void setPosition(float x, float y);
    virtual void getPosition(float* x, float* y) const;
    virtual void setPositionX(float x);
    virtual float getPositionX() const { return position_.x; }
    virtual void setPositionY(float y);
    virtual float getPositionY() const { return position_.y; }
    virtual void setPosition3D(const Vec3& position);
    virtual Vec3 getPosition3D() const { return Vec3(position_.x, position_.y, positionZ_); }
    virtual void setPositionZ(float positionZ);
    virtual void setVertexZ(float vertexZ) { setPositionZ(vertexZ); }
    virtual float getPositionZ() const { return positionZ_; }
    virtual float getVertexZ() const { return getPositionZ(); }
    // Degrees.
    virtual void setSkewX(float skewX);
    virtual float getSkewX() const { return skewX_; }
    virtual void setSkewY(float skewY);
    virtual float getSkewY() const { return skewY_; }
    // Normalized: (0, 0) bottom-left, (1, 1) top-right of the content.
    virtual void setAnchorPoint(const Vec2& anchorPoint);
    virtual const Vec2& getAnchorPoint() const { return anchorPoint_; }
    virtual const Vec2& getAnchorPointInPoints() const { return anchorPointInPoints_; }
    virtual void setContentSize(const Size& contentSize);
    virtual const Size& getContentSize() const { return contentSize_; }
    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return visible_; }
    // Degrees, clockwise about Z.
    virtual void setRotation(float rotation);
    virtual float getRotation() const { return rotationZX_; }
    virtual void setRotation3D(const Vec3& rotation);
    virtual Vec3 getRotation3D() const { return Vec3(rotationX_, rotationY_, rotationZX_); }
    virtual void setRotationQuat(const Quaternion& quat);
    virtual Quaternion getRotationQuat() const { return rotationQuat_; }
    // A skewing rotation: Z as applied to the X axis only.
    virtual void setRotationSkewX(float rotationX);
    virtual void setRotationX(float rotationX) { setRotationSkewX(rotationX); }
    virtual float getRotationSkewX() const { return rotationZX_; }
    virtual float getRotationX() const { return getRotationSkewX(); }
    virtual void setRotationSkewY(float rotationY);
    virtual void setRotationY(float rotationY) { setRotationSkewY(rotationY); }
    virtual float getRotationSkewY() const { return rotationZY_; }
    virtual float getRotationY() const { return getRotationSkewY(); }
    // When set, the position places the bottom-left corner instead of the anchor point.
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    virtual void ignoreAnchorPointForPosition(bool ignore)
    {
        setIgnoreAnchorPointForPosition(ignore);
    }
    virtual bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorPointForPosition_; }

    // ---- children. A null node, or one that already has a parent, is refused and logged.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    virtual Node* getChildByTag(int tag) const;
    virtual Node* getChildByName(const std::string& name) const;
    // Calls back for every child whose name matches the path of patterns ("//" searches the
    // whole subtree, a trailing "/.." names the parent); true from the callback stops the walk.
    // An invalid pattern matches nothing.
    virtual void enumerateChildren(const std::string& name,
                                   std::function<bool(Node* node)> callback) const;
    virtual Vector<Node*>& getChildren() { return children_; }
    virtual const Vector<Node*>& getChildren() const { return children_; }
    virtual std::ptrdiff_t getChildrenCount() const { return children_.size(); }
    virtual void setParent(Node* parent);
    virtual Node* getParent() { return parent_; }
    virtual const Node* getParent() const { return parent_; }
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // Moves the child behind its siblings of the new z-order at the next sort.
    virtual void reorderChild(Node* child, int localZOrder);
    // Sorts by ordering key when the order changed; tells the dispatcher, since touch
    // priority follows the drawing order.
    virtual void sortAllChildren();

    // ---- tag, name and user values
    virtual int getTag() const { return tag_; }
    virtual void setTag(int tag) { tag_ = tag; }
    virtual const std::string& getName() const { return name_; }
    virtual void setName(const std::string& name);
    virtual void* getUserData() { return userData_; }
    virtual const void* getUserData() const { return userData_; }
    // Never touched by the node.
    virtual void setUserData(void* userData) { userData_ = userData; }
    virtual Ref* getUserObject() { return userObject_; }
    virtual const Ref* getUserObject() const { return userObject_; }
    // Retained.
    virtual void setUserObject(Ref* userObject);

    // ---- program used by drawable subclasses
    virtual void setGLProgram(GLProgram* program);
    virtual void setGLProgramState(GLProgramState* state);
    GLProgramState* getGLProgramState() const { return glProgramState_; }
    GLProgram* getGLProgram() const;

    // ---- lifecycle. A node runs between onEnter and onExit.
    virtual bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void onExitTransitionDidStart();
    // For what runs a node outside every child list (the director its scenes, a transition the
    // scenes it stands in for, a layout its stencil): the one way to start and stop such a node.
    // Only one that does not run is told of its enter, only a running one of its exit, and
    // neither while its own enter or exit is under way further up the stack, so that whatever
    // the hooks do, and whichever of its holders tells it, it hears enters and exits in turn.
    // Each answers whether it told.
    static bool enterUnlessRunning(Node* node);
    static bool exitIfRunning(Node* node);
    // Stops the actions and timers of the whole subtree.
    virtual void cleanup();

    // ---- drawing: negative z-order children, the node itself, then the others
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);
    virtual void draw();
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    virtual void visit();
    // The root when it is a scene; null for a node without parent, a scene included.
    virtual Scene* getScene() const;
    // The content rectangle in the parent's space.
    virtual Rect getBoundingBox() const;
    virtual Rect boundingBox() const { return getBoundingBox(); }

    // ---- services; each forwards with this node as the target
    virtual void setEventDispatcher(EventDispatcher* dispatcher);
    virtual EventDispatcher* getEventDispatcher() const { return eventDispatcher_; }
    virtual void setActionManager(ActionManager* actionManager);
    virtual ActionManager* getActionManager() { return actionManager_; }
    virtual const ActionManager* getActionManager() const { return actionManager_; }
    // Starts the action on this node (paused until the node runs) and returns it.
    virtual Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag);
    virtual void setScheduler(Scheduler* scheduler);
    virtual Scheduler* getScheduler() { return scheduler_; }
    virtual const Scheduler* getScheduler() const { return scheduler_; }

    // Timers, paused until the node runs. The selector is a member of this node's class.
    // Every frame.
    void schedule(SchedulerSelector selector);
    // Every interval seconds, for ever.
    void schedule(SchedulerSelector selector, float interval);
    void scheduleWithInterval(SchedulerSelector selector, float interval)
    {
        schedule(selector, interval);
    }
    // Once, after delay seconds.
    void scheduleOnce(SchedulerSelector selector, float delay);
    // Nothing for a null or unscheduled selector.
    void unschedule(SchedulerSelector selector);
    // Per-frame update at priority 0.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void resume();
    virtual void pause();
    virtual void update(float delta);

    // ---- transforms
    // Recursion hook for batched drawables; here it only reaches the children.
    virtual void updateTransform();
    // The local transform, rebuilt on demand.
    virtual const Mat4& getNodeToParentTransform() const;
    virtual AffineTransform getNodeToParentAffineTransform() const;
    // Up to, not including, the ancestor (to the root when it is null or not an ancestor).
    virtual Mat4 getNodeToParentTransform(Node* ancestor) const;
    virtual AffineTransform getNodeToParentAffineTransform(Node* ancestor) const;
    virtual void setNodeToParentTransform(const Mat4& transform);
    virtual AffineTransform nodeToParentTransform() const
    {
        return getNodeToParentAffineTransform();
    }
    virtual const Mat4& getParentToNodeTransform() const;
    virtual AffineTransform getParentToNodeAffineTransform() const;
    virtual AffineTransform parentToNodeTransform() const
    {
        return getParentToNodeAffineTransform();
    }
    virtual Mat4 getNodeToWorldTransform() const;
    virtual AffineTransform getNodeToWorldAffineTransform() const;
    virtual AffineTransform nodeToWorldTransform() const { return getNodeToWorldAffineTransform(); }
    virtual Mat4 getWorldToNodeTransform() const;
    virtual AffineTransform getWorldToNodeAffineTransform() const;
    virtual AffineTransform worldToNodeTransform() const { return getWorldToNodeAffineTransform(); }
    // An extra transform applied after the node's own; null removes it.
    void setAdditionalTransform(const Mat4* additionalTransform);
    // Parent model-view times the local transform, refreshed while visiting.
    const Mat4& getModelViewTransform() const { return modelViewTransform_; }
    // Changes whenever any node's local transform or place in the tree may have changed, so
    // a world transform computed at one value is still right while it holds.
    static uint64_t getTransformGeneration() { return transformGeneration_; }

    // ---- coordinate conversion. A node whose world transform cannot be inverted (a scale of
    // 0) is hit by no point: conversions into it give kNoHitPoint (the lowest float on both
    // axes, far outside any content), or false from tryConvertToNodeSpace.
    static const Vec2 kNoHitPoint;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(Touch* touch) const;
    // Relative to the anchor point.
    Vec2 convertTouchToNodeSpaceAR(Touch* touch) const;
    // False, with *nodePoint untouched, when the node's world transform is not invertible.
    bool tryConvertToNodeSpace(const Vec2& worldPoint, Vec2* nodePoint) const;

    // ---- components
    // Takes a named component; false when the name is taken.
    virtual bool addComponent(Component* component);
    virtual bool removeComponent(const std::string& name);
    virtual bool removeComponent(Component* component);
    virtual void removeAllComponents();
    Component* getComponent(const std::string& name) const;

    // ---- colour and opacity (bytes). With cascading on, children multiply in this node's
    // displayed values.
    virtual uint8_t getOpacity() const { return realOpacity_; }
    virtual uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    virtual void setOpacity(uint8_t opacity);
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual bool isCascadeOpacityEnabled() const { return cascadeOpacityEnabled_; }
    virtual void setCascadeOpacityEnabled(bool cascadeOpacityEnabled);
    virtual const Color3B& getColor() const { return realColor_; }
    virtual const Color3B& getDisplayedColor() const { return displayedColor_; }
    virtual void setColor(const Color3B& color);
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual bool isCascadeColorEnabled() const { return cascadeColorEnabled_; }
    virtual void setCascadeColorEnabled(bool cascadeColorEnabled);
    virtual void setOpacityModifyRGB(bool /*value*/) {}
    virtual bool isOpacityModifyRGB() const { return false; }

    // ---- cameras: a node is drawn by the cameras whose flag bits it shares
    virtual void setCameraMask(unsigned short mask, bool applyChildren = true);
    unsigned short getCameraMask() const { return cameraMask_; }
    // True when no camera is visiting or the visiting camera may draw this node.
    bool isVisitableByVisitingCamera() const;

    virtual bool init();

    // Lifecycle callbacks, set by the node's owner.
    std::function<void()> onEnterCallback;
    std::function<void()> onExitCallback;
    std::function<void()> onEnterTransitionDidFinishCallback;
    std::function<void()> onExitTransitionDidStartCallback;

protected:
    // Its listeners, timers and actions go as soon as its last reference does, also while its
    // deletion waits for the outermost engine call.
    void dropRegistrations() override;

    Node();
    ~Node() override;

    virtual void updateCascadeOpacity();
    virtual void disableCascadeOpacity();
    virtual void updateCascadeColor();
    virtual void disableCascadeColor();
    // Copies the displayed colour and opacity into a drawable's vertices.
    virtual void updateColor() {}

    // The flags handed to the children; refreshes the model-view transform when needed.
    uint32_t processParentFlags(const Mat4& parentTransform, uint32_t parentFlags);
    // Raises transform updated, transform dirty and inverse dirty together.
    void markTransformDirty();
    // Culling of a drawable: whether content of this node's size, drawn with transform, can be
    // seen by the camera now visiting. Asks the renderer only when the camera or the transform
    // may have changed; otherwise *insideBounds keeps the last answer.
    void updateInsideBounds(Renderer* renderer, const Mat4& transform, uint32_t flags,
                            bool* insideBounds) const;
    // The local transform from the geometry, into transform_.
    void buildTransform() const;
    void detachChild(Node* child, std::ptrdiff_t index, bool doCleanup);
    // Null, already parented, or this node or one above it: logged and refused.
    bool acceptsChild(const Node* child, const char* operation) const;
    // Shared step of adding a child to any of a node's lists.
    void enterIfRunning(Node* child);
    // The one way the engine tells a child of its enter or its exit. A node whose enter or
    // exit is under way further up the stack (its override acts before the engine's part) is
    // not told again by a nested call: the call under way settles it as it returns, so that
    // enters and exits alternate whatever the hooks do meanwhile. Each answers whether it told.
    static bool tellEnter(Node* node);
    static bool tellExit(Node* node);
    static bool tellUnlessUnderWay(Node* node, bool Node::*mark, void (Node::*hook)());
    // After a call that may have moved a node: one that runs outside the running tree is told
    // of its exit, one in it that does not run is told of its enter.
    static void settle(Node* node);
    // A child leaving any of this node's lists: exit calls while this node runs, cleanup when
    // asked, parent cleared; nothing for a child leaving already.
    void leave(Node* child, bool doCleanup);
    // Detaching from any of a node's lists: exit calls, cleanup, parent cleared, erased.
    // The exit handlers may edit the list meanwhile; children they add stay.
    void detachFromList(Vector<Node*>& list, Node* child, bool doCleanup);
    void detachAllFromList(Vector<Node*>& list, bool doCleanup);
    // How a lifecycle walk treats a child that a hook took out of the list before its turn.
    enum class Removed { Skip, ExitIfRunning };
    // Which of the children still listed at their turn a lifecycle walk tells: an enter walk
    // only those not running (one added meanwhile was entered as it was added), the exit walk
    // of a node that ran only those running (one added after it stopped was never entered).
    enum class Listed { All, NotRunning, Running };
    // Calls the hook on each node of the list (children or protected children) as it was when
    // the walk began, held meanwhile.
    void forEachChildIn(const Vector<Node*>& list, void (Node::*hook)(), Removed removed,
                        Listed listed = Listed::All);
    // The walk every call-out over a list of children takes: over the list as it was when the
    // walk began, calling visit on each node that is still this node's child when its turn
    // comes. The calls may add, remove or reorder children or drop any node: inside the walk a
    // node let go of is deleted only once the outermost engine call returns.
    template <class Visit>
    void forEachListedChild(const Vector<Node*>& list, Visit&& visit)
    {
        const CallOutScope callOut;
        const std::vector<Node*> snapshot(list.begin(), list.end());
        for (Node* child : snapshot) {
            if (child->parent_ == this) {
                visit(child);
            }
        }
    }
    // This node to hold through a call out, or null while its destructor runs.
    Ref* heldUnlessDestroyed();
    // Visits the child at the index of a list of this node's (children or protected children),
    // held while it is visited, and answers the index the walk goes on after: the drawing may
    // take siblings out or put them in, and a walk by index that went on from the old place
    // would skip the sibling after one taken out before it, or draw one again.
    static std::ptrdiff_t visitChildAt(const Vector<Node*>& list, std::ptrdiff_t index,
                                       Renderer* renderer, const Mat4& transform, uint32_t flags);
    // Where the walk goes on after a child whose drawing changed the list (the slow path of
    // visitChildAt, out of line).
    static std::ptrdiff_t placeAfterVisit(const Vector<Node*>& list, std::ptrdiff_t index,
                                          Node* child, Node* next);
    // Ascending by ordering key: z-order, then arrival.
    static void sortByOrderingKey(Vector<Node*>& nodes);
    // Displayed value = real value x parent value / 255, then updateColor; children untouched.
    void applyParentOpacity(uint8_t parentOpacity);
    void applyParentColor(const Color3B& parentColor);

    Director* director_;  // weak: the director outlives every node

    float rotationX_ = 0.0f;   // degrees
    float rotationY_ = 0.0f;   // degrees
    float rotationZX_ = 0.0f;  // degrees
    float rotationZY_ = 0.0f;  // degrees; differs from rotationZX_ only for a skewing rotation
    Quaternion rotationQuat_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float scaleZ_ = 1.0f;
    Vec2 position_;  // points, in the parent's space
    float positionZ_ = 0.0f;
    Vec2 normalizedPosition_;
    bool usingNormalizedPosition_ = false;
    bool normalizedPositionDirty_ = false;
    float skewX_ = 0.0f;  // degrees
    float skewY_ = 0.0f;  // degrees
    Vec2 anchorPointInPoints_;
    Vec2 anchorPoint_;
    Size contentSize_;
    bool contentSizeDirty_ = true;
    Mat4 modelViewTransform_;
    mutable Mat4 transform_;
    mutable bool transformDirty_ = true;
    mutable Mat4 inverse_;
    mutable bool inverseDirty_ = true;
    // The extra transform and a saved copy of the node's own local transform.
    struct AdditionalTransform {
        Mat4 extra;
        Mat4 saved;
    };
    mutable std::unique_ptr<AdditionalTransform> additionalTransform_;  // owned
    mutable bool additionalTransformDirty_ = false;
    bool transformUpdated_ = true;

    Vector<Node*> children_;
    Node* parent_ = nullptr;  // weak: the parent retains this node
    bool running_ = false;
    bool visible_ = true;
    bool ignoreAnchorPointForPosition_ = false;
    bool reorderChildDirty_ = false;
    bool transitionFinished_ = false;
    bool leavingParent_ = false;  // its exit calls are running as it is removed
    bool enterUnderWay_ = false;  // tellEnter is in its onEnter
    bool exitUnderWay_ = false;   // tellExit is in its onExit
    // Its onEnter is telling its children, before it runs itself: a child added meanwhile is
    // entered as it is added, and one removed after it entered is told of its exit.
    bool enteringChildren_ = false;
    int scriptType_ = 0;

    uint8_t displayedOpacity_ = 255;
    uint8_t realOpacity_ = 255;
    Color3B displayedColor_ = Color3B::WHITE;
    Color3B realColor_ = Color3B::WHITE;
    bool cascadeColorEnabled_ = false;
    bool cascadeOpacityEnabled_ = false;

private:
    inline static uint64_t transformGeneration_ = 0;

    void addChildHelper(Node* child, int localZOrder, int tag, const std::string& name,
                        bool setTag);
    void updateRotationQuat();
    void updateRotation3D();
    void releaseGLProgramState();

    // Local z-order in the high half, order of arrival in the low half.
    int64_t orderingKey_ = 0;
    float globalZOrder_ = 0.0f;
    int tag_ = INVALID_TAG;
    std::string name_;
    size_t hashOfName_ = 0;
    void* userData_ = nullptr;                                // not owned
    Ref* userObject_ = nullptr;                               // retained
    GLProgramState* glProgramState_ = nullptr;                // retained
    Scheduler* scheduler_ = nullptr;                          // retained
    ActionManager* actionManager_ = nullptr;                  // retained
    EventDispatcher* eventDispatcher_ = nullptr;              // retained
    std::unique_ptr<ComponentContainer> componentContainer_;  // owned
    // Who asked for the per-frame update, so that dropping the components leaves the node's own.
    bool updateScheduledByNode_ = false;
    bool updateScheduledForComponents_ = false;
    unsigned short cameraMask_ = 1;
};

}  // namespace engine
