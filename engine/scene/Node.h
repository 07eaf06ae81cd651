#pragma once

#include "engine/foundation/Mat4.h"
#include "engine/foundation/Ref.h"
#include "engine/foundation/Size.h"
#include "engine/foundation/Vector.h"

#include <cstdint>
#include <functional>
#include <string>

namespace engine {

class ActionManager;
class Director;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;

// Base of the scene graph: ordered, retained children, the enter/exit lifecycle that starts
// and stops the node's timers, actions and event listeners, and the drawing order that
// touch priority follows. Main thread only.
class Node : public Ref {
public:
    // Bits of the flags word handed down by visit.
    static constexpr uint32_t FLAGS_TRANSFORM_DIRTY = 1 << 0;
    static constexpr uint32_t FLAGS_CONTENT_SIZE_DIRTY = 1 << 1;
    static constexpr uint32_t FLAGS_DIRTY_MASK = FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY;

    static Node* create();

    virtual std::string getDescription() const;

    // Ordering: local z-order first, then order of arrival (later on top).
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

    virtual void setContentSize(const Size& contentSize);
    virtual const Size& getContentSize() const { return contentSize_; }
    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return visible_; }

    // Children. A node that already has a parent, or a null one, is refused.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    virtual Node* getChildByTag(int tag) const;
    virtual Node* getChildByName(const std::string& name) const;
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
    virtual void reorderChild(Node* child, int localZOrder);
    // Sorts by ordering key when the order changed; tells the dispatcher, since touch
    // priority follows the drawing order.
    virtual void sortAllChildren();

    virtual int getTag() const { return tag_; }
    virtual void setTag(int tag) { tag_ = tag; }
    virtual const std::string& getName() const { return name_; }
    virtual void setName(const std::string& name);

    // Lifecycle. A node runs between onEnter and onExit.
    virtual bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void onExitTransitionDidStart();
    // Stops the actions and timers of the whole subtree.
    virtual void cleanup();

    // Drawing: negative z-order children, the node itself, then the others.
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    virtual Scene* getScene() const;

    virtual void setEventDispatcher(EventDispatcher* dispatcher);
    virtual EventDispatcher* getEventDispatcher() const { return eventDispatcher_; }
    virtual void setActionManager(ActionManager* actionManager);
    virtual ActionManager* getActionManager() const { return actionManager_; }
    virtual void setScheduler(Scheduler* scheduler);
    virtual Scheduler* getScheduler() const { return scheduler_; }

    // Per-frame update at priority 0, paused until the node runs.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void resume();
    virtual void pause();
    virtual void update(float delta);

    // The local transform; geometry (position, anchor, rotation, scale) builds it.
    virtual const Mat4& getNodeToParentTransform() const { return transform_; }
    const Mat4& getModelViewTransform() const { return modelViewTransform_; }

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
    Node();
    ~Node() override;

    // The flags handed to the children; refreshes the model-view transform when needed.
    uint32_t processParentFlags(const Mat4& parentTransform, uint32_t parentFlags);

    Director* director_;  // weak: the director outlives every node
    Mat4 transform_;
    Mat4 modelViewTransform_;
    bool transformUpdated_ = true;
    bool contentSizeDirty_ = true;
    Size contentSize_;
    bool visible_ = true;
    int scriptType_ = 0;

private:
    void addChildHelper(Node* child, int localZOrder, int tag, const std::string& name,
                        bool setTag);
    void detachChild(Node* child, std::ptrdiff_t index, bool doCleanup);
    bool acceptsChild(const Node* child) const;

    // Local z-order in the high half, order of arrival in the low half.
    int64_t orderingKey_ = 0;
    float globalZOrder_ = 0.0f;
    Vector<Node*> children_;
    Node* parent_ = nullptr;  // weak: the parent retains this node
    int tag_ = -1;
    std::string name_;
    size_t hashOfName_ = 0;
    Scheduler* scheduler_ = nullptr;              // retained
    ActionManager* actionManager_ = nullptr;      // retained
    EventDispatcher* eventDispatcher_ = nullptr;  // retained
    bool running_ = false;
    bool reorderChildDirty_ = false;
    bool transitionFinished_ = false;
    unsigned short cameraMask_ = 1;
};

}  // namespace engine
