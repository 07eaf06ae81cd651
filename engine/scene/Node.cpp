/*
 * Implements the scene-graph node: it keeps local geometry and rebuilds its matrices only when
 * they are dirty, keeps children in a list sorted by a packed Z-and-arrival key, and passes enter,
 * exit and cleanup calls down the tree in a way that survives hooks that add, remove or re-parent
 * nodes during the walk. Setters only raise dirty flags. visit() later consumes them:
 * processParentFlags asks getNodeToParentTransform, which calls buildTransform, for a fresh
 * model-view matrix and hands the dirty bits on to the children. The constructor retains the
 * scheduler, action manager and event dispatcher, and the destructor releases them after dropping
 * this node's registrations. The arrival counter is shared by every node.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include <regex>
#include <vector>

#include "engine/foundation/CallbackGuards.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Scheduler.h"
#include "engine/foundation/ScriptEngineManager.h"
#include "engine/foundation/StringUtils.h"
#include "engine/foundation/Touch.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"

namespace engine {

// Returned by convertToNodeSpace and convertTouchToNodeSpaceAR when the node-to-world matrix
// cannot be inverted, for example when a scale of zero collapses the node.
const Vec2 Node::kNoHitPoint(-FLT_MAX, -FLT_MAX);

namespace {

// Shared by every node and every protected list; the first value handed out is 1. Wraps
// without harm at 2^32.
uint32_t gGlobalOrderOfArrival = 0;

// Pi over 180 and its reciprocal, used for rotation, skew and the quaternion conversions.
constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kDegreesPerRadian = 57.29578f;
// Room reserved for the first children of a node.
constexpr std::ptrdiff_t kInitialChildren = 4;
// The script engine's update priority for a node's per-frame update.
constexpr int kUpdatePriority = 0;

// Puts the local Z order in the high 32 bits and keeps the arrival number in the low 32. A signed
// compare of the keys then orders first by Z and then by arrival. For example, Z -1 with arrival 5
// gives 0xFFFFFFFF00000005, which is negative and sorts before Z 0 with arrival 1.
int64_t withLocalZOrder(int64_t key, int localZOrder)
{
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(localZOrder)) << 32) |
                                (static_cast<uint64_t>(key) & 0xFFFFFFFFull));
}

// Replaces only the low arrival half of the key and leaves the Z order in the high half untouched.
int64_t withArrival(int64_t key, uint32_t arrival)
{
    return static_cast<int64_t>((static_cast<uint64_t>(key) & 0xFFFFFFFF00000000ull) | arrival);
}

// Flattens the 4x4 matrix into the 2D affine form that the affine getters and the bounding box
// use.
AffineTransform affineOf(const Mat4& m)
{
    AffineTransform t;
    affineTransformFromMat4(m.m, &t);
    return t;
}

// ---- name paths for enumerateChildren

// The patterns of a path, compiled once per walk.
using PatternPath = std::vector<std::regex>;

// False, and logged, when a pattern does not compile.
bool compilePath(const std::string& path, PatternPath* patterns)
{
    // Splits the path at each '/' and compiles each piece as a std::regex. "a/b.*" gives two
    // patterns, and an empty piece, as in "a//b", compiles to a pattern that matches only an empty
    // name.
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        const std::string pattern =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        try {
            // The regex constructor throws regex_error on bad syntax, which ends the walk before
            // any node is visited.
            patterns->emplace_back(pattern);
        } catch (const std::regex_error&) {
            log("Node::enumerateChildren: invalid pattern %s", pattern.c_str());
            return false;
        }
        if (slash == std::string::npos) {
            return true;
        }
        start = slash + 1;
    }
}

// regex_match has to match the whole name, not just a part of it, so the pattern "sp" does not
// match a node named "sprite".
bool fullMatch(const std::string& name, const std::regex& pattern)
{
    try {
        return std::regex_match(name, pattern);
    } catch (const std::regex_error&) {
        // Too complex for the matcher: treated like no match.
        return false;
    }
}

// Appends the nodes below node that the patterns from level on match, in list order.
void matchAt(const Node* node, const PatternPath& patterns, size_t level, Vector<Node*>* matches)
{
    // Only the last pattern records a match; each earlier pattern only chooses which children to
    // descend into. With the patterns ["a","b"], the result is the children named b of the
    // children named a.
    const bool last = level + 1 == patterns.size();
    for (Node* child : node->getChildren()) {
        if (!fullMatch(child->getName(), patterns[level])) {
            continue;
        }
        if (last) {
            matches->pushBack(child);
        } else {
            matchAt(child, patterns, level + 1, matches);
        }
    }
}

// The same at node and then, depth first, at every node below it.
void matchRecursive(const Node* node, const PatternPath& patterns, Vector<Node*>* matches)
{
    // Tries the whole path from every node of the subtree, this node first and then depth first. A
    // match always lies exactly one level per pattern below the node the path started from, so
    // each node is appended at most once.
    matchAt(node, patterns, 0, matches);
    for (Node* child : node->getChildren()) {
        matchRecursive(child, patterns, matches);
    }
}

}  // namespace

// ---- creation

Node* Node::create()
{
    // Uses nothrow new, so an allocation failure gives null rather than an exception. Deleting a
    // null pointer does nothing, which covers both failure paths.
    auto* node = new (std::nothrow) Node();
    if (node != nullptr && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

// The three services are retained here and released at the end of the destructor. The set* methods
// swap one retained service for another.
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

// Tears down in this order: user object, program state, the children's parent links, components,
// then registrations. The services are released last, because dropRegistrations still calls them.
Node::~Node()
{
    if (userObject_ != nullptr) {
        userObject_->release();
    }
    releaseGLProgramState();
    for (Node* child : children_) {
        // Each child's link back to this node is cleared so that none of them keeps pointing at a
        // node that is being destroyed.
        child->parent_ = nullptr;
    }
    ++transformGeneration_;
    removeAllComponents();
    componentContainer_.reset();
    // The qualified call names this class's version. During destruction a virtual call would
    // resolve here anyway.
    Node::dropRegistrations();
    actionManager_->release();
    scheduler_->release();
    eventDispatcher_->release();
}

// Drops every action, every schedule and every event listener that has this node as its target.
void Node::dropRegistrations()
{
    actionManager_->removeAllActionsFromTarget(this);
    scheduler_->unscheduleAllForTarget(this);
    eventDispatcher_->removeEventListenersForTarget(this, false);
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

// Changing the Z while the node has a parent also bumps its arrival number through reorderChild,
// so the node moves behind the siblings that share its new Z. Without a parent only the key
// changes.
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

// The prefix increment means the first arrival number handed out is 1.
void Node::updateOrderOfArrival()
{
    orderingKey_ = withArrival(orderingKey_, ++gGlobalOrderOfArrival);
}

// ---- geometry

void Node::markTransformDirty()
{
    // transformUpdated_ sends FLAGS_TRANSFORM_DIRTY down to the children during visit.
    // transformDirty_ makes buildTransform rebuild the matrix, and inverseDirty_ makes
    // getParentToNodeTransform invert it again.
    ++transformGeneration_;
    transformUpdated_ = true;
    transformDirty_ = true;
    inverseDirty_ = true;
}

void Node::setScaleX(float scaleX)
{
    // An unchanged value returns without marking anything dirty, so a still node costs nothing at
    // visit. A NaN never compares equal to itself, so setting NaN always marks the node dirty.
    if (scaleX_ != scaleX) {
        scaleX_ = scaleX;
        markTransformDirty();
    }
}

void Node::setScaleY(float scaleY)
{
    if (scaleY_ != scaleY) {
        scaleY_ = scaleY;
        markTransformDirty();
    }
}

void Node::setScaleZ(float scaleZ)
{
    if (scaleZ_ != scaleZ) {
        scaleZ_ = scaleZ;
        markTransformDirty();
    }
}

void Node::setScale(float scale)
{
    if (scaleX_ == scale && scaleY_ == scale && scaleZ_ == scale) {
        return;
    }
    scaleX_ = scaleY_ = scaleZ_ = scale;
    markTransformDirty();
}

void Node::setScale(float scaleX, float scaleY)
{
    if (scaleX_ == scaleX && scaleY_ == scaleY) {
        return;
    }
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    markTransformDirty();
}

void Node::setPosition(const Vec2& position)
{
    setPosition(position.x, position.y);
}

void Node::setPosition(float x, float y)
{
    if (position_.x == x && position_.y == y) {
        return;
    }
    position_.x = x;
    position_.y = y;
    markTransformDirty();
    // An absolute position overrides normalized positioning. A call that repeats the current
    // position returns before this line, so normalized mode stays on in that case.
    usingNormalizedPosition_ = false;
}

// Both pointers must be non-null.
void Node::getPosition(float* x, float* y) const
{
    *x = position_.x;
    *y = position_.y;
}

void Node::setPositionX(float x)
{
    setPosition(x, position_.y);
}

void Node::setPositionY(float y)
{
    setPosition(position_.x, y);
}

void Node::setPositionZ(float positionZ)
{
    if (positionZ_ != positionZ) {
        positionZ_ = positionZ;
        markTransformDirty();
    }
}

void Node::setPosition3D(const Vec3& position)
{
    // Z is set before X and Y, and each call marks the node dirty only if its own part changed.
    setPositionZ(position.z);
    setPosition(position.x, position.y);
}

void Node::setPositionNormalized(const Vec2& position)
{
    // The absolute position is worked out later, in processParentFlags, from the parent's content
    // size. For example, (0.5, 0.5) under a 200x100 parent becomes (100, 50).
    if (normalizedPosition_.equals(position)) {
        return;
    }
    normalizedPosition_ = position;
    usingNormalizedPosition_ = true;
    normalizedPositionDirty_ = true;
    markTransformDirty();
}

void Node::setSkewX(float skewX)
{
    if (skewX_ != skewX) {
        skewX_ = skewX;
        markTransformDirty();
    }
}

void Node::setSkewY(float skewY)
{
    if (skewY_ != skewY) {
        skewY_ = skewY;
        markTransformDirty();
    }
}

void Node::setAnchorPoint(const Vec2& anchorPoint)
{
    if (anchorPoint_.equals(anchorPoint)) {
        return;
    }
    anchorPoint_ = anchorPoint;
    // Keeps the anchor in points in step with the anchor. An anchor of (0.5, 0.5) on a 100x40 node
    // gives (50, 20).
    anchorPointInPoints_ =
        Vec2(contentSize_.width * anchorPoint_.x, contentSize_.height * anchorPoint_.y);
    markTransformDirty();
}

void Node::setContentSize(const Size& contentSize)
{
    if (contentSize_.equals(contentSize)) {
        return;
    }
    contentSize_ = contentSize;
    anchorPointInPoints_ =
        Vec2(contentSize_.width * anchorPoint_.x, contentSize_.height * anchorPoint_.y);
    markTransformDirty();
    // Makes processParentFlags send FLAGS_CONTENT_SIZE_DIRTY to the children, so that the ones
    // with normalized positions place themselves again.
    contentSizeDirty_ = true;
}

void Node::setVisible(bool visible)
{
    if (visible == visible_) {
        return;
    }
    visible_ = visible;
    // Only becoming visible marks the node dirty. While it was hidden, visit skipped it entirely,
    // so any transform flags from its parent were never applied to its model-view matrix.
    if (visible_) {
        markTransformDirty();
    }
}

void Node::setRotation(float rotation)
{
    // The check reads only Z-X. Setting both angles to the same value means a plain rotation,
    // which the quaternion then carries.
    if (rotationZX_ == rotation) {
        return;
    }
    rotationZX_ = rotationZY_ = rotation;
    markTransformDirty();
    updateRotationQuat();
}

void Node::setRotationSkewX(float rotationX)
{
    if (rotationZX_ == rotationX) {
        return;
    }
    rotationZX_ = rotationX;
    markTransformDirty();
    updateRotationQuat();
}

void Node::setRotationSkewY(float rotationY)
{
    if (rotationZY_ == rotationY) {
        return;
    }
    rotationZY_ = rotationY;
    markTransformDirty();
    updateRotationQuat();
}

void Node::setRotation3D(const Vec3& rotation)
{
    if (rotationX_ == rotation.x && rotationY_ == rotation.y && rotationZX_ == rotation.z) {
        return;
    }
    rotationX_ = rotation.x;
    rotationY_ = rotation.y;
    rotationZX_ = rotationZY_ = rotation.z;
    markTransformDirty();
    updateRotationQuat();
}

void Node::setRotationQuat(const Quaternion& quat)
{
    // There is no equality check. The Euler fields are derived back from the quaternion, so Z-X
    // and Z-Y always end up equal here.
    rotationQuat_ = quat;
    updateRotation3D();
    markTransformDirty();
}

// A skewing rotation (Z-X differs from Z-Y) leaves Z out of the quaternion; the transform
// applies it by hand.
void Node::updateRotationQuat()
{
    // Works from half angles in radians. Z is negated, so a positive engine rotation turns
    // clockwise. Rotation 90 with X and Y at 0 gives halfZ of -45 degrees, which yields z =
    // -0.7071 and w = 0.7071 while x and y stay 0.
    const float halfX = rotationX_ * 0.5f * kRadiansPerDegree;
    const float halfY = rotationY_ * 0.5f * kRadiansPerDegree;
    const float halfZ = rotationZX_ == rotationZY_ ? -rotationZX_ * 0.5f * kRadiansPerDegree : 0.0f;
    const float sx = std::sin(halfX);
    const float cx = std::cos(halfX);
    const float sy = std::sin(halfY);
    const float cy = std::cos(halfY);
    const float sz = std::sin(halfZ);
    const float cz = std::cos(halfZ);
    rotationQuat_.x = sx * cy * cz - cx * sy * sz;
    rotationQuat_.y = cx * sy * cz + sx * cy * sz;
    rotationQuat_.z = cx * cy * sz - sx * sy * cz;
    rotationQuat_.w = cx * cy * cz + sx * sy * sz;
}

void Node::updateRotation3D()
{
    const float x = rotationQuat_.x;
    const float y = rotationQuat_.y;
    const float z = rotationQuat_.z;
    const float w = rotationQuat_.w;
    rotationX_ =
        std::atan2(2.0f * (w * x + y * z), 1.0f - 2.0f * (x * x + y * y)) * kDegreesPerRadian;
    // Rounding can push the product just past plus or minus 1, and asin would then return NaN.
    // Clamping keeps the Y angle at plus or minus 90 instead.
    const float sinY = std::min(1.0f, std::max(-1.0f, 2.0f * (w * y - x * z)));
    rotationY_ = std::asin(sinY) * kDegreesPerRadian;
    // Z is negated back to the engine's clockwise sense. Any earlier skew between Z-X and Z-Y is
    // lost here.
    rotationZX_ =
        std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (y * y + z * z)) * -kDegreesPerRadian;
    rotationZY_ = rotationZX_;
}

void Node::setIgnoreAnchorPointForPosition(bool ignore)
{
    if (ignore != ignoreAnchorPointForPosition_) {
        ignoreAnchorPointForPosition_ = ignore;
        markTransformDirty();
    }
}

// ---- children

bool Node::acceptsChild(const Node* child, const char* operation) const
{
    // Rejects a null child, a child that already has a parent, and, in the walk below, this node
    // or any of its ancestors.
    if (child == nullptr) {
        log("%s: child is null", operation);
        return false;
    }
    if (child->parent_ != nullptr) {
        log("%s: %s already has a parent", operation, child->getDescription().c_str());
        return false;
    }
    // A root that is this node or above it (a node a caller took out of the tree, or the
    // running scene) would make the tree a loop that every walk follows without end; a node
    // that hands its children to another it holds (a scroll view to its inner container) can
    // be asked to give that one to itself.
    for (const Node* node = this; node != nullptr; node = node->parent_) {
        // Adding a node to itself fails on the first step of this walk, when node is this.
        if (node == child) {
            log("%s: %s would be its own ancestor", operation, child->getDescription().c_str());
            return false;
        }
    }
    return true;
}

void Node::addChild(Node* child)
{
    if (acceptsChild(child, "Node::addChild")) {
        // Keeps the child's own current Z and name. Every overload ends in addChildHelper: the tag
        // overload sets the tag, the others set the name.
        addChild(child, child->getLocalZOrder(), child->name_);
    }
}

void Node::addChild(Node* child, int localZOrder)
{
    if (acceptsChild(child, "Node::addChild")) {
        addChild(child, localZOrder, child->name_);
    }
}

void Node::addChild(Node* child, int localZOrder, int tag)
{
    if (acceptsChild(child, "Node::addChild")) {
        addChildHelper(child, localZOrder, tag, "", true);
    }
}

void Node::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (acceptsChild(child, "Node::addChild")) {
        addChildHelper(child, localZOrder, INVALID_TAG, name, false);
    }
}

void Node::addChildHelper(Node* child, int localZOrder, int tag, const std::string& name,
                          bool setTag)
{
    if (children_.empty()) {
        // Reserves room only when the first child arrives, so leaf nodes never allocate a child
        // list.
        children_.reserve(kInitialChildren);
    }
    transformUpdated_ = true;
    // The sort is deferred to sortAllChildren at the next visit.
    reorderChildDirty_ = true;
    children_.pushBack(child);
    // The key is stored directly instead of through setLocalZOrder, which would ask a parent to
    // reorder, and the child has no parent yet.
    child->storeLocalZOrder(localZOrder);
    if (setTag) {
        child->setTag(tag);
    } else {
        child->setName(name);
    }
    child->setParent(this);
    // Taken after the Z is set, so the new child sorts behind every sibling that has the same Z.
    child->updateOrderOfArrival();
    // Runs last, so any enter hooks see the child fully attached.
    enterIfRunning(child);
}

void Node::enterIfRunning(Node* child)
{
    // The child's hooks may take it, or this node, out of the tree.
    const CallOutScope callOut;
    RefHold holdThis(this);
    RefHold holdChild(child);
    // enteringChildren_ covers children added from inside this node's own onEnter, before running_
    // is set at its end.
    if (running_ || enteringChildren_) {
        // tellEnter refuses when the child's own enter or exit is already under way. settle then
        // brings running_ in line with wherever the hook left the child.
        const bool told = tellEnter(child);
        settle(child);
        // The finish call goes only to a child that actually entered, is still attached here and
        // is running, and only when this node's own transition has already finished.
        if (told && transitionFinished_ && child->parent_ == this && child->running_) {
            child->onEnterTransitionDidFinish();
        }
    }
    // The cascades run even when this node is not running, so that a new child picks up the colour
    // and opacity it inherits.
    if (cascadeColorEnabled_) {
        updateCascadeColor();
    }
    if (cascadeOpacityEnabled_) {
        updateCascadeOpacity();
    }
}

Node* Node::getChildByTag(int tag) const
{
    // Returns the first match in list order, which is the drawing order only after the next
    // sortAllChildren.
    for (Node* child : children_) {
        if (child != nullptr && child->tag_ == tag) {
            return child;
        }
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const
{
    const size_t hash = std::hash<std::string>()(name);
    for (Node* child : children_) {
        // The hash rejects most names cheaply, and the string compare settles hash collisions.
        if (child != nullptr && child->hashOfName_ == hash && child->name_ == name) {
            return child;
        }
    }
    return nullptr;
}

void Node::enumerateChildren(const std::string& name,
                             std::function<bool(Node* node)> callback) const
{
    if (!callback) {
        return;
    }
    std::string path = name;
    bool recursive = false;
    // A leading "//" makes the search recursive. The length test means "//" on its own is not
    // treated as the recursive prefix.
    if (path.size() > 2 && path.compare(0, 2, "//") == 0) {
        recursive = true;
        path.erase(0, 2);
    }
    // A trailing "/.." is swapped for a leading pattern that matches any letters-and-digits name.
    // For example, "sprite/.." becomes "[[:alnum:]]+/sprite", which finds the nodes named sprite
    // one level further down.
    if (name.size() > 3 && path.size() >= 3 && path.compare(path.size() - 3, 3, "/..") == 0) {
        path.erase(path.size() - 3);
        path.insert(0, "[[:alnum:]]+/");
    }
    PatternPath patterns;
    if (!compilePath(path, &patterns)) {
        return;
    }
    // The matches are found first and held: the callback may remove any of them, their
    // parents or their siblings, or add nodes, and every node that matched is visited once.
    Vector<Node*> matches;
    if (recursive) {
        matchRecursive(this, patterns, &matches);
    } else {
        matchAt(this, patterns, 0, &matches);
    }
    for (Node* match : matches) {
        // The callback returns true to stop the walk early.
        if (callback(match)) {
            return;
        }
    }
}

void Node::setName(const std::string& name)
{
    name_ = name;
    // Keeps the hash that getChildByName compares first.
    hashOfName_ = std::hash<std::string>()(name);
}

void Node::updateInsideBounds(Renderer* renderer, const Mat4& transform, uint32_t flags,
                              bool* insideBounds) const
{
    Camera* camera = Camera::getVisitingCamera();
    if (camera == nullptr) {
        *insideBounds = true;
        return;
    }
    // The running scene's default camera, read through the node's own director: this runs for
    // every drawable of every frame.
    const Scene* running = director_->getRunningScene();
    // Tests visibility again only when the transform changed, the camera moved, there is no
    // running scene or the camera is not the scene's default. Otherwise *insideBounds keeps the
    // value the caller kept from before.
    if ((flags & FLAGS_TRANSFORM_DIRTY) != 0 || camera->isViewProjectionUpdated() ||
        running == nullptr || camera != running->getDefaultCamera()) {
        *insideBounds = renderer->checkVisibility(transform, getContentSize());
    }
}

void Node::setUserObject(Ref* userObject)
{
    assignRetained(userObject_, userObject);
}

void Node::setParent(Node* parent)
{
    parent_ = parent;
    // The node-to-parent matrix does not change, but transformUpdated_ makes processParentFlags
    // compute the model-view matrix again under the new parent.
    markTransformDirty();
}

void Node::removeFromParent()
{
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup)
{
    // A node without a parent does nothing.
    if (parent_ != nullptr) {
        parent_->removeChild(this, cleanup);
    }
}

void Node::removeChild(Node* child, bool cleanup)
{
    if (children_.empty()) {
        return;
    }
    // getIndex returns -1 when the node is not a child of this one.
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

void Node::leave(Node* child, bool doCleanup)
{
    // A child whose own exit calls ask it to leave again (removeChild, removeAllChildren, of
    // this node or of one above) is leaving already: the outer call tells it the rest once.
    if (child->leavingParent_) {
        return;
    }
    const CallOutScope callOut;
    RefHold holdChild(child);
    child->leavingParent_ = true;
    // A child whose own enter is under way hears nothing here: that enter settles it.
    if ((running_ || (enteringChildren_ && child->running_)) && !child->enterUnderWay_) {
        child->onExitTransitionDidStart();
        // Read again: the call may have taken this node out of the running tree, whose exit
        // told the child of its own.
        if (running_ || (enteringChildren_ && child->running_)) {
            tellExit(child);
        }
    }
    if (doCleanup) {
        // Cleanup stops the child's actions and schedules and those of its whole subtree, so a
        // node that is re-added later starts without them.
        child->cleanup();
    }
    // The child is detached only after its hooks have run, so while they run it still sees this
    // node as its parent, and addChild refuses it.
    child->setParent(nullptr);
    child->leavingParent_ = false;
    // One this node's exit walk has not reached yet still runs: out of the tree, it leaves now,
    // since the walk will not find it here.
    settle(child);
}

bool Node::tellEnter(Node* node)
{
    return tellUnlessUnderWay(node, &Node::enterUnderWay_, &Node::onEnter);
}

bool Node::tellExit(Node* node)
{
    return tellUnlessUnderWay(node, &Node::exitUnderWay_, &Node::onExit);
}

bool Node::enterUnlessRunning(Node* node)
{
    return !node->running_ && tellEnter(node);
}

bool Node::exitIfRunning(Node* node)
{
    return node->running_ && tellExit(node);
}

bool Node::tellUnlessUnderWay(Node* node, bool Node::*mark, void (Node::*hook)())
{
    if (node->enterUnderWay_ || node->exitUnderWay_) {
        return false;
    }
    // The mark stays set while the hook runs, so while it is set any further tellEnter or tellExit
    // on the same node is refused. The return value says whether the hook was called.
    node->*mark = true;
    (node->*hook)();
    node->*mark = false;
    return true;
}

void Node::settle(Node* node)
{
    // Brings running_ in line with the node's place: a node that runs without a running parent is
    // exited, and a node that stopped under a running or entering parent is entered.
    const Node* parent = node->parent_;
    const bool inRunningTree =
        parent != nullptr && (parent->running_ || parent->enteringChildren_);
    if (node->running_ && !inRunningTree) {
        tellExit(node);
    } else if (!node->running_ && inRunningTree && tellEnter(node) && node->parent_ == parent &&
               parent->transitionFinished_ && node->running_) {
        node->onEnterTransitionDidFinish();
    }
}

void Node::detachFromList(Vector<Node*>& list, Node* child, bool doCleanup)
{
    // Both held for the exit calls, which may remove the child or this node themselves (this
    // node only while it lives: its destructor removes its protected children too).
    RefHold holdThis(heldUnlessDestroyed());
    // The child's entry is erased only if it ended with no parent.
    leave(child, doCleanup);
    const std::ptrdiff_t index = list.getIndex(child);
    if (index != -1 && child->parent_ == nullptr) {
        list.erase(index);
    }
}

void Node::detachAllFromList(Vector<Node*>& list, bool doCleanup)
{
    // A snapshot: exit handlers may add or remove children while the list is walked, or
    // take this node out of the tree.
    RefHold holdThis(heldUnlessDestroyed());
    // Works in two passes over the copy. The first lets every child that still has this node as
    // its parent leave; the second clears out the entries.
    const Vector<Node*> snapshot = list;
    for (Node* child : snapshot) {
        if (child->parent_ == this) {
            leave(child, doCleanup);
        }
    }
    for (Node* child : snapshot) {
        const std::ptrdiff_t index = list.getIndex(child);
        if (index == -1) {
            continue;
        }
        // One that left and that a later sibling's hook added back is listed again at the
        // end: its old place goes, so that it is listed, and told of what this node does, once.
        if (child->parent_ == nullptr ||
            std::count(list.begin() + index + 1, list.end(), child) != 0) {
            list.erase(index);
        }
    }
}

void Node::detachChild(Node* child, std::ptrdiff_t /*index*/, bool doCleanup)
{
    // The index is not used: detachFromList looks the child up by pointer, because hooks may have
    // moved it.
    detachFromList(children_, child, doCleanup);
}

