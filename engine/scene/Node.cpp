#include "engine/scene/Node.h"

#include "engine/foundation/ActionManager.h"
#include "engine/foundation/Assert.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/Scheduler.h"
#include "engine/foundation/ScriptEngineManager.h"
#include "engine/foundation/StringUtils.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <new>

namespace engine {

namespace {

// Shared by every node; the first value handed out is 1. Wraps without harm at 2^32.
uint32_t gGlobalOrderOfArrival = 0;

int64_t withLocalZOrder(int64_t key, int localZOrder)
{
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(localZOrder)) << 32) |
                                (static_cast<uint64_t>(key) & 0xFFFFFFFFull));
}

int64_t withArrival(int64_t key, uint32_t arrival)
{
    return static_cast<int64_t>((static_cast<uint64_t>(key) & 0xFFFFFFFF00000000ull) | arrival);
}

}  // namespace

Node* Node::create()
{
    auto* node = new (std::nothrow) Node();
    if (node != nullptr && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

Node::Node() : director_(Director::getInstance())
{
    scheduler_ = director_->getScheduler();
    scheduler_->retain();
    actionManager_ = director_->getActionManager();
    actionManager_->retain();
    eventDispatcher_ = director_->getEventDispatcher();
    eventDispatcher_->retain();
    scriptType_ = ScriptEngineManager::getScriptType();
}

Node::~Node()
{
    for (Node* child : children_) {
        child->parent_ = nullptr;
    }
    actionManager_->removeAllActionsFromTarget(this);
    scheduler_->unscheduleAllForTarget(this);
    actionManager_->release();
    scheduler_->release();
    eventDispatcher_->removeEventListenersForTarget(this, false);
    eventDispatcher_->release();
}

bool Node::init()
{
    return true;
}

std::string Node::getDescription() const
{
    return StringUtils::format("<Node | Tag = %d", tag_);
}

// ---- ordering

void Node::storeLocalZOrder(int localZOrder)
{
    orderingKey_ = withLocalZOrder(orderingKey_, localZOrder);
}

void Node::setLocalZOrder(int localZOrder)
{
    if (getLocalZOrder() == localZOrder) {
        return;
    }
    storeLocalZOrder(localZOrder);
    if (parent_ != nullptr) {
        parent_->reorderChild(this, localZOrder);
    }
    eventDispatcher_->setDirtyForNode(this);
}

void Node::setGlobalZOrder(float globalZOrder)
{
    if (globalZOrder_ != globalZOrder) {
        globalZOrder_ = globalZOrder;
        eventDispatcher_->setDirtyForNode(this);
    }
}

void Node::updateOrderOfArrival()
{
    orderingKey_ = withArrival(orderingKey_, ++gGlobalOrderOfArrival);
}

void Node::setContentSize(const Size& contentSize)
{
    if (!contentSize.equals(contentSize_)) {
        contentSize_ = contentSize;
        contentSizeDirty_ = true;
    }
}

void Node::setVisible(bool visible)
{
    if (visible != visible_) {
        visible_ = visible;
        if (visible_) {
            transformUpdated_ = true;
        }
    }
}

// ---- children

bool Node::acceptsChild(const Node* child) const
{
    if (child == nullptr) {
        assertFailed("Node::addChild: child is null");
        return false;
    }
    if (child->parent_ != nullptr) {
        assertFailed("Node::addChild: child already added; it can't be added again");
        return false;
    }
    return true;
}

void Node::addChild(Node* child)
{
    if (acceptsChild(child)) {
        addChild(child, child->getLocalZOrder(), child->name_);
    }
}

void Node::addChild(Node* child, int localZOrder)
{
    if (acceptsChild(child)) {
        addChild(child, localZOrder, child->name_);
    }
}

void Node::addChild(Node* child, int localZOrder, int tag)
{
    if (acceptsChild(child)) {
        addChildHelper(child, localZOrder, tag, "", true);
    }
}

void Node::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (acceptsChild(child)) {
        addChildHelper(child, localZOrder, -1, name, false);
    }
}

void Node::addChildHelper(Node* child, int localZOrder, int tag, const std::string& name,
                          bool setTag)
{
    if (children_.empty()) {
        children_.reserve(4);
    }
    transformUpdated_ = true;
    reorderChildDirty_ = true;
    children_.pushBack(child);
    child->storeLocalZOrder(localZOrder);
    if (setTag) {
        child->setTag(tag);
    } else {
        child->setName(name);
    }
    child->setParent(this);
    child->updateOrderOfArrival();
    if (running_) {
        child->onEnter();
        if (transitionFinished_) {
            child->onEnterTransitionDidFinish();
        }
    }
}

Node* Node::getChildByTag(int tag) const
{
    for (Node* child : children_) {
        if (child->tag_ == tag) {
            return child;
        }
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const
{
    const size_t hash = std::hash<std::string>()(name);
    for (Node* child : children_) {
        if (child->hashOfName_ == hash && child->name_ == name) {
            return child;
        }
    }
    return nullptr;
}

void Node::setName(const std::string& name)
{
    name_ = name;
    hashOfName_ = std::hash<std::string>()(name);
}

void Node::setParent(Node* parent)
{
    parent_ = parent;
    transformUpdated_ = true;
}

void Node::removeFromParent()
{
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup)
{
    if (parent_ != nullptr) {
        parent_->removeChild(this, cleanup);
    }
}

void Node::removeChild(Node* child, bool cleanup)
{
    if (children_.empty()) {
        return;
    }
    const std::ptrdiff_t index = children_.getIndex(child);
    if (index != -1) {
        detachChild(child, index, cleanup);
    }
}

void Node::removeChildByTag(int tag, bool cleanup)
{
    Node* child = getChildByTag(tag);
    if (child != nullptr) {
        removeChild(child, cleanup);
    }
}

void Node::removeChildByName(const std::string& name, bool cleanup)
{
    Node* child = getChildByName(name);
    if (child != nullptr) {
        removeChild(child, cleanup);
    }
}

void Node::detachChild(Node* child, std::ptrdiff_t index, bool doCleanup)
{
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (doCleanup) {
        child->cleanup();
    }
    child->setParent(nullptr);
    // The lifecycle calls above may have changed the list.
    if (index >= children_.size() || children_.at(index) != child) {
        index = children_.getIndex(child);
    }
    if (index != -1) {
        children_.erase(index);
    }
}

void Node::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup)
{
    // A snapshot: lifecycle callbacks may edit the list.
    const Vector<Node*> snapshot = children_;
    for (Node* child : snapshot) {
        if (running_) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) {
            child->cleanup();
        }
        child->setParent(nullptr);
    }
    children_.clear();
}

void Node::reorderChild(Node* child, int localZOrder)
{
    if (child == nullptr) {
        return;
    }
    reorderChildDirty_ = true;
    child->updateOrderOfArrival();
    child->storeLocalZOrder(localZOrder);
}

void Node::sortAllChildren()
{
    if (!reorderChildDirty_) {
        return;
    }
    std::sort(children_.begin(), children_.end(),
              [](const Node* a, const Node* b) { return a->orderingKey_ < b->orderingKey_; });
    reorderChildDirty_ = false;
    eventDispatcher_->setDirtyForNode(this);
}

// ---- lifecycle

void Node::onEnter()
{
    if (scriptType_ == ScriptEngineManager::kScriptTypeChecked &&
        ScriptEngineManager::sendNodeEventToScript(this, ScriptEngineManager::kNodeOnEnter)) {
        return;
    }
    if (onEnterCallback) {
        onEnterCallback();
    }
    transitionFinished_ = false;
    const Vector<Node*> snapshot = children_;
    for (Node* child : snapshot) {
        child->onEnter();
    }
    resume();
    running_ = true;
    if (scriptType_ == ScriptEngineManager::kScriptTypeDirect) {
        ScriptEngineManager::sendNodeEventToScriptDirect(this, ScriptEngineManager::kNodeOnEnter);
    }
}

void Node::onEnterTransitionDidFinish()
{
    if (scriptType_ == ScriptEngineManager::kScriptTypeChecked &&
        ScriptEngineManager::sendNodeEventToScript(
            this, ScriptEngineManager::kNodeOnEnterTransitionDidFinish)) {
        return;
    }
    if (onEnterTransitionDidFinishCallback) {
        onEnterTransitionDidFinishCallback();
    }
    transitionFinished_ = true;
    const Vector<Node*> snapshot = children_;
    for (Node* child : snapshot) {
        child->onEnterTransitionDidFinish();
    }
    if (scriptType_ == ScriptEngineManager::kScriptTypeDirect) {
        ScriptEngineManager::sendNodeEventToScriptDirect(
            this, ScriptEngineManager::kNodeOnEnterTransitionDidFinish);
    }
}

void Node::onExitTransitionDidStart()
{
    if (scriptType_ == ScriptEngineManager::kScriptTypeChecked &&
        ScriptEngineManager::sendNodeEventToScript(
            this, ScriptEngineManager::kNodeOnExitTransitionDidStart)) {
        return;
    }
    if (onExitTransitionDidStartCallback) {
        onExitTransitionDidStartCallback();
    }
    const Vector<Node*> snapshot = children_;
    for (Node* child : snapshot) {
        child->onExitTransitionDidStart();
    }
    if (scriptType_ == ScriptEngineManager::kScriptTypeDirect) {
        ScriptEngineManager::sendNodeEventToScriptDirect(
            this, ScriptEngineManager::kNodeOnExitTransitionDidStart);
    }
}

void Node::onExit()
{
    if (scriptType_ == ScriptEngineManager::kScriptTypeChecked &&
        ScriptEngineManager::sendNodeEventToScript(this, ScriptEngineManager::kNodeOnExit)) {
        return;
    }
    if (onExitCallback) {
        onExitCallback();
    }
    pause();
    running_ = false;
    const Vector<Node*> snapshot = children_;
    for (Node* child : snapshot) {
        child->onExit();
    }
    if (scriptType_ == ScriptEngineManager::kScriptTypeDirect) {
        ScriptEngineManager::sendNodeEventToScriptDirect(this, ScriptEngineManager::kNodeOnExit);
    }
}

void Node::cleanup()
{
    if (scriptType_ == ScriptEngineManager::kScriptTypeDirect) {
        ScriptEngineManager::sendNodeEventToScriptDirect(this, ScriptEngineManager::kNodeCleanup);
    } else if (scriptType_ == ScriptEngineManager::kScriptTypeChecked &&
               ScriptEngineManager::sendNodeEventToScript(this,
                                                          ScriptEngineManager::kNodeCleanup)) {
        return;
    }
    actionManager_->removeAllActionsFromTarget(this);
    scheduler_->unscheduleAllForTarget(this);
    const Vector<Node*> snapshot = children_;
    for (Node* child : snapshot) {
        child->cleanup();
    }
}

void Node::pause()
{
    scheduler_->pauseTarget(this);
    actionManager_->pauseTarget(this);
    eventDispatcher_->pauseEventListenersForTarget(this, false);
}

void Node::resume()
{
    scheduler_->resumeTarget(this);
    actionManager_->resumeTarget(this);
    eventDispatcher_->resumeEventListenersForTarget(this, false);
}

void Node::update(float /*delta*/) {}

void Node::scheduleUpdate()
{
    scheduler_->scheduleUpdate(this, 0, !running_);
}

void Node::unscheduleUpdate()
{
    scheduler_->unscheduleUpdate(this);
}

// ---- services

void Node::setEventDispatcher(EventDispatcher* dispatcher)
{
    if (dispatcher == nullptr || dispatcher == eventDispatcher_) {
        return;
    }
    eventDispatcher_->removeEventListenersForTarget(this, false);
    dispatcher->retain();
    eventDispatcher_->release();
    eventDispatcher_ = dispatcher;
}

void Node::setActionManager(ActionManager* actionManager)
{
    if (actionManager == nullptr || actionManager == actionManager_) {
        return;
    }
    actionManager_->removeAllActionsFromTarget(this);
    actionManager->retain();
    actionManager_->release();
    actionManager_ = actionManager;
}

void Node::setScheduler(Scheduler* scheduler)
{
    if (scheduler == nullptr || scheduler == scheduler_) {
        return;
    }
    scheduler_->unscheduleAllForTarget(this);
    scheduler->retain();
    scheduler_->release();
    scheduler_ = scheduler;
}

// ---- drawing

void Node::setCameraMask(unsigned short mask, bool applyChildren)
{
    cameraMask_ = mask;
    if (applyChildren) {
        for (Node* child : children_) {
            child->setCameraMask(mask, true);
        }
    }
}

bool Node::isVisitableByVisitingCamera() const
{
    const Camera* camera = Camera::getVisitingCamera();
    return camera == nullptr ||
           (static_cast<unsigned int>(camera->getCameraFlag()) & cameraMask_) != 0;
}

uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!isVisitableByVisitingCamera()) {
        return parentFlags;
    }
    uint32_t flags = parentFlags;
    flags |= transformUpdated_ ? FLAGS_TRANSFORM_DIRTY : 0;
    flags |= contentSizeDirty_ ? FLAGS_CONTENT_SIZE_DIRTY : 0;
    if ((flags & FLAGS_DIRTY_MASK) != 0) {
        Mat4::multiply(parentTransform, getNodeToParentTransform(), &modelViewTransform_);
    }
    transformUpdated_ = false;
    contentSizeDirty_ = false;
    return flags;
}

void Node::draw(Renderer* /*renderer*/, const Mat4& /*transform*/, uint32_t /*flags*/) {}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!visible_) {
        return;
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    director_->pushMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW);
    director_->loadMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW, modelViewTransform_);

    const bool visibleByCamera = isVisitableByVisitingCamera();
    if (!children_.empty()) {
        sortAllChildren();
        std::ptrdiff_t i = 0;
        for (; i < children_.size(); ++i) {
            Node* child = children_.at(i);
            if (child == nullptr || child->getLocalZOrder() >= 0) {
                break;
            }
            child->visit(renderer, modelViewTransform_, flags);
        }
        if (visibleByCamera) {
            draw(renderer, modelViewTransform_, flags);
        }
        for (; i < children_.size(); ++i) {
            Node* child = children_.at(i);
            if (child != nullptr) {
                child->visit(renderer, modelViewTransform_, flags);
            }
        }
    } else if (visibleByCamera) {
        draw(renderer, modelViewTransform_, flags);
    }

    director_->popMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW);
}

Scene* Node::getScene() const
{
    if (parent_ == nullptr) {
        return nullptr;
    }
    const Node* root = parent_;
    while (root->parent_ != nullptr) {
        root = root->parent_;
    }
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

}  // namespace engine
