/*
 * Keeps a second child list, protectedChildren_, beside Node's children_, and carries it through
 * what Node does for children: adding and removing, lifecycle events, drawing, colour, opacity,
 * global z-order and camera masks. Each lifecycle override first offers the event to a checked
 * script hook; only if the hook does not take it do Node's handling and then the same step on
 * protected children run. Adding or reordering only marks the list dirty, and visit sorts it
 * lazily before drawing interleaves both lists by z-order.
 */
#include "engine/scene/ProtectedNode.h"

#include <new>

#include "engine/foundation/Director.h"
#include "engine/foundation/ScriptEngineManager.h"

namespace engine {

namespace {

// Room reserved for the first protected children.
constexpr std::ptrdiff_t kInitialProtectedChildren = 4;

}  // namespace

// Returns nullptr when allocation or init fails, otherwise an autoreleased node.
ProtectedNode* ProtectedNode::create()
{
    auto* node = new (std::nothrow) ProtectedNode();
    if (node != nullptr && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

ProtectedNode::ProtectedNode() = default;

ProtectedNode::~ProtectedNode()
{
    // Removes every protected child with cleanup set to true.
    removeAllProtectedChildrenWithCleanup(true);
}

bool ProtectedNode::scriptTookEvent(int action)
{
    // Only nodes of the checked script type send the event; the send's result decides whether the
    // C++ handling is skipped.
    return scriptType_ == ScriptEngineManager::kScriptTypeChecked &&
           ScriptEngineManager::sendNodeEventToScriptChecked(this, action);
}

void ProtectedNode::addProtectedChild(Node* child)
{
    // The check comes before the child's z-order and tag are read, so a rejected child is never
    // touched; the three-argument form checks again.
    if (acceptsChild(child, "ProtectedNode::addProtectedChild")) {
        addProtectedChild(child, child->getLocalZOrder(), child->getTag());
    }
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder)
{
    if (acceptsChild(child, "ProtectedNode::addProtectedChild")) {
        addProtectedChild(child, localZOrder, child->getTag());
    }
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder, int tag)
{
    if (!acceptsChild(child, "ProtectedNode::addProtectedChild")) {
        return;
    }
    // Reserving on the first insert only gives room for kInitialProtectedChildren without
    // regrowing on each early add.
    if (protectedChildren_.empty()) {
        protectedChildren_.reserve(kInitialProtectedChildren);
    }
    // Marks the list for sortAllProtectedChildren on the next visit.
    reorderProtectedChildDirty_ = true;
    protectedChildren_.pushBack(child);
    child->setLocalZOrder(localZOrder);
    child->setTag(tag);
    // A new child takes this node's global z-order, as setGlobalZOrder later pushes changes down
    // to all protected children.
    child->setGlobalZOrder(getGlobalZOrder());
    child->setParent(this);
    child->updateOrderOfArrival();
    // Runs last, after the child's parent, z-order and arrival order are set.
    enterIfRunning(child);
}

Node* ProtectedNode::getProtectedChildByTag(int tag)
{
    // Null slots are skipped; when tags repeat, the first match in list order wins.
    for (Node* child : protectedChildren_) {
        if (child != nullptr && child->getTag() == tag) {
            return child;
        }
    }
    return nullptr;
}

void ProtectedNode::removeProtectedChild(Node* child, bool cleanup)
{
    // A child not in the protected list, such as an ordinary child, is left alone.
    if (!protectedChildren_.empty() && protectedChildren_.contains(child)) {
        detachFromList(protectedChildren_, child, cleanup);
    }
}

void ProtectedNode::removeProtectedChildByTag(int tag, bool cleanup)
{
    // Only the first protected child with this tag is removed.
    Node* child = getProtectedChildByTag(tag);
    if (child != nullptr) {
        removeProtectedChild(child, cleanup);
    }
}

void ProtectedNode::removeAllProtectedChildren()
{
    removeAllProtectedChildrenWithCleanup(true);
}

void ProtectedNode::removeAllProtectedChildrenWithCleanup(bool cleanup)
{
    detachAllFromList(protectedChildren_, cleanup);
}

void ProtectedNode::reorderProtectedChild(Node* child, int localZOrder)
{
    // The child is not checked for membership; only its arrival order and z-order change and the
    // list is marked dirty.
    if (child == nullptr) {
        return;
    }
    reorderProtectedChildDirty_ = true;
    child->updateOrderOfArrival();
    child->setLocalZOrder(localZOrder);
}

void ProtectedNode::sortAllProtectedChildren()
{
    // Sorting waits until an add or reorder marks the list dirty.
    if (!reorderProtectedChildDirty_) {
        return;
    }
    sortByOrderingKey(protectedChildren_);
    reorderProtectedChildDirty_ = false;
}

void ProtectedNode::setGlobalZOrder(float globalZOrder)
{
    Node::setGlobalZOrder(globalZOrder);
    // Protected children follow unconditionally.
    for (Node* child : protectedChildren_) {
        child->setGlobalZOrder(globalZOrder);
    }
}

void ProtectedNode::onEnter()
{
    // A script that takes the event stops both Node's handling and the protected children's.
    if (scriptTookEvent(ScriptEngineManager::kNodeOnEnter)) {
        return;
    }
    Node::onEnter();
    // Protected children are entered after Node's own onEnter.
    forEachChildIn(protectedChildren_, &Node::onEnter, Removed::Skip, Listed::NotRunning);
}

void ProtectedNode::onEnterTransitionDidFinish()
{
    if (scriptTookEvent(ScriptEngineManager::kNodeOnEnterTransitionDidFinish)) {
        return;
    }
    Node::onEnterTransitionDidFinish();
    forEachChildIn(protectedChildren_, &Node::onEnterTransitionDidFinish, Removed::Skip);
}

void ProtectedNode::onExitTransitionDidStart()
{
    if (scriptTookEvent(ScriptEngineManager::kNodeOnExitTransitionDidStart)) {
        return;
    }
    Node::onExitTransitionDidStart();
    // Exit events pass Removed::ExitIfRunning where the entry and cleanup events pass
    // Removed::Skip.
    forEachChildIn(protectedChildren_, &Node::onExitTransitionDidStart, Removed::ExitIfRunning);
}

void ProtectedNode::onExit()
{
    if (scriptTookEvent(ScriptEngineManager::kNodeOnExit)) {
        return;
    }
    // Read before Node's exit walk, whose hooks may add protected children this node, no
    // longer running, did not enter.
    const bool wasRunning = running_;
    Node::onExit();
    forEachChildIn(protectedChildren_, &Node::onExit, Removed::ExitIfRunning,
                   wasRunning ? Listed::Running : Listed::All);
}

void ProtectedNode::cleanup()
{
    if (scriptTookEvent(ScriptEngineManager::kNodeCleanup)) {
        return;
    }
    Node::cleanup();
    forEachChildIn(protectedChildren_, &Node::cleanup, Removed::Skip);
}

void ProtectedNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // An invisible node draws neither itself nor any child of either list.
    if (!visible_) {
        return;
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // Children are visited under this node's model-view transform, popped once the walk ends.
    director_->pushMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW, modelViewTransform_);
    visitChildrenAndSelf(renderer, flags);
    director_->popMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW);
}

void ProtectedNode::visitChildrenAndSelf(Renderer* renderer, uint32_t flags)
{
    // Both lists are sorted first, since the walk relies on z-order to split off the negative
    // children.
    sortAllChildren();
    sortAllProtectedChildren();
    // Visits the list from *i while the z-order is negative, or to the end.
    auto visitFrom = [&](const Vector<Node*>& list, std::ptrdiff_t* i, bool negativeOnly) {
        // The index resumes from visitChildAt's return value, so that call decides where the walk
        // goes on.
        for (; *i < list.size(); ++*i) {
            Node* child = list.at(*i);
            // A null slot ends a negative pass but is skipped in the later pass.
            if (child == nullptr) {
                if (negativeOnly) {
                    break;
                }
                continue;
            }
            if (negativeOnly && child->getLocalZOrder() >= 0) {
                break;
            }
            *i = visitChildAt(list, *i, renderer, modelViewTransform_, flags);
        }
    };
    std::ptrdiff_t i = 0;
    std::ptrdiff_t j = 0;
    // Ordinary z-orders -2 and 1, protected -1 and 0: ordinary -2, protected -1, the node,
    // protected 0, ordinary 1. Shared i and j keep each child to a single visit.
    visitFrom(children_, &i, true);
    visitFrom(protectedChildren_, &j, true);
    // Only the node's own draw depends on the visiting camera; its children are visited either
    // way.
    if (isVisitableByVisitingCamera()) {
        draw(renderer, modelViewTransform_, flags);
    }
    visitFrom(protectedChildren_, &j, false);
    visitFrom(children_, &i, false);
}

void ProtectedNode::updateDisplayedOpacity(uint8_t parentOpacity)
{
    const CallOutScope callOut;  // the opacity hooks below may drop this node
    applyParentOpacity(parentOpacity);
    const auto update = [this](Node* child) { child->updateDisplayedOpacity(displayedOpacity_); };
    // Ordinary children follow only with cascading on; protected ones always do.
    if (cascadeOpacityEnabled_) {
        forEachListedChild(children_, update);
    }
    forEachListedChild(protectedChildren_, update);
}

void ProtectedNode::updateDisplayedColor(const Color3B& parentColor)
{
    const CallOutScope callOut;  // the colour hooks below may drop this node
    applyParentColor(parentColor);
    const auto update = [this](Node* child) { child->updateDisplayedColor(displayedColor_); };
    if (cascadeColorEnabled_) {
        forEachListedChild(children_, update);
    }
    forEachListedChild(protectedChildren_, update);
}

void ProtectedNode::disableCascadeOpacity()
{
    const CallOutScope callOut;
    // Children are reset to full opacity, so each shows only its own.
    displayedOpacity_ = realOpacity_;
    const auto update = [](Node* child) { child->updateDisplayedOpacity(255); };
    forEachListedChild(children_, update);
    forEachListedChild(protectedChildren_, update);
}

void ProtectedNode::disableCascadeColor()
{
    const CallOutScope callOut;
    // Children are reset to white, so each shows only its own colour.
    const auto update = [](Node* child) { child->updateDisplayedColor(Color3B::WHITE); };
    forEachListedChild(children_, update);
    forEachListedChild(protectedChildren_, update);
}

void ProtectedNode::setCameraMask(unsigned short mask, bool applyChildren)
{
    const CallOutScope callOut;
    Node::setCameraMask(mask, applyChildren);
    // Node::setCameraMask covers the ordinary children; protected ones follow only when
    // applyChildren is set.
    if (applyChildren) {
        forEachListedChild(protectedChildren_,
                           [mask](Node* child) { child->setCameraMask(mask, true); });
    }
}

}  // namespace engine
