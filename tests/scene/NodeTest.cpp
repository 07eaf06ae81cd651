/*
 * Exercises Node through a director fixture: child ordering by local z and arrival, lookups by
 * tag, name and path pattern, and refusal of bad additions. It also covers lifecycle callback
 * order, updates that wait until a node runs, local transform composition, space conversions,
 * cascading colour and opacity, and component containers. Several tables check that walks over
 * children or components stay consistent when callbacks remove or add items during the walk.
 * TracingNode records enter, exit and draw events into the fixture's trace, and drawOrder clears
 * it, visits once and returns it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/foundation/Director.h"
#include "engine/foundation/Scheduler.h"
#include "engine/foundation/Touch.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/scene/SceneTestSupport.h"
#include "tests/support/DirectorFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SelfReplacing.h"

using namespace engine;
using scenetest::TracingNode;

namespace {

class NodeTest : public testsupport::DirectorFixture {
protected:
    // Visits the tree as a frame would and returns the drawing order.
    std::vector<std::string> drawOrder(Node* root)
    {
        // Clearing first means the result holds only this visit's draw events.
        trace.clear();
        // An identity parent transform and zero flags, as at the root of a frame.
        root->visit(director->getRenderer(), Mat4::IDENTITY, 0);
        return trace;
    }

    std::vector<std::string> trace;
};

// ---- ordering

struct ZCase {
    std::vector<int> zs;  // children added in this order, named "0", "1", ...
    // The expected draw order, where "root" is the parent drawing itself.
    std::vector<std::string> expected;
};

TEST_F(NodeTest, ChildrenDrawInZOrderThenArrival)
{
    // Children with negative z draw before the parent and the rest after, with ties kept in
    // arrival order. For example, in {0, -1, 0} child "1" (z -1) draws first, then root, then "0"
    // and "2" as added. In {-1, -1, -2}, "2" leads as the lowest z.
    const ZCase cases[] = {
        {{0, -1, 0}, {"1", "root", "0", "2"}},
        {{2, 1, 0}, {"root", "2", "1", "0"}},
        {{-1, -1, -2}, {"2", "0", "1", "root"}},
        {{0, 0, 0}, {"root", "0", "1", "2"}},
    };
    for (const ZCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.zs));
        TracingNode* root = TracingNode::create("root", &trace);
        for (size_t i = 0; i < c.zs.size(); ++i) {
            root->addChild(TracingNode::create(std::to_string(i), &trace), c.zs[i]);
        }
        EXPECT_EQ(drawOrder(root), c.expected);
    }
}

TEST_F(NodeTest, ReorderMovesBehindEqualSiblingsOnlyAtTheNextSort)
{
    TracingNode* root = TracingNode::create("root", &trace);
    Node* a = TracingNode::create("a", &trace);
    Node* b = TracingNode::create("b", &trace);
    root->addChild(a, 1);
    root->addChild(b, 1);
    // The list is settled as a, b so the reorder below acts on a sorted state.
    root->sortAllChildren();

    // reorderChild gives a a new arrival number, so the next sort places it after b even though
    // their z values tie.
    root->reorderChild(a, 1);  // same z: still moves behind b
    EXPECT_EQ(root->getChildren().at(0), a) << "no move before the sort";
    // The visit triggers the sort that moves a behind b.
    EXPECT_EQ(drawOrder(root), (std::vector<std::string>{"root", "b", "a"}));

    const uint32_t arrival = b->getOrderOfArrival();
    b->setLocalZOrder(1);  // unchanged: no new arrival
    EXPECT_EQ(b->getOrderOfArrival(), arrival);
    // Moving b to z -5 puts it before the parent's own draw.
    b->setLocalZOrder(-5);
    EXPECT_EQ(drawOrder(root), (std::vector<std::string>{"b", "root", "a"}));
}

TEST_F(NodeTest, FindsByTagAndNameFirstInListOrder)
{
    Node* root = Node::create();
    Node* first = Node::create();
    Node* second = Node::create();
    // Both children share a name, and lookups return the first in child-list order; tag 7 exists
    // only on the second.
    root->addChild(first, 0, "twin");
    root->addChild(second, 0, "twin");
    second->setTag(7);
    EXPECT_EQ(root->getChildByName("twin"), first);
    EXPECT_EQ(root->getChildByTag(7), second);
    EXPECT_EQ(root->getChildByTag(8), nullptr);
    EXPECT_EQ(root->getChildByName("none"), nullptr);
    // Removing an absent tag is a no-op.
    root->removeChildByTag(8);  // nothing
    EXPECT_EQ(root->getChildrenCount(), 2);
}

TEST_F(NodeTest, EnumerateChildrenPaths)
{
    // root -> alpha -> (gamma, alpha), beta
    Node* root = Node::create();
    Node* alpha = Node::create();
    Node* beta = Node::create();
    Node* gamma = Node::create();
    Node* inner = Node::create();
    root->addChild(alpha, 0, "alpha");
    root->addChild(beta, 0, "beta");
    alpha->addChild(gamma, 0, "gamma");
    alpha->addChild(inner, 0, "alpha");

    struct Case {
        std::string path;
        std::vector<Node*> expected;
        bool stopAtFirst;
    };
    // A plain name searches only direct children, and "//" searches the whole subtree. Names are
    // matched as whole regular expressions, so "al" finds nothing while "a.*a" finds alpha among
    // root's children. A callback returning true ends the walk, so "//.*" yields alpha only.
    const Case cases[] = {
        {"alpha", {alpha}, false},
        {"//alpha", {alpha, inner}, false},
        {"alpha/gamma", {gamma}, false},
        {"//gam.*", {gamma}, false},
        {"//.*", {alpha}, true},
        {"gamma/..", {gamma}, false},
        {"al", {}, false},
        {"a.*a", {alpha}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<Node*> found;
        root->enumerateChildren(c.path, [&](Node* node) {
            found.push_back(node);
            // The return value decides whether the enumeration stops after this node.
            return c.stopAtFirst;
        });
        EXPECT_EQ(found, c.expected);
    }
}

// The callback may remove what the walk is about to reach (the match, a sibling, the match's
// parent, everything) or add more: every node that matched when the walk began is visited
// once, in order, and nothing added meanwhile.
TEST_F(NodeTest, EnumerateChildrenVisitsEveryMatchOnceWhateverTheCallbackDoes)
{
    // root -> enemy 1, enemy 2, squad 3 -> (enemy 4, enemy 5), enemy 6
    struct Tree {
        Node* root;
        std::vector<Node*> byTag;  // index = tag
    };
    const auto makeTree = [] {
        // Seven slots let tags 1 to 6 index directly; slot 0 stays empty.
        Tree tree{Node::create(), std::vector<Node*>(7, nullptr)};
        const auto add = [&tree](Node* parent, int tag, const char* name) {
            Node* node = Node::create();
            node->setTag(tag);
            parent->addChild(node, 0, name);
            tree.byTag[static_cast<size_t>(tag)] = node;
            return node;
        };
        // The order of adds matters: the recursive walk reports root's matches (1, 2, 6) before
        // squad's (4, 5).
        add(tree.root, 1, "enemy");
        add(tree.root, 2, "enemy");
        Node* squad = add(tree.root, 3, "squad");
        add(squad, 4, "enemy");
        add(squad, 5, "enemy");
        add(tree.root, 6, "enemy");
        return tree;
    };
    using Act = std::function<void(Tree&, Node* match)>;
    // Each case gives a path, an action run on every match, and the tags expected in visit order.
    const struct {
        const char* name;
        std::string path;
        Act act;
        std::vector<int> visited;
    } cases[] = {
        {"removes the match", "enemy", [](Tree&, Node* n) { n->removeFromParent(); }, {1, 2, 6}},
        {"removes the match, recursive", "//enemy",
         [](Tree&, Node* n) { n->removeFromParent(); }, {1, 2, 6, 4, 5}},
        {"removes the next sibling", "enemy",
         [](Tree&, Node* n) {
             const auto& siblings = n->getParent()->getChildren();
             const std::ptrdiff_t at = siblings.getIndex(n);
             // The last sibling has no next one, hence the bound check. Even when a handler
             // removes the following match, that match is still reported, because the set was
             // fixed when the walk began.
             if (at + 1 < siblings.size()) siblings.at(at + 1)->removeFromParent();
         },
         {1, 2, 6}},
        {"removes every child", "//enemy", [](Tree& t, Node*) { t.root->removeAllChildren(); },
         {1, 2, 6, 4, 5}},
        {"removes the match's parent", "squad/enemy",
         [](Tree&, Node* n) { n->getParent()->removeFromParent(); }, {4, 5}},
        {"removes the match's parent, parent form", "enemy/..",
         [](Tree&, Node* n) { n->getParent()->removeFromParent(); }, {4, 5}},
        {"adds more matches", "//enemy",
         [](Tree&, Node* n) { n->getParent()->addChild(Node::create(), 0, "enemy"); },
         {1, 2, 6, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tree tree = makeTree();
        std::vector<int> visited;
        tree.root->enumerateChildren(c.path, [&](Node* node) {
            visited.push_back(node->getTag());
            // Nodes detached by an earlier action are still reported but not acted on, since every
            // action dereferences the parent.
            if (node->getParent() != nullptr) c.act(tree, node);
            return false;
        });
        EXPECT_EQ(visited, c.visited);
    }
}

TEST_F(NodeTest, EnumerateChildrenWithInvalidPatternMatchesNothing)
{
    Node* root = Node::create();
    // The child's name contains an unclosed bracket, the same text as the first path.
    root->addChild(Node::create(), 0, "a[");
    testsupport::LogCapture logs;
    int calls = 0;
    // Each of the three paths holds a malformed regular expression part; each logs once and no
    // callback runs.
    for (const char* path : {"a[", "//(", "ok/[z-a]"}) {
        root->enumerateChildren(path, [&](Node*) { return ++calls, false; });
    }
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(logs.count("invalid pattern"), 3);
}

TEST_F(NodeTest, AddingNullOrParentedNodeIsRefused)
{
    Node* first = Node::create();
    Node* second = Node::create();
    Node* child = Node::create();
    first->addChild(child, 3, "kept");
    testsupport::LogCapture logs;
    // The child already has a parent, so both overloads refuse it, as they refuse null. Each
    // refusal logs once, and the child keeps its parent, z and name.
    second->addChild(child);
    second->addChild(child, 1, 5);
    second->addChild(nullptr);
    EXPECT_EQ(logs.count("Node::addChild"), 3);
    EXPECT_EQ(second->getChildrenCount(), 0);
    EXPECT_EQ(child->getParent(), first);
    EXPECT_EQ(child->getLocalZOrder(), 3);
    EXPECT_EQ(child->getName(), "kept");
}

// ---- lifecycle

TEST_F(NodeTest, LifecycleOrderIncludingChildrenAddedToARunningParent)
{
    Scene* scene = Scene::create();
    TracingNode* parent = TracingNode::create("P", &trace);
    TracingNode* a = TracingNode::create("A", &trace);
    parent->addChild(a);
    // Starts true so the check fails if the callback never ran.
    bool parentRunningWhenChildEntered = true;
    a->onEnterCallback = [&] { parentRunningWhenChildEntered = parent->isRunning(); };
    scene->addChild(parent);
    runScene(scene);
    EXPECT_FALSE(parentRunningWhenChildEntered) << "children enter before the parent runs";
    EXPECT_TRUE(a->isRunning());

    TracingNode* b = TracingNode::create("B", &trace);
    parent->addChild(b);
    // A child added to a running parent enters and finishes at once.
    EXPECT_TRUE(b->isRunning());
    parent->removeChild(b, true);
    EXPECT_FALSE(b->isRunning());

    TracingNode* c = TracingNode::create("C", &trace);
    Node* detached = Node::create();
    detached->addChild(c);
    detached->removeChild(c, true);  // not running: cleanup only

    // Replacing the scene ends the old one; the frame lets the replacement take effect.
    director->replaceScene(Scene::create());
    frame();
    // On entry each node enters, then each finishes, parent before child. On leaving, exit start
    // runs over the whole subtree, then exit, then cleanup, each parent before its child.
    const std::vector<std::string> expected = {
        "P:enter",     "A:enter",     "P:finish",
        "A:finish",    "P",           "A",          // scene starts, drawn
        "B:enter",     "B:finish",                  // added while settled
        "B:exitStart", "B:exit",      "B:cleanup",  // removed with cleanup
        "C:cleanup",                                // removed, never ran
        "P:exitStart", "A:exitStart", "P:exit",
        "A:exit",      "P:cleanup",   "A:cleanup",
    };
    EXPECT_EQ(trace, expected);
}

// A node's enter and exit callbacks may set themselves again (or clear themselves, for the
// first entry only) while they run, and read what they captured afterwards.
TEST_F(NodeTest, LifecycleCallbacksMayReplaceThemselves)
{
    using Callback = std::function<void()>;
    const struct {
        const char* name;
        // A pointer to member picks which of the four callback slots the case installs.
        Callback Node::*member;
    } cases[] = {{"enter", &Node::onEnterCallback},
                 {"entering transition finished", &Node::onEnterTransitionDidFinishCallback},
                 {"exiting transition started", &Node::onExitTransitionDidStartCallback},
                 {"exit", &Node::onExitCallback}};
    Scene* scene = Scene::create();
    runScene(scene);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> heard;
        Node* node = Node::create();
        // Retained so the node outlives each removal from the scene.
        node->retain();
        const auto member = c.member;
        // The setter lambda writes the node's chosen slot, which gives the running callback a way
        // to replace itself.
        node->*member = testsupport::startStop<Callback>(
            [node, member](Callback next) { node->*member = next; }, &heard);
        for (int round = 0; round < 3; ++round) {
            scene->addChild(node);
            // Removal without cleanup: three rounds of adding and removing fire the chosen slot
            // three times.
            scene->removeChild(node, false);
        }
        EXPECT_EQ(heard, testsupport::startStopRuns(3));
        node->release();
    }
}

TEST_F(NodeTest, RemoveAllChildrenSurvivesExitHandlersThatEditTheList)
{
    Scene* scene = Scene::create();
    Node* parent = Node::create();
    scene->addChild(parent);
    Node* a = Node::create();
    Node* b = Node::create();
    // Captured by reference, so a's exit adds the node created just before removeAllChildren.
    Node* late = nullptr;
    parent->addChild(a);
    parent->addChild(b);
    // a's exit removes b and adds a newcomer.
    a->onExitCallback = [&] {
        parent->removeChild(b, true);
        parent->addChild(late);
    };
    runScene(scene);
    late = Node::create();
    // Retained so a and b stay valid for the parent checks after the parent lets them go.
    a->retain();
    b->retain();
    // a's exit removes b and adds late mid-walk; afterwards both originals are gone and only late
    // remains.
    parent->removeAllChildren();
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(b->getParent(), nullptr);
    ASSERT_EQ(parent->getChildrenCount(), 1);
    EXPECT_EQ(parent->getChildren().at(0), late);
    a->release();
    b->release();
}

TEST_F(NodeTest, TimersAndUpdatesStayPausedUntilTheNodeRuns)
{
    Scene* scene = Scene::create();
    TracingNode* node = TracingNode::create("n", &trace);
    scene->retain();  // kept across frames that drain the autorelease pool
    // The node is retained for the same reason as the scene.
    node->retain();
    // Scheduled while the node is in no running scene; no update arrives until it runs.
    node->scheduleUpdate();
    runScene(Scene::create());
    frame();
    EXPECT_EQ(node->updates, 0);
    scene->addChild(node);
    director->replaceScene(scene);
    // Once the replacement scene is current, the node's updates are delivered.
    frame();
    frame();
    EXPECT_GT(node->updates, 0);
    const int before = node->updates;
    // Unscheduling stops the count on the following frame.
    node->unscheduleUpdate();
    frame();
    EXPECT_EQ(node->updates, before);
    node->release();
    scene->release();
}

// ---- transforms

struct TransformCase {
    const char* name;
    void (*setup)(Node*);
    // Expected entries of the column-major matrix: m0 and m1 form the x axis column, m4 and m5 the
    // y axis column, and m12 and m13 the translation.
    float m0, m1, m4, m5, m12, m13;
};

TEST_F(NodeTest, LocalTransformTable)
{
    const float s30 = std::sqrt(3.0f) / 2.0f;
    // Skew x 45 puts tan 45 = 1 into m4. A rotation skew of 30 on x alone puts sin 30 = 0.5 into
    // m4 and cos 30 into m5.
    const TransformCase cases[] = {
        {"anchor centred",
         [](Node* n) {
             // The anchor in points is (10, 5), so the translation is the position minus the
             // anchor: (90, 45).
             n->setContentSize(Size(20, 10));
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             n->setPosition(100, 50);
         },
         1, 0, 0, 1, 90, 45},
        {"anchor ignored",
         [](Node* n) {
             n->setContentSize(Size(20, 10));
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             n->setPosition(100, 50);
             // Ignoring the anchor leaves the translation at the position itself.
             n->setIgnoreAnchorPointForPosition(true);
         },
         1, 0, 0, 1, 100, 50},
        {"rotation 90 is clockwise",
         [](Node* n) {
             // Clockwise rotation: 90 degrees gives m1 = -1 and m4 = 1.
             n->setRotation(90);
             n->setPosition(10, 20);
         },
         0, -1, 1, 0, 10, 20},
        {"scale then translate",
         [](Node* n) {
             n->setScale(2, 3);
             n->setPosition(5, 5);
         },
         2, 0, 0, 3, 5, 5},
        {"scale about the anchor",
         [](Node* n) {
             // Scaling by 2 about the anchor (5, 5) gives a translation of 0 - 2 * 5 = -10 on both
             // axes.
             n->setContentSize(Size(10, 10));
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             n->setScale(2);
         },
         2, 0, 0, 2, -10, -10},
        {"skew x 45", [](Node* n) { n->setSkewX(45); }, 1, 0, 1, 1, 0, 0},
        {"skewing rotation 30", [](Node* n) { n->setRotationSkewX(30); }, 1, 0, 0.5f, s30, 0, 0},
    };
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = Node::create();
        c.setup(node);
        const float* m = node->getNodeToParentTransform().m;
        EXPECT_NEAR(m[0], c.m0, 1e-5f);
        EXPECT_NEAR(m[1], c.m1, 1e-5f);
        EXPECT_NEAR(m[4], c.m4, 1e-5f);
        EXPECT_NEAR(m[5], c.m5, 1e-5f);
        // The translation is checked with a looser tolerance than the axis entries.
        EXPECT_NEAR(m[12], c.m12, 1e-4f);
        EXPECT_NEAR(m[13], c.m13, 1e-4f);
    }
}

TEST_F(NodeTest, QuaternionAndEulerAnglesAgree)
{
    Node* node = Node::create();
    node->setRotationSkewX(30);
    // An x rotation skew alone, unequal to y, leaves the quaternion's z at zero.
    EXPECT_FLOAT_EQ(node->getRotationQuat().z, 0.0f);
    // +90 degrees about Z is -90 in the node's clockwise convention.
    node->setRotationQuat(Quaternion(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)));
    // A quaternion of (0, 0, √0.5, √0.5) is a 90 degree turn, since sin 45 = cos 45 = √0.5, and it
    // reads back as -90 on both skew angles.
    EXPECT_NEAR(node->getRotationSkewX(), -90.0f, 1e-3f);
    EXPECT_NEAR(node->getRotationSkewY(), -90.0f, 1e-3f);
}

TEST_F(NodeTest, UnchangedGeometryCostsNoTransformWork)
{
    TracingNode* node = TracingNode::create("n", &trace);
    node->setPosition(5, 5);
    // The first processing after a move reports transform dirty (value 1), and a second pass
    // reports nothing.
    EXPECT_EQ(node->processParentFlags(Mat4::IDENTITY, 0) & Node::FLAGS_TRANSFORM_DIRTY, 1u);
    EXPECT_EQ(node->processParentFlags(Mat4::IDENTITY, 0), 0u);
    // Setting values equal to the current ones marks nothing dirty.
    node->setPosition(5, 5);
    node->setScale(1);
    node->setRotation(0);
    node->setVisible(true);
    EXPECT_EQ(node->processParentFlags(Mat4::IDENTITY, 0), 0u);
    // A real change marks the transform dirty again and reaches the model-view translation.
    node->setPositionX(6);
    EXPECT_EQ(node->processParentFlags(Mat4::IDENTITY, 0), Node::FLAGS_TRANSFORM_DIRTY);
    EXPECT_FLOAT_EQ(node->getModelViewTransform().m[12], 6.0f);
}

TEST_F(NodeTest, NormalizedPositionFollowsTheParentSize)
{
    Node* parent = Node::create();
    parent->setContentSize(Size(200, 100));
    TracingNode* child = TracingNode::create("c", &trace);
    parent->addChild(child);
    // Normalized positions resolve against the parent's size during a visit: 0.5 * 200 = 100 and
    // 0.25 * 100 = 25. After the parent grows to 400 wide, x becomes 200.
    child->setPositionNormalized(Vec2(0.5f, 0.25f));
    parent->visit(director->getRenderer(), Mat4::IDENTITY, 0);
    EXPECT_FLOAT_EQ(child->getPosition().x, 100.0f);
    EXPECT_FLOAT_EQ(child->getPosition().y, 25.0f);
    parent->setContentSize(Size(400, 100));
    parent->visit(director->getRenderer(), Mat4::IDENTITY, 0);
    EXPECT_FLOAT_EQ(child->getPosition().x, 200.0f);
}

TEST_F(NodeTest, ConversionsRoundTripAndAZeroScaleIsNoHit)
{
    Node* parent = Node::create();
    parent->setPosition(100, 100);
    parent->setScale(2);
    Node* child = Node::create();
    child->setPosition(10, 10);
    parent->addChild(child);
    // world = parent pos + 2 * (child pos + p)
    const Vec2 world = child->convertToWorldSpace(Vec2(5, 5));
    EXPECT_FLOAT_EQ(world.x, 130.0f);
    EXPECT_FLOAT_EQ(world.y, 130.0f);
    const Vec2 back = child->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 5.0f, 1e-4f);
    EXPECT_NEAR(back.y, 5.0f, 1e-4f);

    const Rect box = child->getBoundingBox();
    EXPECT_FLOAT_EQ(box.origin.x, 10.0f);

    // A zero scale makes the parent transform non-invertible. tryConvertToNodeSpace then returns
    // false and leaves out untouched, while the plain and touch conversions still return finite
    // points far outside any plausible hit area.
    parent->setScale(0);
    Vec2 out(7, 7);
    EXPECT_FALSE(child->tryConvertToNodeSpace(world, &out));
    EXPECT_EQ(out.x, 7.0f);
    const Vec2 noHit = child->convertToNodeSpace(world);
    EXPECT_FALSE(std::isnan(noHit.x) || std::isnan(noHit.y));
    EXPECT_FALSE(Rect(-1e6f, -1e6f, 2e6f, 2e6f).containsPoint(noHit));
    Touch* touch = new Touch();
    touch->setTouchInfo(0, 130.0f, 130.0f);
    const Vec2 touched = child->convertTouchToNodeSpaceAR(touch);
    EXPECT_FALSE(std::isnan(touched.x));
    touch->release();
}

TEST_F(NodeTest, AdditionalTransformAppliesAfterTheOwnAndCanBeRemoved)
{
    Node* node = Node::create();
    node->setPosition(10, 0);
    Mat4 extra;
    Mat4::createTranslation(0, 5, 0, &extra);
    // The extra translation composes with the node's own, giving (10, 5).
    node->setAdditionalTransform(&extra);
    EXPECT_FLOAT_EQ(node->getNodeToParentTransform().m[12], 10.0f);
    EXPECT_FLOAT_EQ(node->getNodeToParentTransform().m[13], 5.0f);
    // Passing null removes the extra transform, and doing so on a node that never had one leaves
    // it at identity.
    node->setAdditionalTransform(nullptr);
    EXPECT_FLOAT_EQ(node->getNodeToParentTransform().m[13], 0.0f);
    Node* plain = Node::create();
    plain->setAdditionalTransform(nullptr);
    EXPECT_FLOAT_EQ(plain->getNodeToParentTransform().m[12], 0.0f);
}

// ---- colour

TEST_F(NodeTest, CascadingOpacityAndColour)
{
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    child->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 64);  // 128 * 128 / 255 = 64.25
    EXPECT_EQ(child->getOpacity(), 128);

    parent->setCascadeColorEnabled(true);
    child->setCascadeColorEnabled(true);
    Node* grandchild = Node::create();
    child->addChild(grandchild);  // receives the cascaded colour on arrival
    parent->setColor(Color3B(255, 128, 0));
    child->setColor(Color3B(128, 255, 255));
    // Channels multiply and divide by 255: 255 * 128 / 255 = 128, 128 * 255 / 255 = 128, and 0
    // stays 0.
    EXPECT_EQ(child->getDisplayedColor(), Color3B(128, 128, 0));
    EXPECT_EQ(grandchild->getDisplayedColor(), Color3B(128, 128, 0));

    // With the child's cascade off, the grandchild reverts to white, while the child still shows
    // the tint it got from its parent.
    child->setCascadeColorEnabled(false);
    EXPECT_EQ(grandchild->getDisplayedColor(), Color3B::WHITE);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(128, 128, 0)) << "own tint stays";

    // With the parent's cascade off, the child shows only its own opacity, 128.
    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(parent->getDisplayedOpacity(), 128);
}

// ---- components

class CountingComponent : public Component {
public:
    // No init step; the name is the key used for lookup and for refusing duplicates.
    static CountingComponent* create(const std::string& name)
    {
        auto* component = new CountingComponent();
        component->setName(name);
        component->autorelease();
        return component;
    }
    // Counts the per-frame updates the component receives.
    void update(float /*delta*/) override { ++updates; }
    int updates = 0;
};