void Node::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup)
{
    detachAllFromList(children_, cleanup);
}

void Node::reorderChild(Node* child, int localZOrder)
{
    if (child == nullptr) {
        return;
    }
    // The sort waits for sortAllChildren. This method does not check that the child belongs to
    // this node.
    reorderChildDirty_ = true;
    // A fresh arrival number puts the child behind the siblings that share its Z.
    child->updateOrderOfArrival();
    child->storeLocalZOrder(localZOrder);
}

void Node::sortAllChildren()
{
    if (!reorderChildDirty_) {
        return;
    }
    sortByOrderingKey(children_);
    reorderChildDirty_ = false;
    eventDispatcher_->setDirtyForNode(this);
}

void Node::sortByOrderingKey(Vector<Node*>& nodes)
{
    // Each sibling takes its own arrival number when it is added or reordered, so siblings' keys
    // differ in their low half. Equal-Z children therefore keep their arrival order even though
    // std::sort is not stable.
    std::sort(nodes.begin(), nodes.end(),
              [](const Node* a, const Node* b) { return a->orderingKey_ < b->orderingKey_; });
}

Scene* Node::getScene() const
{
    // A node with no parent, including a scene at the root, gives null. A root that is not a Scene
    // also gives null, through the dynamic_cast.
    if (parent_ == nullptr) {
        return nullptr;
    }
    const Node* root = parent_;
    while (root->parent_ != nullptr) {
        root = root->parent_;
    }
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

// ---- lifecycle

void Node::onEnter()
{
    // With checked scripting, a true result means the script handled the event and the native
    // steps are skipped.
    if (scriptType_ == ScriptEngineManager::kScriptTypeChecked &&
        ScriptEngineManager::sendNodeEventToScript(this, ScriptEngineManager::kNodeOnEnter)) {
        return;
    }
    // The callbacks run as copies: one may clear or replace itself (a callback for the first
    // entry only).
    if (onEnterCallback) {
        callCopy(onEnterCallback);
    }
    if (componentContainer_ != nullptr && !componentContainer_->isEmpty()) {
        componentContainer_->onEnter();
    }
    // Cleared on each entry, so the finish call has to arrive again before children added later
    // get their own finish call.
    transitionFinished_ = false;
    const bool wasEntering = enteringChildren_;
    // The saved value is put back afterwards, so nested enters leave their callers' state as it
    // was. Listed::NotRunning enters only children that are not already running.
    enteringChildren_ = true;
    forEachChildIn(children_, &Node::onEnter, Removed::Skip, Listed::NotRunning);
    enteringChildren_ = wasEntering;
    resume();
    // Set last: while the children enter, this node counts as entering, not yet running.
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
        callCopy(onEnterTransitionDidFinishCallback);
    }
    transitionFinished_ = true;
    forEachChildIn(children_, &Node::onEnterTransitionDidFinish, Removed::Skip);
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
        callCopy(onExitTransitionDidStartCallback);
    }
    // Removed::ExitIfRunning still reaches a child that a hook took out while it kept running.
    forEachChildIn(children_, &Node::onExitTransitionDidStart, Removed::ExitIfRunning);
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
        callCopy(onExitCallback);
    }
    if (componentContainer_ != nullptr && !componentContainer_->isEmpty()) {
        componentContainer_->onExit();
    }
    // running_ is cleared before the children exit, so children removed by their own hooks are
    // handled by settle. Only children still running are told to exit, unless this node was not
    // running to begin with.
    const bool wasRunning = running_;
    pause();
    running_ = false;
    forEachChildIn(children_, &Node::onExit, Removed::ExitIfRunning,
                   wasRunning ? Listed::Running : Listed::All);
    if (scriptType_ == ScriptEngineManager::kScriptTypeDirect) {
        ScriptEngineManager::sendNodeEventToScriptDirect(this, ScriptEngineManager::kNodeOnExit);
    }
}