TEST_F(NodeTest, ComponentsAreNamedUpdatedEnabledOrNotAndRemovedCleanly)
{
    Scene* scene = Scene::create();
    TracingNode* node = TracingNode::create("n", &trace);
    scene->addChild(node);
    runScene(scene);

    CountingComponent* first = CountingComponent::create("c");
    first->retain();  // looked at after the node lets it go
    CountingComponent* twin = CountingComponent::create("c");
    CountingComponent* off = CountingComponent::create("off");
    EXPECT_TRUE(node->addComponent(first));
    // A second component with the same name is refused and stays without an owner.
    EXPECT_FALSE(node->addComponent(twin));
    EXPECT_EQ(twin->getOwner(), nullptr);
    EXPECT_TRUE(node->addComponent(off));
    // Disabling does not stop updates here: the check below expects the same count as the enabled
    // component.
    off->setEnabled(false);
    frame();
    EXPECT_GT(first->updates, 0);
    EXPECT_EQ(off->updates, first->updates);
    EXPECT_EQ(node->getComponent("c"), first);

    // Removal by name succeeds once, then reports false when the name is absent.
    EXPECT_TRUE(node->removeComponent("off"));
    EXPECT_FALSE(node->removeComponent("off"));
    node->removeAllComponents();
    EXPECT_EQ(first->getOwner(), nullptr);
    // The node's own count, used to show no update reaches it once every component is gone.
    const int updates = node->updates;
    frame();
    EXPECT_EQ(node->updates, updates) << "the update the components asked for is gone";
    first->release();
}