void Node::cleanup()
{
    // Direct scripting is told and the native cleanup still runs; checked scripting skips the
    // native part when the script handles the event.
    if (scriptType_ == ScriptEngineManager::kScriptTypeDirect) {
        ScriptEngineManager::sendNodeEventToScriptDirect(this, ScriptEngineManager::kNodeCleanup);
    } else if (scriptType_ == ScriptEngineManager::kScriptTypeChecked &&
               ScriptEngineManager::sendNodeEventToScript(this,
                                                          ScriptEngineManager::kNodeCleanup)) {
        return;
    }
    actionManager_->removeAllActionsFromTarget(this);
    scheduler_->unscheduleAllForTarget(this);
    // unscheduleAllForTarget also dropped the update, so both flags are cleared with it.
    updateScheduledByNode_ = false;
    updateScheduledForComponents_ = false;
    forEachChildIn(children_, &Node::cleanup, Removed::Skip);
}

void Node::forEachChildIn(const Vector<Node*>& list, void (Node::*hook)(), Removed removed,
                          Listed listed)
{
    // A snapshot: a hook may add or remove children (itself, a sibling) or take this node
    // out of the tree. A child a hook took out before its turn is left alone, except that one
    // still running while this node leaves still leaves: its removal did not exit it, since
    // this node had stopped running.
    const CallOutScope callOut;
    // onEnter and onExit go through the under-way guard and settle; every other hook is called
    // directly on each child that qualifies.
    const std::vector<Node*> snapshot(list.begin(), list.end());
    for (Node* child : snapshot) {
        const bool stillHere = child->parent_ == this &&
                               (listed == Listed::All ||
                                child->running_ == (listed == Listed::Running));
        const bool leftRunning =
            removed == Removed::ExitIfRunning && child->parent_ == nullptr && child->running_;
        if (!stillHere && !leftRunning) {
            continue;
        }
        if (hook == &Node::onEnter) {
            tellEnter(child);
            settle(child);
        } else if (hook == &Node::onExit) {
            tellExit(child);
            settle(child);
        } else {
            (child->*hook)();
        }
    }
}

Ref* Node::heldUnlessDestroyed()
{
    // Gives null while the reference count is zero, so the hold is not taken on an object that is
    // being destroyed.
    return getReferenceCount() > 0 ? this : nullptr;
}

std::ptrdiff_t Node::visitChildAt(const Vector<Node*>& list, std::ptrdiff_t index,
                                  Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    // The walk's callers hand an index inside the list; it is read without the checked
    // accessor, since this runs for every node of every frame.
    const std::ptrdiff_t size = list.size();
    Node* const child = list.begin()[index];
    Node* const next = index + 1 < size ? list.begin()[index + 1] : nullptr;
    {
        // Its drawing may take it (or this node) out of the tree.
        RefHold hold(child);
        child->visit(renderer, transform, flags);
    }
    // The fast path, taken when the list is the same size and this child is still at the same
    // index.
    if (list.size() == size && list.begin()[index] == child) {
        return index;  // the list as it was, or changed only after this child
    }
    return placeAfterVisit(list, index, child, next);
}

std::ptrdiff_t Node::placeAfterVisit(const Vector<Node*>& list, std::ptrdiff_t index, Node* child,
                                     Node* next)
{
    // The returned index is the place of the visited child, so the caller's ++ lands on the next
    // child that has not been visited yet.
    if (index < list.size() && list.at(index) == child) {
        return index;  // changed only after this child
    }
    // Where the child stands now; or, taken out, just before the sibling that followed it.
    std::ptrdiff_t found = list.getIndex(child);
    // For example, take [A, B, C] with B visited at index 1, and B removes itself, giving [A, C].
    // C is found at 1, so 0 is returned, and the ++ reaches C.
    if (found == -1 && next != nullptr) {
        found = list.getIndex(next);
        if (found != -1) {
            return found - 1;
        }
    }
    // If both the child and its successor are gone, as when [A, B, C] becomes [A], min(1, 1) - 1
    // gives 0, and the ++ ends the loop.
    return found != -1 ? found : std::min(index, list.size()) - 1;
}