// A component that runs a hook from its enter, exit or removal, and reads itself afterwards.
class HookComponent : public Component {
public:
    // Selects which of the three callbacks fires the hook.
    enum class When { Never, Enter, Exit, Remove };

    static HookComponent* create(const std::string& name, int* calls)
    {
        auto* component = new HookComponent();
        component->setName(name);
        component->calls_ = calls;
        component->autorelease();
        return component;
    }
    void onEnter() override { run(When::Enter); }
    void onExit() override { run(When::Exit); }
    void onRemove() override { run(When::Remove); }

    When when = When::Never;
    std::function<void(HookComponent*)> hook;

private:
    void run(When now)
    {
        // Fires only on the selected callback and only with a hook set; resetting when to Never
        // afterwards makes each hook fire at most once.
        if (now != when || !hook) {
            return;
        }
        hook(this);
        ++*calls_;
        when = When::Never;  // this component's own state, read after the hook
    }
    int* calls_ = nullptr;  // weak: the test owns it
};

// What a component's enter or exit does to the container it is walked from.
enum class Deed { RemoveItself, RemoveTheOthers, AddOne, RemoveAll };

// One scenario: which callback fires, what it does, how many components start, and the expected
// results.
struct ComponentWalkCase {
    const char* what;
    HookComponent::When when;
    Deed deed;
    int components;
    int expectedCalls;  // callbacks that ran
    size_t expectedLeft;  // components still held afterwards, "added" included
};

TEST_F(NodeTest, ComponentsMayChangeTheirContainerFromTheirOwnEnterAndExit)
{
    using When = HookComponent::When;
    // With two or three components the first one to fire changes the container, so only one
    // callback runs in each case.
    const ComponentWalkCase cases[] = {
        {"removes itself on enter", When::Enter, Deed::RemoveItself, 1, 1, 0},
        {"removes itself on exit", When::Exit, Deed::RemoveItself, 1, 1, 0},
        // Whichever comes first removes the other before it is reached.
        {"two remove each other on enter", When::Enter, Deed::RemoveTheOthers, 2, 1, 1},
        {"two remove each other on exit", When::Exit, Deed::RemoveTheOthers, 2, 1, 1},
        {"removes all on enter", When::Enter, Deed::RemoveAll, 3, 1, 0},
        {"removes all on exit", When::Exit, Deed::RemoveAll, 3, 1, 0},
        // The one added waits for the next walk.
        {"adds one on enter", When::Enter, Deed::AddOne, 1, 1, 2},
        {"adds one on exit", When::Exit, Deed::AddOne, 1, 1, 2},
    };
    Scene* scene = Scene::create();
    runScene(scene);
    for (const ComponentWalkCase& c : cases) {
        SCOPED_TRACE(c.what);
        Node* node = Node::create();
        scene->addChild(node);
        int calls = 0;
        std::vector<HookComponent*> components;
        for (int i = 0; i < c.components; ++i) {
            components.push_back(HookComponent::create(std::to_string(i), &calls));
            node->addComponent(components.back());
        }
        int addedCalls = 0;
        HookComponent* added = HookComponent::create("added", &addedCalls);
        added->retain();
        frame();  // the container holds the components' last references
        for (HookComponent* component : components) {
            // Hooks are installed after the frame; they capture the case and the component list by
            // reference.
            component->hook = [&c, node, &components, added](HookComponent* self) {
                switch (c.deed) {
                case Deed::RemoveItself:
                    node->removeComponent(self);
                    break;
                case Deed::RemoveTheOthers:
                    for (HookComponent* other : components) {
                        if (other != self) {
                            node->removeComponent(other);
                        }
                    }
                    break;
                case Deed::AddOne:
                    node->addComponent(added);
                    break;
                case Deed::RemoveAll:
                    node->removeAllComponents();
                    break;
                }
            };
        }
        added->when = c.when;  // would count if the walk reached it
        // An empty hook so run() proceeds and counts if the walk ever reaches the added component.
        added->hook = [](HookComponent*) {};

        // Retained so the node survives leaving the scene.
        node->retain();
        // For enter cases the node is taken out before the hooks are armed and then added back, so
        // only the re-entry fires them; for exit cases the removal fires them.
        if (c.when == When::Enter) {
            node->removeFromParent();
        }
        for (HookComponent* component : components) {
            component->when = c.when;
        }
        if (c.when == When::Enter) {
            scene->addChild(node);
        } else {
            node->removeFromParent();
        }
        EXPECT_EQ(calls, c.expectedCalls);
        EXPECT_EQ(addedCalls, 0);
        size_t left = node->getComponent("added") != nullptr ? 1 : 0;
        for (int i = 0; i < c.components; ++i) {
            left += node->getComponent(std::to_string(i)) != nullptr ? 1 : 0;
        }
        EXPECT_EQ(left, c.expectedLeft);
        // Releases every held component and the node, and the frame drains the pool before the
        // next case.
        node->removeAllComponents();
        node->release();
        added->release();
        frame();
    }
}