void Node::pause()
{
    // Pauses this node's schedules, actions and listeners without taking them away; resume starts
    // them again when the node enters.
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

void Node::update(float delta)
{
    // The per-frame update that drives the components. It gets scheduled by scheduleUpdate or by
    // the first addComponent.
    if (componentContainer_ != nullptr && !componentContainer_->isEmpty()) {
        componentContainer_->visit(delta);
    }
}

// ---- services

void Node::setEventDispatcher(EventDispatcher* dispatcher)
{
    if (dispatcher == nullptr || dispatcher == eventDispatcher_) {
        return;
    }
    // The listeners are removed from the old dispatcher, not moved to the new one. The new
    // dispatcher is retained before the old one is released.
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
    // Actions that are running are dropped, not moved to the new manager.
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
    // The schedules are dropped with the old scheduler, so both update flags are reset.
    updateScheduledByNode_ = false;
    updateScheduledForComponents_ = false;
    scheduler->retain();
    scheduler_->release();
    scheduler_ = scheduler;
}

Action* Node::runAction(Action* action)
{
    // An action started on a node that is not running starts paused, and resume() in onEnter sets
    // it going.
    actionManager_->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions()
{
    actionManager_->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action)
{
    actionManager_->removeAction(action);
}

void Node::stopActionByTag(int tag)
{
    actionManager_->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag)
{
    return actionManager_->getActionByTag(tag, this);
}

void Node::schedule(SchedulerSelector selector)
{
    schedule(selector, 0.0f);
}

void Node::schedule(SchedulerSelector selector, float interval)
{
    // An interval of 0 runs the selector every frame. It starts paused while the node is not
    // running.
    scheduler_->schedule(selector, this, interval, Scheduler::kRepeatForever, 0.0f, !running_);
}

void Node::scheduleOnce(SchedulerSelector selector, float delay)
{
    // A repeat count of 0 runs the selector once, after the delay.
    scheduler_->schedule(selector, this, 0.0f, 0, delay, !running_);
}

void Node::unschedule(SchedulerSelector selector)
{
    if (selector != nullptr) {
        scheduler_->unschedule(selector, this);
    }
}

void Node::scheduleUpdate()
{
    scheduler_->scheduleUpdate(this, kUpdatePriority, !running_);
    // This flag keeps removeAllComponents from taking away an update that the node asked for
    // itself.
    updateScheduledByNode_ = true;
}

void Node::unscheduleUpdate()
{
    scheduler_->unscheduleUpdate(this);
    updateScheduledByNode_ = false;
    updateScheduledForComponents_ = false;
}

// ---- components

bool Node::addComponent(Component* component)
{
    if (component == nullptr) {
        log("Node::addComponent: component is null");
        return false;
    }
    if (componentContainer_ == nullptr) {
        // The container is created on the first component.
        componentContainer_.reset(new (std::nothrow) ComponentContainer(this));
        if (componentContainer_ == nullptr) {
            log("Node::addComponent: out of memory");
            return false;
        }
    }
    // Schedules the update at most once for the components, and never when the node already has
    // its own.
    if (!updateScheduledByNode_ && !updateScheduledForComponents_) {
        scheduler_->scheduleUpdate(this, kUpdatePriority, !running_);
        updateScheduledForComponents_ = true;
    }
    return componentContainer_->add(component);
}

bool Node::removeComponent(const std::string& name)
{
    return componentContainer_ != nullptr && componentContainer_->remove(name);
}

bool Node::removeComponent(Component* component)
{
    return componentContainer_ != nullptr && componentContainer_->remove(component);
}

void Node::removeAllComponents()
{
    if (componentContainer_ == nullptr || !componentContainer_->removeAll()) {
        return;
    }
    // Only the update that the components asked for goes; the node's own stays, and so does
    // theirs while a component added by another's removal is held.
    if (!componentContainer_->isEmpty()) {
        return;
    }
    // The update is unscheduled only if the components asked for it and the node did not ask for
    // its own.
    if (updateScheduledForComponents_ && !updateScheduledByNode_) {
        scheduler_->unscheduleUpdate(this);
    }
    updateScheduledForComponents_ = false;
}

Component* Node::getComponent(const std::string& name) const
{
    return componentContainer_ != nullptr ? componentContainer_->get(name) : nullptr;
}

// ---- colour and opacity

void Node::setOpacity(uint8_t opacity)
{
    // The displayed value is reset to the real one first, then mixed with the parent's through the
    // cascade.
    displayedOpacity_ = realOpacity_ = opacity;
    updateCascadeOpacity();
}

void Node::applyParentOpacity(uint8_t parentOpacity)
{
    // Multiplies the two values and truncates the result. A real opacity of 200 under a parent of
    // 128 gives 200 * 128 / 255 = 100.39, stored as 100.
    displayedOpacity_ = static_cast<uint8_t>(realOpacity_ * parentOpacity / 255.0);
    updateColor();
}

void Node::applyParentColor(const Color3B& parentColor)
{
    // Scales each channel by the parent's, as with opacity, so a parent of WHITE leaves the real
    // colour unchanged.
    displayedColor_.r = static_cast<uint8_t>(realColor_.r * parentColor.r / 255.0);
    displayedColor_.g = static_cast<uint8_t>(realColor_.g * parentColor.g / 255.0);
    displayedColor_.b = static_cast<uint8_t>(realColor_.b * parentColor.b / 255.0);
    updateColor();
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity)
{
    const CallOutScope callOut;  // the opacity hooks below may drop this node
    applyParentOpacity(parentOpacity);
    // Only a cascading node passes its displayed value on; the children of a node that does not
    // cascade keep the values they already have.
    if (cascadeOpacityEnabled_) {
        forEachListedChild(children_,
                           [this](Node* child) { child->updateDisplayedOpacity(displayedOpacity_); });
    }
}

void Node::updateCascadeOpacity()
{
    uint8_t parentOpacity = 255;
    // A parent that does not cascade contributes 255, the neutral factor.
    if (parent_ != nullptr && parent_->isCascadeOpacityEnabled()) {
        parentOpacity = parent_->getDisplayedOpacity();
    }
    updateDisplayedOpacity(parentOpacity);
}

void Node::disableCascadeOpacity()
{
    displayedOpacity_ = realOpacity_;
    // Each child works its displayed value out again against 255, as if it had no parent.
    forEachListedChild(children_, [](Node* child) { child->updateDisplayedOpacity(255); });
}

void Node::setCascadeOpacityEnabled(bool cascadeOpacityEnabled)
{
    if (cascadeOpacityEnabled_ == cascadeOpacityEnabled) {
        return;
    }
    cascadeOpacityEnabled_ = cascadeOpacityEnabled;
    if (cascadeOpacityEnabled) {
        updateCascadeOpacity();
    } else {
        disableCascadeOpacity();
    }
}

void Node::setColor(const Color3B& color)
{
    displayedColor_ = realColor_ = color;
    updateCascadeColor();
}

void Node::updateDisplayedColor(const Color3B& parentColor)
{
    const CallOutScope callOut;  // the colour hooks below may drop this node
    applyParentColor(parentColor);
    if (cascadeColorEnabled_) {
        forEachListedChild(children_,
                           [this](Node* child) { child->updateDisplayedColor(displayedColor_); });
    }
}

void Node::updateCascadeColor()
{
    Color3B parentColor = Color3B::WHITE;
    if (parent_ != nullptr && parent_->isCascadeColorEnabled()) {
        parentColor = parent_->getDisplayedColor();
    }
    updateDisplayedColor(parentColor);
}

void Node::disableCascadeColor()
{
    // Each child works its displayed colour out again against WHITE, the neutral colour.
    forEachListedChild(children_, [](Node* child) { child->updateDisplayedColor(Color3B::WHITE); });
}

void Node::setCascadeColorEnabled(bool cascadeColorEnabled)
{
    if (cascadeColorEnabled_ == cascadeColorEnabled) {
        return;
    }
    cascadeColorEnabled_ = cascadeColorEnabled;
    if (cascadeColorEnabled) {
        updateCascadeColor();
    } else {
        disableCascadeColor();
    }
}

// ---- transforms

void Node::buildTransform() const
{
    if (transformDirty_) {
        // The transform is built as Translate times Rotation times Scale times Skew times
        // Translate(-anchor), in column-major order, with the translation in m[12] to m[14].
        float tx = position_.x;
        float ty = position_.y;
        const float tz = positionZ_;
        // Shifting the position by the anchor makes the position name the node's lower-left
        // corner. With the anchor at (50, 20) and the position at (100, 100), the translation
        // starts at (150, 120) and ends at (100, 100).
        if (ignoreAnchorPointForPosition_) {
            tx += anchorPointInPoints_.x;
            ty += anchorPointInPoints_.y;
        }
        Mat4::createRotation(rotationQuat_, &transform_);
        float* m = transform_.m;
        // A skewing rotation, which the quaternion leaves out, turns the x and y rows of the first
        // three columns by separate Z-X and Z-Y angles.
        if (rotationZX_ != rotationZY_) {
            const float ax = -rotationZX_ * kRadiansPerDegree;
            const float ay = -rotationZY_ * kRadiansPerDegree;
            const float cosX = std::cos(ax);
            const float sinX = std::sin(ax);
            const float cosY = std::cos(ay);
            const float sinY = std::sin(ay);
            for (int column = 0; column < 3; ++column) {
                const float p = m[column * 4];
                const float q = m[column * 4 + 1];
                m[column * 4] = cosY * p - sinX * q;
                m[column * 4 + 1] = sinY * p + cosX * q;
            }
        }
        // The rotation has no translation: putting it in is the product Translation x R.
        m[12] = tx;
        m[13] = ty;
        m[14] = tz;
        const float scales[3] = {scaleX_, scaleY_, scaleZ_};
        for (int column = 0; column < 3; ++column) {
            // Scaling column by column is the right-hand product R times S. A scale of 1 is
            // skipped.
            if (scales[column] != 1.0f) {
                m[column * 4] *= scales[column];
                m[column * 4 + 1] *= scales[column];
                m[column * 4 + 2] *= scales[column];
            }
        }
        if (skewX_ != 0.0f || skewY_ != 0.0f) {
            Mat4 skew;
            // Multiplying on the right skews in local space. A skew X of 45 degrees puts tan = 1
            // at m[4], which shifts x by y.
            skew.m[1] = std::tan(skewY_ * kRadiansPerDegree);
            skew.m[4] = std::tan(skewX_ * kRadiansPerDegree);
            transform_.multiply(skew);
        }
        const float ax = anchorPointInPoints_.x;
        const float ay = anchorPointInPoints_.y;
        // Adds -M times the anchor to the translation. With no rotation or scale, an anchor of
        // (50, 20) at the position (100, 100) leaves the translation at (50, 80).
        if (ax != 0.0f || ay != 0.0f) {
            m[12] += -ax * m[0] - ay * m[4];
            m[13] += -ax * m[1] - ay * m[5];
            m[14] += -ax * m[2] - ay * m[6];
        }
    }
    if (additionalTransform_ != nullptr) {
        if (transformDirty_) {
            // saved keeps the node's own matrix. Each rebuild multiplies from saved, so the extra
            // matrix never piles up on itself over repeated calls.
            additionalTransform_->saved = transform_;
        }
        if (transformUpdated_) {
            Mat4::multiply(additionalTransform_->saved, additionalTransform_->extra, &transform_);
        }
    }
    transformDirty_ = false;
    additionalTransformDirty_ = false;
}

const Mat4& Node::getNodeToParentTransform() const
{
    // With an additional transform present, the node goes through buildTransform every time, so
    // that a pending transformUpdated_ applies the extra matrix.
    if (transformDirty_ || additionalTransformDirty_ || additionalTransform_ != nullptr) {
        buildTransform();
    }
    return transform_;
}

AffineTransform Node::getNodeToParentAffineTransform() const
{
    return affineOf(getNodeToParentTransform());
}

Mat4 Node::getNodeToParentTransform(Node* ancestor) const
{
    Mat4 t = getNodeToParentTransform();
    // Multiplies each parent's matrix on the left, up to but not including the ancestor. A null
    // ancestor, or one that is not above this node, goes all the way to the root.
    for (const Node* p = parent_; p != nullptr && p != ancestor; p = p->parent_) {
        Mat4::multiply(p->getNodeToParentTransform(), t, &t);
    }
    return t;
}

AffineTransform Node::getNodeToParentAffineTransform(Node* ancestor) const
{
    AffineTransform t = getNodeToParentAffineTransform();
    for (const Node* p = parent_; p != nullptr && p != ancestor; p = p->parent_) {
        // The concat puts this node's transform first and the parent's after it, which matches the
        // left multiplication in the Mat4 version.
        t = AffineTransformConcat(t, p->getNodeToParentAffineTransform());
    }
    return t;
}

void Node::setNodeToParentTransform(const Mat4& transform)
{
    ++transformGeneration_;
    transform_ = transform;
    // The given matrix is kept until the next setter marks the node dirty, at which point
    // buildTransform rebuilds the matrix from the fields and overwrites it.
    transformDirty_ = false;
    transformUpdated_ = true;
    if (additionalTransform_ != nullptr) {
        additionalTransform_->saved = transform;
    }
}

const Mat4& Node::getParentToNodeTransform() const
{
    // The inverse is cached and computed again only after a change has raised inverseDirty_.
    if (inverseDirty_) {
        getNodeToParentTransform().getInversed(&inverse_);
        inverseDirty_ = false;
    }
    return inverse_;
}

AffineTransform Node::getParentToNodeAffineTransform() const
{
    return affineOf(getParentToNodeTransform());
}

Mat4 Node::getNodeToWorldTransform() const
{
    return getNodeToParentTransform(nullptr);
}

AffineTransform Node::getNodeToWorldAffineTransform() const
{
    return getNodeToParentAffineTransform(nullptr);
}

Mat4 Node::getWorldToNodeTransform() const
{
    Mat4 inverse;
    getNodeToWorldTransform().getInversed(&inverse);
    return inverse;
}

AffineTransform Node::getWorldToNodeAffineTransform() const
{
    return AffineTransformInvert(getNodeToWorldAffineTransform());
}

void Node::setAdditionalTransform(const Mat4* additionalTransform)
{
    // A null pointer removes the extra matrix and puts back the node's own matrix from saved.
    if (additionalTransform != nullptr) {
        if (additionalTransform_ == nullptr) {
            additionalTransform_.reset(new (std::nothrow) AdditionalTransform());
            if (additionalTransform_ == nullptr) {
                log("Node::setAdditionalTransform: out of memory");
                return;
            }
            additionalTransform_->saved = transform_;
        } else if (std::equal(std::begin(additionalTransform_->extra.m),
                              std::end(additionalTransform_->extra.m),
                              std::begin(additionalTransform->m))) {
            // The scene hands its camera the same eye transform every frame; marking it
            // changed would make every node re-test its bounds on a still screen.
            return;
        }
        additionalTransform_->extra = *additionalTransform;
    } else if (additionalTransform_ != nullptr) {
        transform_ = additionalTransform_->saved;
        additionalTransform_.reset();
    }
    ++transformGeneration_;
    inverseDirty_ = true;
    additionalTransformDirty_ = true;
    transformUpdated_ = true;
}

void Node::updateTransform()
{
    // Here it only recurses into each listed child.
    forEachListedChild(children_, [](Node* child) { child->updateTransform(); });
}

// ---- coordinate conversion

bool Node::tryConvertToNodeSpace(const Vec2& worldPoint, Vec2* nodePoint) const
{
    Mat4 inverse;
    // Fails when the world matrix cannot be inverted, as with a scale of zero.
    if (!getNodeToWorldTransform().getInversed(&inverse)) {
        return false;
    }
    Vec3 out;
    inverse.transformVector(worldPoint.x, worldPoint.y, 0.0f, 1.0f, &out);
    *nodePoint = Vec2(out.x, out.y);
    return true;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const
{
    Vec2 nodePoint;
    return tryConvertToNodeSpace(worldPoint, &nodePoint) ? nodePoint : kNoHitPoint;
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const
{
    Vec3 out;
    getNodeToWorldTransform().transformVector(nodePoint.x, nodePoint.y, 0.0f, 1.0f, &out);
    return Vec2(out.x, out.y);
}

Vec2 Node::convertTouchToNodeSpace(Touch* touch) const
{
    return convertToNodeSpace(touch->getLocation());
}

Vec2 Node::convertTouchToNodeSpaceAR(Touch* touch) const
{
    Vec2 nodePoint;
    if (!tryConvertToNodeSpace(touch->getLocation(), &nodePoint)) {
        return kNoHitPoint;
    }
    // Measured from the anchor. With the anchor at (50, 20) in points, the node point (60, 30)
    // becomes (10, 10).
    return nodePoint - anchorPointInPoints_;
}

Rect Node::getBoundingBox() const
{
    const Rect rect(0.0f, 0.0f, contentSize_.width, contentSize_.height);
    // Returns the axis-aligned box in parent space that contains the transformed content
    // rectangle.
    return RectApplyAffineTransform(rect, getNodeToParentAffineTransform());
}

// ---- drawing

void Node::setCameraMask(unsigned short mask, bool applyChildren)
{
    cameraMask_ = mask;
    if (applyChildren) {
        // Passing true also sets the same mask on the whole subtree.
        forEachListedChild(children_, [mask](Node* child) { child->setCameraMask(mask, true); });
    }
}

bool Node::isVisitableByVisitingCamera() const
{
    const Camera* camera = Camera::getVisitingCamera();
    // With no visiting camera every node passes; otherwise the camera's flag has to share a bit
    // with the node's mask.
    return camera == nullptr ||
           (static_cast<unsigned int>(camera->getCameraFlag()) & cameraMask_) != 0;
}

uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags)
{
    // A root keeps its last position: there is no parent size to scale by.
    if (usingNormalizedPosition_ && parent_ != nullptr &&
        ((parentFlags & FLAGS_CONTENT_SIZE_DIRTY) != 0 || normalizedPositionDirty_)) {
        // For example, (0.5, 0.5) under a 200x100 parent becomes the position (100, 50).
        const Size& parentSize = parent_->contentSize_;
        position_.x = normalizedPosition_.x * parentSize.width;
        position_.y = normalizedPosition_.y * parentSize.height;
        markTransformDirty();
        normalizedPositionDirty_ = false;
    }
    if (!isVisitableByVisitingCamera()) {
        // For a camera that does not see this node, the node's own dirty flags are left in place,
        // so the pass of a camera that does see it still picks them up.
        return parentFlags;
    }
    uint32_t flags = parentFlags;
    flags |= transformUpdated_ ? FLAGS_TRANSFORM_DIRTY : 0;
    flags |= contentSizeDirty_ ? FLAGS_CONTENT_SIZE_DIRTY : 0;
    if ((flags & FLAGS_DIRTY_MASK) != 0) {
        // The model-view matrix is computed again only when some dirty bit is set; otherwise the
        // one from the previous frame stays.
        Mat4::multiply(parentTransform, getNodeToParentTransform(), &modelViewTransform_);
    }
    transformUpdated_ = false;
    contentSizeDirty_ = false;
    return flags;
}

// The base node draws nothing.
void Node::draw(Renderer* /*renderer*/, const Mat4& /*transform*/, uint32_t /*flags*/) {}

void Node::draw()
{
    // Draws with the stored model-view matrix and a forced transform-dirty flag.
    draw(director_->getRenderer(), modelViewTransform_, FLAGS_TRANSFORM_DIRTY);
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // A hidden node skips its whole subtree, children included.
    if (!visible_) {
        return;
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    director_->pushMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW, modelViewTransform_);

    const bool visibleByCamera = isVisitableByVisitingCamera();
    if (!children_.empty()) {
        // Sorted first, so the children with negative Z come at the front of the list.
        sortAllChildren();
        std::ptrdiff_t i = 0;
        for (; i < children_.size(); ++i) {
            Node* child = children_.at(i);
            // Children with negative Z are drawn before this node. The loop stops at the first
            // child with Z of 0 or more and leaves i there for the second loop.
            if (child == nullptr || child->getLocalZOrder() >= 0) {
                break;
            }
            i = visitChildAt(children_, i, renderer, modelViewTransform_, flags);
        }
        if (visibleByCamera) {
            draw(renderer, modelViewTransform_, flags);
        }
        for (; i < children_.size(); ++i) {
            Node* child = children_.at(i);
            if (child != nullptr) {
                i = visitChildAt(children_, i, renderer, modelViewTransform_, flags);
            }
        }
    } else if (visibleByCamera) {
        draw(renderer, modelViewTransform_, flags);
    }

    director_->popMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW);
}

void Node::visit()
{
    // Starts from the current top of the director's model-view stack and forces the transform to
    // count as dirty.
    visit(director_->getRenderer(), director_->getMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW),
          FLAGS_TRANSFORM_DIRTY);
}

// ---- program

GLProgram* Node::getGLProgram() const
{
    return glProgramState_ != nullptr ? glProgramState_->getGLProgram() : nullptr;
}

void Node::setGLProgram(GLProgram* program)
{
    // The same program returns early. A null program only releases the current state.
    if (glProgramState_ != nullptr && glProgramState_->getGLProgram() == program) {
        return;
    }
    releaseGLProgramState();
    if (program == nullptr) {
        return;
    }
    // The state comes from GLProgramState's get-or-create for the program; this node retains it
    // and binds it to itself.
    glProgramState_ = GLProgramState::getOrCreateWithGLProgram(program);
    if (glProgramState_ != nullptr) {
        glProgramState_->retain();
        glProgramState_->setNodeBinding(this);
    }
}

void Node::setGLProgramState(GLProgramState* state)
{
    // The same state returns early, and null clears the current one.
    if (state == glProgramState_) {
        return;
    }
    releaseGLProgramState();
    glProgramState_ = state;
    if (glProgramState_ != nullptr) {
        glProgramState_->retain();
        glProgramState_->setNodeBinding(this);
    }
}

void Node::releaseGLProgramState()
{
    // Releases the retained state and nulls the pointer, so a second call does nothing.
    if (glProgramState_ != nullptr) {
        glProgramState_->release();
        glProgramState_ = nullptr;
    }
}

}  // namespace engine