TEST_F(NodeTest, AComponentAddedWhileComponentsGoIsKeptAndUpdated)
{
    Scene* scene = Scene::create();
    Node* node = Node::create();
    scene->addChild(node);
    runScene(scene);
    int calls = 0;
    HookComponent* leaving = HookComponent::create("leaving", &calls);
    CountingComponent* late = CountingComponent::create("late");
    late->retain();
    leaving->when = HookComponent::When::Remove;
    // Removing all components fires leaving's removal hook, which adds late mid-walk; late is kept
    // and its update is scheduled.
    leaving->hook = [node, late](HookComponent*) { node->addComponent(late); };
    node->addComponent(leaving);

    node->removeAllComponents();
    EXPECT_EQ(node->getComponent("late"), late);
    frame();
    EXPECT_GT(late->updates, 0) << "the per-frame update stays while a component is held";

    // The same when the owner goes: the late one is let go with it.
    node->removeComponent(late);
    leaving = HookComponent::create("leaving", &calls);
    leaving->when = HookComponent::When::Remove;
    leaving->hook = [node, late](HookComponent*) { node->addComponent(late); };
    node->addComponent(leaving);
    node->removeFromParent();  // the scene held the node's last reference
    // late leaves with its owner, and only the test's own reference remains.
    EXPECT_EQ(late->getOwner(), nullptr);
    EXPECT_EQ(late->getReferenceCount(), 1u);
    late->release();
}

TEST_F(NodeTest, RemovingComponentsKeepsTheNodesOwnUpdate)
{
    Scene* scene = Scene::create();
    TracingNode* node = TracingNode::create("n", &trace);
    scene->addChild(node);
    runScene(scene);
    node->scheduleUpdate();
    node->removeAllComponents();  // none: nothing happens
    node->addComponent(CountingComponent::create("c"));
    // Clearing components leaves the node's own update, scheduled above, in place.
    node->removeAllComponents();
    const int updates = node->updates;
    frame();
    EXPECT_GT(node->updates, updates);
}

}  // namespace
