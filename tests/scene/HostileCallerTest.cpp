/*
 * Calls scene-graph operations whose hooks run caller code that removes, re-adds or re-parents
 * nodes while the operation is still going. The hooks include enter, finished entry, leaving,
 * exit, cleanup, draw, opacity and colour updates, destructors, component removal, menu selection
 * and world steps. After each call the test checks that the tree, running flags and counters are
 * left consistent. Test subclasses hold one-shot acts, each cleared before it runs, and count
 * their enters, exits, draws, steps and removals. Each row of kHostileRows builds a running scene
 * through HostileCallerTest::runningScene and arms its acts. It then drains the autorelease pool
 * so the tree alone holds the nodes, makes the engine call, and checks parentage, running state
 * and the balance of enters and exits. Each row becomes its own parameterised test, named from its
 * text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "engine/foundation/ActionInstant.h"
#include "engine/foundation/ActionInterval.h"
#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/DeferredRelease.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/EventTouch.h"
#include "engine/foundation/PoolManager.h"
#include "engine/foundation/Touch.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerMultiplex.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Node.h"
#include "engine/scene/ProtectedNode.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneHooks.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "tests/support/DirectorFixture.h"
#include "tests/support/RowNames.h"

using namespace engine;

namespace {

// Hooks an ActingNode can arm. BeforeEnter runs inside onEnter ahead of Node::onEnter; every other
// hook runs after its override's base call, where the override makes one.
enum class Hook { BeforeEnter, Enter, Entered, Leaving, Exit, Cleanup, Draw, Opacity, Colour };

// A node that counts its enters and exits and, the first time a chosen hook runs, does what a
// caller there may do.
class ActingNode : public Node {
public:
    static ActingNode* create()
    {
        auto* node = new ActingNode();
        node->init();
        node->autorelease();
        return node;
    }

    // Arming a hook replaces any act already set for it, and each act runs at most once.
    void actAt(Hook hook, std::function<void()> act) { acts_[hook] = std::move(act); }

    // enters is counted before anything else. If a BeforeEnter act re-adds the node and so enters
    // it again, both calls are counted.
    void onEnter() override
    {
        ++enters;
        // A caller's override that acts before the engine's part.
        run(Hook::BeforeEnter);
        Node::onEnter();
        run(Hook::Enter);
    }
    void onEnterTransitionDidFinish() override
    {
        Node::onEnterTransitionDidFinish();
        run(Hook::Entered);
    }
    void onExitTransitionDidStart() override
    {
        Node::onExitTransitionDidStart();
        run(Hook::Leaving);
    }
    void onExit() override
    {
        // exits is counted before Node::onExit, as enters is before Node::onEnter, so rows can
        // compare the two.
        ++exits;
        Node::onExit();
        run(Hook::Exit);
    }
    void cleanup() override
    {
        Node::cleanup();
        run(Hook::Cleanup);
    }
    // Node::draw is not called: the override only counts the draw and runs the Draw act.
    void draw(Renderer*, const Mat4&, uint32_t) override
    {
        ++draws;
        run(Hook::Draw);
    }
    void updateDisplayedOpacity(uint8_t parentOpacity) override
    {
        ++opacityUpdates;
        Node::updateDisplayedOpacity(parentOpacity);
        run(Hook::Opacity);
    }
    void updateDisplayedColor(const Color3B& parentColor) override
    {
        ++colourUpdates;
        Node::updateDisplayedColor(parentColor);
        run(Hook::Colour);
    }

    int enters = 0;
    int opacityUpdates = 0;
    int colourUpdates = 0;
    int exits = 0;
    int draws = 0;

private:
    // The act is moved out of the map and erased before it is called. An act that arms the same
    // hook again, as the double-emptying row does, therefore stores a new entry that survives. An
    // act that sets off its own hook again finds nothing left to run.
    void run(Hook hook)
    {
        const auto found = acts_.find(hook);
        if (found == acts_.end()) {
            return;
        }
        const std::function<void()> act = std::move(found->second);
        acts_.erase(found);
        act();
    }

    std::map<Hook, std::function<void()>> acts_;
};

// The base fixture for every row. It starts scenes on the director, sends one finger's touches
// through the dispatcher, and drains the autorelease pool on request.
class HostileCallerTest : public testsupport::DirectorFixture {
public:
    using testsupport::DirectorFixture::director;
    using testsupport::DirectorFixture::frame;

    // A running scene to play in, drawn once.
    Scene* runningScene()
    {
        Scene* scene = Scene::create();
        // A fresh scene's child count, its default camera alone, is taken before the scene runs,
        // so added() reports only what a row put there. A check that added() is 0 means every node
        // the row added has left the scene.
        ownChildren = scene->getChildrenCount();  // its default camera
        runScene(scene);
        return scene;
    }
    // The children a row added to the scene.
    std::ptrdiff_t added(Scene* scene) const { return scene->getChildrenCount() - ownChildren; }

    // One finger through the event dispatcher, as the window sends it: x and y in the view.
    // The same touch object from press to lift, as the dispatcher knows a finger by it.
    void touch(EventTouch::EventCode code, float x, float y = 240.0f)
    {
        if (finger == nullptr) {
            // The finger is made with new and never autoreleased: the fixture holds it across
            // events and releases it in TearDown.
            finger = new Touch();
        }
        // Touch id 0 is the one finger. y defaults to 240, the height at which both TwoItemMenu
        // items sit.
        finger->setTouchInfo(0, x, y);
        EventTouch event;
        event.setEventCode(code);
        event.setTouches({finger});
        director->getEventDispatcher()->dispatchEvent(&event);
    }
    void TearDown() override
    {
        DirectorFixture::TearDown();
        if (finger != nullptr) {
            finger->release();
        }
    }

    // Empties the autorelease pool, as the end of a frame does: from here on the tree alone
    // keeps the row's nodes.
    void dropLooseReferences() { PoolManager::getInstance()->getCurrentPool()->clear(); }

    // A texture with no pixels, enough for sprites to share with a batch node.
    static Texture2D* blankTexture()
    {
        // Made with new and autoreleased like the engine's objects, so a row that drains the pool
        // leaves it to whatever batch node or sprite retained it.
        auto* texture = new Texture2D();
        texture->autorelease();
        return texture;
    }

    std::ptrdiff_t ownChildren = 0;
    Touch* finger = nullptr;
};

// Copies the layers, in order, into the engine Vector that LayerMultiplex::createWithArray takes.
Vector<Layer*> layerList(std::initializer_list<Layer*> layers)
{
    Vector<Layer*> list;
    for (Layer* layer : layers) {
        list.pushBack(layer);
    }
    return list;
}

// A menu item that, the first time it is selected or unselected, does what a caller there may
// do. Its images are 100 x 40 points.
class ActingItem : public MenuItemSprite {
public:
    // Both images are plain Nodes, 100 x 40 points, and the disabled image and the callback are
    // left null. The item's touch area is therefore the 100 x 40 box at its position.
    static ActingItem* create(const Vec2& position)
    {
        auto* item = new ActingItem();
        Node* normal = Node::create();
        normal->setContentSize(Size(100, 40));
        Node* pressed = Node::create();
        pressed->setContentSize(Size(100, 40));
        item->initWithNormalSprite(normal, pressed, nullptr, nullptr);
        item->setPosition(position);
        item->autorelease();
        return item;
    }

    void onSelected(std::function<void()> act) { selectAct_ = std::move(act); }
    void onUnselected(std::function<void()> act) { unselectAct_ = std::move(act); }

    // The base selection runs first, so the act sees the item already selected by the menu.
    void selected() override
    {
        MenuItemSprite::selected();
        runOnce(selectAct_);
    }
    void unselected() override
    {
        MenuItemSprite::unselected();
        runOnce(unselectAct_);
    }

private:
    // The slot is cleared before the act runs, so an act that selects or unselects the item again
    // does not run a second time.
    static void runOnce(std::function<void()>& slot)
    {
        if (slot) {
            const std::function<void()> act = std::move(slot);
            slot = nullptr;
            act();
        }
    }

    std::function<void()> selectAct_;
    std::function<void()> unselectAct_;
};

// A menu of two acting items in the running scene, drawn once so that it takes touches, held
// by the scene alone once the row drops its loose references. The menu's origin is the view's
// centre (160, 240): item a spans view x 50..150, item b x 170..270, both at the height of y 240.
struct TwoItemMenu {
    // With the menu at the view's centre, a touch at view x 100 lands on a and one at x 200 on b.
    // x 160 falls in the gap between them.
    TwoItemMenu(HostileCallerTest& t, Scene* scene)
    {
        a = ActingItem::create(Vec2(-60, 0));
        b = ActingItem::create(Vec2(60, 0));
        menu = Menu::create(a, b, nullptr);
        scene->addChild(menu);
        t.frame();
    }
    Menu* menu;
    ActingItem* a;
    ActingItem* b;
};

// Optional worlds that count their steps and drawings in themselves, as a real world keeps its
// state, and may do what a caller may do when stepped or drawn.
class CountingWorld : public Physics3DWorld {
public:
    // Autoreleased at create, so once a row drains the pool only the scene's setPhysics3DWorld
    // keeps the world alive.
    static CountingWorld* create()
    {
        auto* world = new CountingWorld();
        world->autorelease();
        return world;
    }
    // The act runs before steps is incremented, so the world's own memory is written after the act
    // may have taken it out of the scene. Under ASan this shows whether the scene kept the world
    // alive through its own step.
    void stepSimulate(float) override
    {
        if (onStep) {
            callOnce(onStep);
        }
        ++steps;
    }
    // Debug drawing is always on, so every frame's draw pass reaches debugDraw and any armed
    // onDraw.
    bool isDebugDrawEnabled() const override { return true; }
    void debugDraw(Renderer*) override
    {
        if (onDraw) {
            callOnce(onDraw);
        }
        ++drawings;
    }

    std::function<void()> onStep;
    std::function<void()> onDraw;
    int steps = 0;
    int drawings = 0;

private:
    // Clears the slot before calling. It does not test the slot itself; both callers check it
    // first.
    static void callOnce(std::function<void()>& slot)
    {
        const std::function<void()> act = std::move(slot);
        slot = nullptr;
        act();
    }
};

class CountingNavMesh : public NavMesh {
public:
    static CountingNavMesh* create()
    {
        auto* mesh = new CountingNavMesh();
        mesh->autorelease();
        return mesh;
    }
    // updates is counted after the act. The stepped row uses this to tell which mesh each frame
    // stepped once the act has swapped meshes.
    void update(float) override
    {
        if (onUpdate) {
            const std::function<void()> act = std::move(onUpdate);
            onUpdate = nullptr;
            act();
        }
        ++updates;
    }
    void debugDraw(Renderer*) override { ++drawings; }

    std::function<void()> onUpdate;
    int updates = 0;
    int drawings = 0;
};

// A node whose destructor does what a caller may do as it goes: it adds a child to itself.
class AddsAChildAsItGoes : public Node {
public:
    // deletions points at the row's counter, and the destructor adds one to it. The rows read the
    // counter to see that every such node was destroyed once.
    static AddsAChildAsItGoes* create(int* deletions)
    {
        auto* node = new AddsAChildAsItGoes();
        node->init();
        node->deletions_ = deletions;
        node->autorelease();
        return node;
    }

protected:
    // addChild runs on a node whose destruction has begun, and the counter rises only after that
    // call returns.
    ~AddsAChildAsItGoes() override
    {
        addChild(Node::create());
        ++*deletions_;
    }

private:
    int* deletions_ = nullptr;
};

// A sprite whose destructor does what a caller may do as it goes: it adds a child to itself.
class SpriteAddsAChildAsItGoes : public Sprite {
public:
    // initWithTexture puts the sprite on the texture that the batch node draws, so the sprite can
    // be the batch node's child.
    static SpriteAddsAChildAsItGoes* create(Texture2D* texture, int* deletions)
    {
        auto* sprite = new SpriteAddsAChildAsItGoes();
        sprite->initWithTexture(texture);
        sprite->deletions_ = deletions;
        sprite->autorelease();
        return sprite;
    }

protected:
    ~SpriteAddsAChildAsItGoes() override
    {
        addChild(Node::create());
        ++*deletions_;
    }

private:
    int* deletions_ = nullptr;
};

// A component whose removal, once armed, runs an act once, then reads its own state.
class ActingComponent : public Component {
public:
    // The name is the key that removeComponent(name) and getComponent look the component up by.
    static ActingComponent* create(const std::string& name)
    {
        auto* component = new ActingComponent();
        component->setName(name);
        component->autorelease();
        return component;
    }
    // The base removal runs first. The act receives this so it can add the component back, and
    // removals is counted after the act, touching the component once its owner may have gone.
    void onRemove() override
    {
        Component::onRemove();
        if (onRemoveAct) {
            const std::function<void(ActingComponent*)> act = std::move(onRemoveAct);
            onRemoveAct = nullptr;
            act(this);
        }
        ++removals;
    }
    std::function<void(ActingComponent*)> onRemoveAct;
    int removals = 0;
};

// A menu item whose exit, once armed, runs an act once.
class LeavingItem : public MenuItem {
public:
    // A MenuItem with no callback and a 100 x 40 size. Only its exit is overridden.
    static LeavingItem* create()
    {
        auto* item = new LeavingItem();
        item->initWithCallback(nullptr);
        item->setContentSize(Size(100, 40));
        item->autorelease();
        return item;
    }
    // MenuItem's exit runs before the act, so a switch made from inside the act happens after this
    // item has finished leaving.
    void onExit() override
    {
        MenuItem::onExit();
        if (onLeave) {
            const std::function<void()> act = std::move(onLeave);
            onLeave = nullptr;
            act();
        }
    }
    std::function<void()> onLeave;
};

// name becomes the test's name through rowName. run receives the fixture.
struct HostileRow {
    const char* name;
    std::function<void(HostileCallerTest& t)> run;
};

// Every row: an engine call that calls out to a hook, a hook that does what a caller may do
// there, and what must hold afterwards. Run under ASan, a row whose engine code read a node
// the hook let go of fails there.
const HostileRow kHostileRows[] = {
    // The fuzzer's script: arm the destructor of the running scene, before the base call, to
    // make a node into it; then end the director.
    {"destructor: the node adds a child to itself as it goes",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         int deletions = 0;
         scene->addChild(AddsAChildAsItGoes::create(&deletions));
         // After the drain the scene's child list is the node's only holder, so removeAllChildren
         // destroys it then.
         t.dropLooseReferences();
         scene->removeAllChildren();
         EXPECT_EQ(deletions, 1);
         {
             const OutermostCall frame;  // the same inside an engine call, deleted as it returns
             scene->addChild(AddsAChildAsItGoes::create(&deletions));
             t.dropLooseReferences();
             scene->removeAllChildren();
         }
         // Checked after the OutermostCall scope has closed: one more destruction, two in all.
         EXPECT_EQ(deletions, 2);
     }},
    // The fuzzer's script: make a batch node full of sprites, arm one sprite's destructor,
    // before the base call, to make a node into it; then the world goes. The batch node's own
    // destructor runs before its children are let go of, so the sprite reached it freed.
    {"destructor: a batched sprite adds a child to itself after its batch node went",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         int deletions = 0;
         // Three sprites in the batch, each with one child sprite, make six descendants. All six
         // add a child in their destructors, so deletions must reach 6.
         SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(t.blankTexture());
         ASSERT_NE(batch, nullptr);
         for (int i = 0; i < 3; ++i) {
             auto* sprite = SpriteAddsAChildAsItGoes::create(batch->getTexture(), &deletions);
             batch->addChild(sprite);
             sprite->addChild(SpriteAddsAChildAsItGoes::create(batch->getTexture(), &deletions));
         }
         ASSERT_EQ(batch->getDescendants().size(), 6U);
         scene->addChild(batch);
         t.dropLooseReferences();
         scene->removeAllChildren();
         EXPECT_EQ(deletions, 6);
     }},
    // A caller keeps a batched sprite, and one lent a slot as a label lends its reused letter,
    // past the batch node: both draw on their own afterwards.
    {"a sprite kept past its batch node draws on its own",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(t.blankTexture());
         ASSERT_NE(batch, nullptr);
         batch->retain();
         Sprite* kept = Sprite::createWithTexture(batch->getTexture());
         Sprite* lent = Sprite::createWithTexture(batch->getTexture());
         kept->retain();
         lent->retain();
         batch->addChild(kept);
         // kept joins the batch as a child. lent gets only a quad slot through insertSpriteQuad,
         // yet both report the batch as theirs.
         batch->insertSpriteQuad(lent, 0);
         ASSERT_EQ(kept->getBatchNode(), batch);
         ASSERT_EQ(lent->getBatchNode(), batch);
         scene->addChild(batch);
         // Releasing the row's retain leaves the scene as the batch's only holder.
         // removeAllChildren followed by the drain therefore destroys it, while the row's retains
         // keep both sprites.
         batch->release();
         scene->removeAllChildren();
         t.dropLooseReferences();
         for (Sprite* sprite : {kept, lent}) {
             // Once the batch node is gone, each sprite reports no batch node and no atlas. Adding
             // a child, moving, describing and drawing must then work from its own texture.
             EXPECT_EQ(sprite->getBatchNode(), nullptr);
             EXPECT_EQ(sprite->getTextureAtlas(), nullptr);
             sprite->addChild(Sprite::createWithTexture(sprite->getTexture()));
             sprite->setPosition(Vec2(10.0f, 10.0f));
             sprite->getDescription();
             scene->addChild(sprite);
         }
         t.frame();
         kept->release();
         lent->release();
     }},
    // A caller gives a node itself, or a root above it, as a child: the running scene, or a
    // node it took out of the tree. Each would make the tree a loop.
    {"addChild: a node is given itself or a root above it",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         Node* child = Node::create();
         scene->addChild(child);
         ProtectedNode* root = ProtectedNode::create();
         root->retain();
         Node* below = Node::create();
         root->addProtectedChild(below);
         // Each of these calls would close a loop: the child under itself, the running scene under
         // its own child, the root under its descendant, below under itself, and root as its own
         // protected child. The checks below show that each one left the tree unchanged.
         child->addChild(child);
         child->addChild(scene);
         below->addChild(root);
         below->addChild(below);
         root->addProtectedChild(root);
         EXPECT_EQ(child->getChildrenCount(), 0);
         EXPECT_EQ(below->getChildrenCount(), 0);
         // root's one protected child is still below alone.
         EXPECT_EQ(root->getProtectedChildren().size(), 1U);
         EXPECT_EQ(scene->getParent(), nullptr);
         EXPECT_EQ(root->getParent(), nullptr);
         root->setCascadeColorEnabled(true);
         root->setColor(Color3B::RED);  // a walk down that would not end on a loop
         t.frame();
         root->release();
     }},
    {"addChild: the child's enter removes the child",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         ActingNode* child = ActingNode::create();
         // The row's retain keeps the child alive after its Enter act takes it out of the scene,
         // in the middle of addChild.
         child->retain();
         child->actAt(Hook::Enter, [child] { child->removeFromParent(); });
         t.dropLooseReferences();
         scene->addChild(child);
         // The removal made inside Enter holds: addChild returns with the child out of the scene.
         EXPECT_EQ(child->getParent(), nullptr);
         EXPECT_EQ(t.added(scene), 0);
         child->release();
     }},
    {"addChild: the child's enter removes the parent, held only by the scene",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         Node* parent = Node::create();
         scene->addChild(parent);
         ActingNode* child = ActingNode::create();
         // The parent, held only by the scene, is removed from inside addChild on that same
         // parent.
         child->actAt(Hook::Enter, [parent] { parent->removeFromParent(); });
         child->retain();  // the caller's, while it adds the child
         t.dropLooseReferences();
         parent->addChild(child);
         child->release();
         EXPECT_EQ(t.added(scene), 0);
     }},
    {"addChild: the child's finished entry removes the child",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         ActingNode* child = ActingNode::create();
         // Entered is onEnterTransitionDidFinish, which follows onEnter within the same addChild,
         // so the child leaves after it has fully entered.
         child->actAt(Hook::Entered, [child] { child->removeFromParent(); });
         child->retain();  // the caller's, while it adds the child
         t.dropLooseReferences();
         scene->addChild(child);
         child->release();
         EXPECT_EQ(t.added(scene), 0);
     }},
    {"removeChild: the child's exit removes the parent, held only by the scene",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         Node* parent = Node::create();
         scene->addChild(parent);
         ActingNode* child = ActingNode::create();
         parent->addChild(child);
         child->actAt(Hook::Exit, [parent] { parent->removeFromParent(); });
         t.dropLooseReferences();
         // The child's exit runs inside removeChild on the parent, and its act removes that
         // parent, which only the scene held.
         parent->removeChild(child, true);
         EXPECT_EQ(t.added(scene), 0);
     }},
    {"removeChild: the child's exit removes the child again",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         ActingNode* child = ActingNode::create();
         child->retain();
         scene->addChild(child);
         // An act that removes the leaving child again must not make it exit twice: exits stays 1.
         child->actAt(Hook::Exit, [child] { child->removeFromParent(); });
         t.dropLooseReferences();
         scene->removeChild(child, true);
         EXPECT_EQ(child->getParent(), nullptr);
         EXPECT_EQ(child->exits, 1);
         child->release();
     }},
    // The fuzzer's script: a grandchild leaving empties the scene, twice over.
    {"removeChild: the child's leaving empties the grandparent, whose leaving empties it again",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         ActingNode* parent = ActingNode::create();
         parent->retain();
         scene->addChild(parent);
         ActingNode* child = ActingNode::create();
         child->retain();
         parent->addChild(child);
         // The first Leaving act arms a second one before emptying the scene, so the child's next
         // leaving empties the scene once more. Because run erases an act before calling it, the
         // new arm is kept.
         child->actAt(Hook::Leaving, [scene, child] {
             child->actAt(Hook::Leaving, [scene] { scene->removeAllChildren(); });
             scene->removeAllChildren();
         });
         t.dropLooseReferences();
         parent->removeChild(child, true);
         EXPECT_EQ(child->getParent(), nullptr);
         EXPECT_EQ(parent->getParent(), nullptr);
         // Equal counts mean each node got exactly one exit per enter through the nested removals.
         EXPECT_EQ(parent->exits, parent->enters);
         EXPECT_EQ(child->exits, child->enters);
         EXPECT_FALSE(child->isRunning());
         parent->release();
         child->release();
     }},
    // A sibling taken out during its parent's exit walk, before the walk reached it, is still
    // running; wherever a hook puts it, it must hear of its exit before any second enter.
    {"a parent leaving: a child's exit moves the sibling after it into the running scene",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         Node* parent = Node::create();
         scene->addChild(parent);
         ActingNode* first = ActingNode::create();
         ActingNode* second = ActingNode::create();
         second->retain();
         parent->addChild(first, 0);
         parent->addChild(second, 1);
         // first (z 0) exits before second (z 1). The act therefore moves second while the
         // parent's exit walk has not yet reached it, and second is still running when it is added
         // to the scene.
         first->actAt(Hook::Exit, [scene, second] {
             second->removeFromParent();
             scene->addChild(second);
         });
         t.dropLooseReferences();
         scene->removeChild(parent, true);
         EXPECT_EQ(second->getParent(), scene);
         EXPECT_TRUE(second->isRunning());
         // For example, two enters and one exit: second got its exit and a fresh enter on the
         // scene, so no exit was skipped.
         EXPECT_EQ(second->enters, second->exits + 1);
         scene->removeChild(second, true);
         EXPECT_EQ(second->exits, second->enters);
         second->release();
     }},
    {"a parent leaving: a child's exit moves the sibling after it under a node out of the tree",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         Node* parent = Node::create();
         scene->addChild(parent);
         Node* outside = Node::create();
         outside->retain();
         ActingNode* first = ActingNode::create();
         ActingNode* second = ActingNode::create();
         parent->addChild(first, 0);
         parent->addChild(second, 1);
         first->actAt(Hook::Exit, [outside, second] {
             second->removeFromParent();
             // outside is not running, so second must end up stopped with its counts equal.
             outside->addChild(second);
         });
         t.dropLooseReferences();
         scene->removeChild(parent, true);
         EXPECT_EQ(second->getParent(), outside);
         EXPECT_FALSE(second->isRunning());
         EXPECT_EQ(second->exits, second->enters);
         outside->release();
     }},
    // The caller's enter acts before the engine's part: the node is not running yet.
    {"a child entering moves itself, before its enter runs, into the running scene",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         Node* parent = Node::create();
         scene->addChild(parent);
         ActingNode* child = ActingNode::create();
         child->retain();
         // The act runs before Node::onEnter, so the node is moved while not yet running. The
         // re-add enters it on the scene, and then the outer onEnter goes on.
         child->actAt(Hook::BeforeEnter, [scene, child] {
             child->removeFromParent();
             scene->addChild(child);
         });
         parent->addChild(child);
         EXPECT_EQ(child->getParent(), scene);
         EXPECT_TRUE(child->isRunning());
         // The nested enter is allowed for: for example two enters and one exit.
         EXPECT_EQ(child->enters, child->exits + 1);
         scene->removeChild(child, true);
         EXPECT_FALSE(child->isRunning());
         EXPECT_EQ(child->exits, child->enters);
         child->release();
     }},
    {"a child entering moves itself, before its enter runs, out of the tree",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         Node* parent = Node::create();
         scene->addChild(parent);
         ActingNode* child = ActingNode::create();
         child->retain();
         // With no re-add, the node ends up out of the tree and stopped, with its counts equal,
         // although its onEnter had begun.
         child->actAt(Hook::BeforeEnter, [child] { child->removeFromParent(); });
         parent->addChild(child);
         EXPECT_EQ(child->getParent(), nullptr);
         EXPECT_FALSE(child->isRunning());
         EXPECT_EQ(child->exits, child->enters);
         child->release();
     }},
    {"a parent entering: a child's enter adds a sibling",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         Node* parent = Node::create();
         ActingNode* first = ActingNode::create();
         parent->addChild(first);
         ActingNode* added = ActingNode::create();
         added->retain();
         // first's enter runs while the parent enters the scene. The sibling it adds then must be
         // entered exactly once.
         first->actAt(Hook::Enter, [parent, added] { parent->addChild(added); });
         parent->retain();  // the caller's, while it adds the parent
         t.dropLooseReferences();
         scene->addChild(parent);
         parent->release();
         EXPECT_TRUE(added->isRunning());
         EXPECT_EQ(added->enters, 1);
         scene->removeChild(parent, true);
         EXPECT_EQ(added->exits, added->enters);
         added->release();
     }},
    {"a parent entering: a child's enter removes the sibling before it",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         Node* parent = Node::create();
         ActingNode* first = ActingNode::create();
         first->retain();
         ActingNode* second = ActingNode::create();
         parent->addChild(first);
         parent->addChild(second);
         // second's enter removes first, which has already entered, so first must end up stopped
         // with an exit for its enter.
         second->actAt(Hook::Enter, [first] { first->removeFromParent(); });
         parent->retain();  // the caller's, while it adds the parent
         t.dropLooseReferences();
         scene->addChild(parent);
         parent->release();
         EXPECT_EQ(first->getParent(), nullptr);
         EXPECT_FALSE(first->isRunning());
         EXPECT_EQ(first->exits, first->enters);
         first->release();
     }},
    {"protected node leaving: a child's exit adds a protected child",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         ProtectedNode* holder = ProtectedNode::create();
         scene->addChild(holder);
         ActingNode* child = ActingNode::create();
         holder->addChild(child);
         ActingNode* added = ActingNode::create();
         added->retain();
         // A protected child added while its holder leaves the scene must not be left running.
         child->actAt(Hook::Exit, [holder, added] { holder->addProtectedChild(added); });
         t.dropLooseReferences();
         scene->removeChild(holder, true);
         EXPECT_FALSE(added->isRunning());
         EXPECT_EQ(added->exits, added->enters);
         added->release();
     }},
    {"removeAllChildren: a child's exit removes the parent, held only by the scene",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         Node* parent = Node::create();
         scene->addChild(parent);
         ActingNode* first = ActingNode::create();
         parent->addChild(first);
         parent->addChild(ActingNode::create());
         // The parent is removed from inside its own removeAllChildren, and it was held only by
         // the scene.
         first->actAt(Hook::Exit, [parent] { parent->removeFromParent(); });
         t.dropLooseReferences();
         parent->removeAllChildren();
         EXPECT_EQ(t.added(scene), 0);
     }},
    {"a scene entering: a child's enter removes the sibling after it",
     [](HostileCallerTest& t) {
         t.runningScene();
         Scene* next = Scene::create();
         // next is not running yet. The frame after replaceScene enters it, and first's enter
         // removes second before second's turn, so second's counts must still match.
         ActingNode* first = ActingNode::create();
         ActingNode* second = ActingNode::create();
         second->retain();
         next->addChild(first);
         next->addChild(second);
         first->actAt(Hook::Enter, [second] { second->removeFromParent(); });
         t.director->replaceScene(next);
         t.dropLooseReferences();
         t.frame();
         EXPECT_EQ(second->getParent(), nullptr);
         EXPECT_FALSE(second->isRunning());
         EXPECT_EQ(second->enters, second->exits);
         second->release();
     }},
    {"a scene leaving: a child's exit removes the sibling after it",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         ActingNode* first = ActingNode::create();
         ActingNode* second = ActingNode::create();
         second->retain();
         scene->addChild(first);
         scene->addChild(second);
         first->actAt(Hook::Exit, [second] { second->removeFromParent(); });
         // The running scene's exit walk comes with the frame that switches to the new scene,
         // which is why each of these rows calls t.frame() after replaceScene.
         t.director->replaceScene(Scene::create());
         t.dropLooseReferences();
         t.frame();
         EXPECT_FALSE(second->isRunning());
         // second left during the walk, yet it got exactly one exit.
         EXPECT_EQ(second->exits, 1);
         second->release();
     }},
    {"a scene leaving: a child's leaving removes the parent from the scene",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         Node* parent = Node::create();
         scene->addChild(parent);
         ActingNode* child = ActingNode::create();
         child->retain();
         parent->addChild(child);
         child->actAt(Hook::Leaving, [parent] { parent->removeFromParent(); });
         t.director->replaceScene(Scene::create());
         t.dropLooseReferences();
         t.frame();
         EXPECT_FALSE(child->isRunning());
         EXPECT_EQ(child->exits, 1);
         child->release();
     }},
    {"cleanup: a child's cleanup removes its sibling and the parent",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         Node* parent = Node::create();
         scene->addChild(parent);
         ActingNode* first = ActingNode::create();
         ActingNode* second = ActingNode::create();
         parent->addChild(first);
         parent->addChild(second);
         // cleanup is called directly on the parent, outside any frame, and first's act removes
         // second and the parent.
         first->actAt(Hook::Cleanup, [parent, second] {
             second->removeFromParent();
             parent->removeFromParent();
         });
         t.dropLooseReferences();
         parent->cleanup();
         EXPECT_EQ(t.added(scene), 0);
     }},
    {"drawing: a node's draw removes the node",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         ActingNode* node = ActingNode::create();
         scene->addChild(node);
         scene->addChild(Node::create());
         // The node removes itself during the frame's draw. The plain child remains, so one added
         // child is left.
         node->actAt(Hook::Draw, [node] { node->removeFromParent(); });
         t.dropLooseReferences();
         t.frame();
         EXPECT_EQ(t.added(scene), 1);
     }},
    {"drawing: a child's draw removes its parent",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         Node* parent = Node::create();
         scene->addChild(parent);
         ActingNode* child = ActingNode::create();
         parent->addChild(child);
         parent->addChild(Node::create());
         // Removing the parent during its child's draw takes both of the parent's children out
         // with it, leaving no added child.
         child->actAt(Hook::Draw, [parent] { parent->removeFromParent(); });
         t.dropLooseReferences();
         t.frame();
         EXPECT_EQ(t.added(scene), 0);
     }},
    {"protected child added: its enter removes the protected node",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         ProtectedNode* holder = ProtectedNode::create();
         scene->addChild(holder);
         ActingNode* child = ActingNode::create();
         child->actAt(Hook::Enter, [holder] { holder->removeFromParent(); });
         child->retain();  // the caller's, while it adds the child
         t.dropLooseReferences();
         holder->addProtectedChild(child);
         child->release();
         EXPECT_EQ(t.added(scene), 0);
     }},
    {"protected child removed: its exit removes the protected node",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         ProtectedNode* holder = ProtectedNode::create();
         scene->addChild(holder);
         ActingNode* child = ActingNode::create();
         holder->addProtectedChild(child);
         child->actAt(Hook::Exit, [holder] { holder->removeFromParent(); });
         t.dropLooseReferences();
         holder->removeProtectedChild(child, true);
         EXPECT_EQ(t.added(scene), 0);
     }},
    {"protected node leaving: its node's exit callback removes it",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         ProtectedNode* holder = ProtectedNode::create();
         scene->addChild(holder);
         ActingNode* child = ActingNode::create();
         child->retain();
         holder->addProtectedChild(child);
         // The callback is set on the holder itself and runs when the holder exits as the scene is
         // replaced.
         holder->onExitCallback = [holder] { holder->removeFromParent(); };
         t.director->replaceScene(Scene::create());
         t.dropLooseReferences();
         t.frame();
         EXPECT_FALSE(child->isRunning());
         child->release();
     }},
    {"protected node drawn: a protected child's draw removes the protected node",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         ProtectedNode* holder = ProtectedNode::create();
         scene->addChild(holder);
         ActingNode* child = ActingNode::create();
         holder->addProtectedChild(child);
         holder->addProtectedChild(Node::create());
         child->actAt(Hook::Draw, [holder] { holder->removeFromParent(); });
         t.dropLooseReferences();
         t.frame();
         EXPECT_EQ(t.added(scene), 0);
     }},
    {"layer multiplex: the leaving layer's exit switches again",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         Layer* layers[] = {Layer::create(), Layer::create(), Layer::create()};
         LayerMultiplex* multiplex =
             LayerMultiplex::createWithArray(layerList({layers[0], layers[1], layers[2]}));
         scene->addChild(multiplex);
         // switchTo(1) makes layer 0 exit, and its callback switches to 2. The later switch wins:
         // only layer 2 is left, running, and layer 1 is not running.
         layers[0]->onExitCallback = [multiplex] { multiplex->switchTo(2); };
         t.dropLooseReferences();
         multiplex->switchTo(1);
         ASSERT_EQ(multiplex->getChildrenCount(), 1);
         EXPECT_EQ(multiplex->getChildren().at(0), layers[2]);
         EXPECT_TRUE(layers[2]->isRunning());
         EXPECT_FALSE(layers[1]->isRunning());
     }},
    {"layer multiplex: the leaving layer's exit removes the multiplex",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         LayerMultiplex* multiplex =
             LayerMultiplex::createWithArray(layerList({Layer::create(), Layer::create()}));
         scene->addChild(multiplex);
         multiplex->getChildren().at(0)->onExitCallback = [multiplex] {
             multiplex->removeFromParent();
         };
         t.dropLooseReferences();
         multiplex->switchTo(1);
         EXPECT_EQ(t.added(scene), 0);
     }},
    {"an action's callback removes its node's parent, held only by the scene",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         Node* parent = Node::create();
         scene->addChild(parent);
         Node* node = Node::create();
         parent->addChild(node);
         int after = 0;
         // The first CallFunc removes the parent in the first frame. The delay holds back the
         // second CallFunc, and the next frame gives the sequence its chance to reach it.
         node->runAction(Sequence::create(
             CallFunc::create([parent] { parent->removeFromParent(); }), DelayTime::create(0.01f),
             CallFunc::create([&after] { ++after; }), nullptr));
         t.dropLooseReferences();
         t.frame();
         t.frame();
         EXPECT_EQ(t.added(scene), 0);
         EXPECT_EQ(after, 0);  // its node stopped with the parent's cleanup
     }},
    {"menu, finger slides on: the item left removes the menu as it is unselected",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         TwoItemMenu m(t, scene);
         Menu* menu = m.menu;
         m.a->onUnselected([menu] { menu->removeFromParent(); });
         t.dropLooseReferences();
         // Pressing at x 100 on a and sliding to 200 onto b unselects a. a's act then removes the
         // menu while the menu is still handling that move.
         t.touch(EventTouch::EventCode::BEGAN, 100);
         t.touch(EventTouch::EventCode::MOVED, 200);
         t.touch(EventTouch::EventCode::ENDED, 200);
         EXPECT_EQ(t.added(scene), 0);
     }},
    {"menu, finger slides on: the item left removes the item under the finger",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         TwoItemMenu m(t, scene);
         ActingItem* b = m.b;
         m.a->onUnselected([b] { b->removeFromParent(); });
         int activations = 0;
         b->setCallback([&activations](Ref*) { ++activations; });
         t.dropLooseReferences();
         t.touch(EventTouch::EventCode::BEGAN, 100);
         t.touch(EventTouch::EventCode::MOVED, 200);
         // The act removed b before the menu could select it, so no item is selected. The lift
         // then activates nothing, leaving the menu idle with a alone.
         EXPECT_EQ(m.menu->getSelectedItem(), nullptr);
         t.touch(EventTouch::EventCode::ENDED, 200);
         EXPECT_EQ(activations, 0);
         EXPECT_EQ(m.menu->getChildrenCount(), 1);
         EXPECT_EQ(m.menu->getState(), Menu::IDLE);
     }},
    {"menu, finger slides on: the item under the finger removes the menu as it is selected",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         TwoItemMenu m(t, scene);
         Menu* menu = m.menu;
         m.b->onSelected([menu] { menu->removeFromParent(); });
         t.dropLooseReferences();
         t.touch(EventTouch::EventCode::BEGAN, 100);
         t.touch(EventTouch::EventCode::MOVED, 200);
         t.touch(EventTouch::EventCode::ENDED, 200);
         EXPECT_EQ(t.added(scene), 0);
     }},
    {"menu, finger down: the item pressed removes the menu as it is selected",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         TwoItemMenu m(t, scene);
         Menu* menu = m.menu;
         // a's selected act removes the menu at the press. The move and lift that follow must find
         // the menu gone from the scene.
         m.a->onSelected([menu] { menu->removeFromParent(); });
         t.dropLooseReferences();
         t.touch(EventTouch::EventCode::BEGAN, 100);
         t.touch(EventTouch::EventCode::MOVED, 200);
         t.touch(EventTouch::EventCode::ENDED, 200);
         EXPECT_EQ(t.added(scene), 0);
     }},
    {"menu, finger lifts: the item removes itself and the menu as it is unselected",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         TwoItemMenu m(t, scene);
         Menu* menu = m.menu;
         ActingItem* a = m.a;
         // The lift unselects a, whose act takes out a and then the menu. The callback still runs
         // once.
         m.a->onUnselected([menu, a] {
             a->removeFromParent();
             menu->removeFromParent();
         });
         int activations = 0;
         a->setCallback([&activations](Ref*) { ++activations; });
         t.dropLooseReferences();
         t.touch(EventTouch::EventCode::BEGAN, 100);
         t.touch(EventTouch::EventCode::ENDED, 100);
         EXPECT_EQ(activations, 1);
         EXPECT_EQ(t.added(scene), 0);
     }},
    {"menu, touch cancelled: the item removes the menu as it is unselected",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         TwoItemMenu m(t, scene);
         Menu* menu = m.menu;
         m.a->onUnselected([menu] { menu->removeFromParent(); });
         t.dropLooseReferences();
         t.touch(EventTouch::EventCode::BEGAN, 100);
         // A cancelled touch unselects the pressed item too, and its act removes the menu.
         t.touch(EventTouch::EventCode::CANCELLED, 100);
         EXPECT_EQ(t.added(scene), 0);
     }},
    {"menu leaving while tracking: the item removes itself as it is unselected",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         TwoItemMenu m(t, scene);
         ActingItem* a = m.a;
         m.a->onUnselected([a] { a->removeFromParent(); });
         t.dropLooseReferences();
         t.touch(EventTouch::EventCode::BEGAN, 100);
         // The menu is removed while a finger is down on a. If the menu unselects its tracked item
         // as it leaves, a's act takes a out during that removal.
         m.menu->removeFromParent();
         EXPECT_EQ(t.added(scene), 0);
     }},
    {"menu toggle pressed: its shown item removes the menu as it is selected",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         TwoItemMenu m(t, scene);
         ActingItem* on = ActingItem::create(Vec2());
         MenuItemToggle* toggle =
             MenuItemToggle::createWithCallback(nullptr, on, ActingItem::create(Vec2()), nullptr);
         // The touch at (160, 140) hits only the toggle: x 160 lies between a and b, and y 140 is
         // below them.
         toggle->setPosition(Vec2(0, 100));  // view x 110..210, y 120..160
         m.menu->addChild(toggle);
         t.frame();
         Menu* menu = m.menu;
         // on is the item the toggle shows. Pressing the toggle selects it, and its act removes
         // the menu.
         on->onSelected([menu] { menu->removeFromParent(); });
         t.dropLooseReferences();
         t.touch(EventTouch::EventCode::BEGAN, 160, 140);
         t.touch(EventTouch::EventCode::ENDED, 160, 140);
         EXPECT_EQ(t.added(scene), 0);
     }},
    // The fuzzer's script: take the children of a sprite item out without cleanup, then press,
    // lift and disable it. The item shows and hides the images its slots name.
    {"menu item images: the caller takes them out, then the item is pressed and disabled",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         MenuItemSprite* item =
             MenuItemSprite::create(Node::create(), Node::create(), Node::create());
         scene->addChild(Menu::create(item, nullptr));
         t.frame();
         t.dropLooseReferences();
         // Without cleanup the images leave the item's children but stay in its slots. Selecting,
         // unselecting and disabling must still set their visibility: the normal image hidden, the
         // disabled one shown.
         item->removeAllChildrenWithCleanup(false);
         item->selected();
         item->unselected();
         item->setEnabled(false);
         EXPECT_FALSE(item->getNormalImage()->isVisible());
         EXPECT_TRUE(item->getDisabledImage()->isVisible());
         item->setNormalImage(Node::create());  // the old image, out already, is let go of
         // The new normal image is now the item's one child.
         EXPECT_EQ(item->getChildrenCount(), 1);
     }},
    {"menu item label: the caller takes it out, then asks for it and gives another",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         Node* label = Node::create();
         label->setContentSize(Size(40, 20));
         MenuItemLabel* item = MenuItemLabel::create(label, nullptr);
         scene->addChild(Menu::create(item, nullptr));
         t.frame();
         t.dropLooseReferences();
         // The label leaves the item's children but stays its label, so getLabel still reports its
         // 40-point width. setLabel then makes the new label the one child.
         item->removeAllChildrenWithCleanup(false);
         EXPECT_EQ(item->getLabel()->getContentSize().width, 40.0f);
         item->setLabel(Node::create());
         EXPECT_EQ(item->getChildrenCount(), 1);
     }},
    // The fuzzer's script: take every child of the scene out without cleanup (the node's
    // removal, which the scene leaves alone), then remove the scene's children (the scene's,
    // which keeps the camera) and change the projection.
    {"scene: the caller takes the default camera out with every child, then the scene keeps it",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         scene->addChild(Node::create());
         t.dropLooseReferences();
         scene->removeAllChildrenWithCleanup(false);
         ASSERT_NE(scene->getDefaultCamera(), nullptr);
         scene->removeAllChildren();
         // After the scene's own removeAllChildren, the default camera is the scene's child again.
         // A projection change and a frame then leave exactly one camera registered.
         EXPECT_EQ(scene->getDefaultCamera()->getParent(), scene);
         t.director->getEventDispatcher()->dispatchCustomEvent(
             Director::EVENT_PROJECTION_CHANGED);
         t.frame();
         EXPECT_EQ(scene->getCameras().size(), 1u);
     }},
    {"cameras: a node drawn under the first camera removes the next camera",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         Camera* second = Camera::create();
         second->setCameraFlag(2);
         scene->addChild(second);
         ActingNode* node = ActingNode::create();
         scene->addChild(node);
         // The node uses the default mask, so it is drawn under the default camera, and its act
         // removes second during that pass. The scene ends with one camera and one added child.
         node->actAt(Hook::Draw, [second] { second->removeFromParent(); });
         t.dropLooseReferences();
         t.frame();
         t.frame();
         EXPECT_EQ(t.added(scene), 1);
         EXPECT_EQ(scene->getCameras().size(), 1u);
     }},
    {"cameras: a node drawn under a camera removes that camera",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         Camera* second = Camera::create();
         second->setCameraFlag(2);
         scene->addChild(second);
         ActingNode* node = ActingNode::create();
         // Mask 2 admits only second, so the node is drawn while second is the camera in use, and
         // it removes that very camera then.
         node->setCameraMask(2);
         scene->addChild(node);
         node->actAt(Hook::Draw, [second] { second->removeFromParent(); });
         t.dropLooseReferences();
         t.frame();
         t.frame();
         EXPECT_EQ(t.added(scene), 1);
         EXPECT_EQ(scene->getCameras().size(), 1u);
     }},
    {"3D world stepped: it takes itself out of the scene",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         CountingWorld* world = CountingWorld::create();
         scene->setPhysics3DWorld(world, nullptr);
         // The world takes itself out of the scene during its own step. After the drain the scene
         // was its only holder.
         world->onStep = [scene] { scene->setPhysics3DWorld(nullptr, nullptr); };
         t.dropLooseReferences();
         t.frame();
         t.frame();
         EXPECT_EQ(scene->getPhysics3DWorld(), nullptr);
     }},
    {"3D world drawn: it takes itself and its debug camera out of the scene",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         CountingWorld* world = CountingWorld::create();
         scene->setPhysics3DWorld(world, Camera::create());
         // The world is debug-drawn through its own camera, and during that draw it takes itself
         // and the camera out.
         world->onDraw = [scene] { scene->setPhysics3DWorld(nullptr, nullptr); };
         t.dropLooseReferences();
         t.frame();
         t.frame();
         EXPECT_EQ(scene->getPhysics3DWorld(), nullptr);
     }},
    {"cascading opacity: a child's opacity update removes the parent, held only by the scene",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         Node* parent = Node::create();
         parent->setCascadeOpacityEnabled(true);
         ActingNode* first = ActingNode::create();
         ActingNode* second = ActingNode::create();
         parent->addChild(first);
         parent->addChild(second);
         scene->addChild(parent);
         // first's opacity update removes the parent while setOpacity is still cascading to the
         // parent's children.
         first->actAt(Hook::Opacity, [parent] { parent->removeFromParent(); });
         t.dropLooseReferences();
         parent->setOpacity(100);
         EXPECT_EQ(t.added(scene), 0);
         t.frame();
     }},
    {"cascading colour: a child's colour update removes the sibling after it",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         Node* parent = Node::create();
         parent->setCascadeColorEnabled(true);
         ActingNode* first = ActingNode::create();
         ActingNode* second = ActingNode::create();
         second->retain();
         parent->addChild(first);
         parent->addChild(second);
         scene->addChild(parent);
         // The count is taken once the parent is in the scene. After first's act removes second,
         // the cascade must not reach second.
         const int secondUpdates = second->colourUpdates;
         first->actAt(Hook::Colour, [second] { second->removeFromParent(); });
         t.dropLooseReferences();
         parent->setColor(Color3B::RED);
         EXPECT_EQ(second->getParent(), nullptr);
         EXPECT_EQ(second->colourUpdates, secondUpdates) << "told after it left";
         second->release();
     }},
    {"navigation mesh stepped: it gives the scene another mesh",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         CountingNavMesh* mesh = CountingNavMesh::create();
         CountingNavMesh* next = CountingNavMesh::create();
         next->retain();
         scene->setNavMesh(mesh, nullptr);
         // The first frame updates mesh, whose act swaps in next; the second frame updates next
         // once. next->updates of 1 shows the new mesh is stepped from the frame after the swap,
         // not in the frame that made it.
         mesh->onUpdate = [scene, next] { scene->setNavMesh(next, nullptr); };
         t.dropLooseReferences();
         t.frame();
         t.frame();
         EXPECT_EQ(scene->getNavMesh(), next);
         EXPECT_EQ(next->updates, 1);
         next->release();
     }},
    // A caller outside any frame removes children from a node whose override goes on after
    // the base class's removal; a child's exit takes the node out meanwhile.
    {"removeAllChildren: a label's child's exit takes the label out",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         // The label's child exits during removeAllChildren, and its act takes the label out of
         // the scene.
         Label* label = Label::createWithSystemFont("label", "sans", 12.0f);
         ActingNode* child = ActingNode::create();
         label->addChild(child);
         scene->addChild(label);
         child->actAt(Hook::Exit, [label] { label->removeFromParent(); });
         t.dropLooseReferences();
         label->removeAllChildren();
         EXPECT_EQ(t.added(scene), 0);
         t.frame();
     }},
    {"removeAllComponents and removeComponent: a component's removal takes its owner out",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         // Way 0 uses removeAllComponents and way 1 removeComponent(component). Either way, c's
         // removal takes its owner out of the scene, leaving no added child.
         for (int way = 0; way < 2; ++way) {
             Node* owner = Node::create();
             ActingComponent* component = ActingComponent::create("c");
             owner->addComponent(component);
             owner->addComponent(ActingComponent::create("d"));
             scene->addChild(owner);
             component->onRemoveAct = [owner](ActingComponent*) { owner->removeFromParent(); };
             t.dropLooseReferences();
             if (way == 0) {
                 owner->removeAllComponents();
             } else {
                 EXPECT_TRUE(owner->removeComponent(component));
             }
             EXPECT_EQ(t.added(scene), 0) << way;
             t.frame();
         }
     }},
    // Removed, a component adds itself back to its owner: it is the owner's again.
    {"removeComponent: the component's removal adds it back",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         Node* owner = Node::create();
         scene->addChild(owner);
         // The component is removed by pointer, then by name, then with all the others. In each
         // case its own removal adds it back.
         for (int way = 0; way < 3; ++way) {
             ActingComponent* component = ActingComponent::create("c" + std::to_string(way));
             component->retain();
             owner->addComponent(component);
             t.dropLooseReferences();
             component->onRemoveAct = [owner](ActingComponent* self) {
                 owner->addComponent(self);
             };
             if (way == 0) {
                 owner->removeComponent(component);
             } else if (way == 1) {
                 owner->removeComponent(component->getName());
             } else {
                 owner->removeAllComponents();
             }
             EXPECT_EQ(owner->getComponent(component->getName()), component) << way;
             EXPECT_EQ(component->getOwner(), owner) << way;
             // 2 is the row's retain plus the owner's hold, so the re-add leaves exactly one hold
             // from the owner.
             EXPECT_EQ(component->getReferenceCount(), 2U) << way;
             component->release();
         }
         t.frame();
     }},
    // A toggle's item leaving as the toggle switches switches it again: the later switch wins,
    // and the toggle shows its item alone.
    {"menu toggle switched: the leaving item switches it again",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         LeavingItem* items[3] = {LeavingItem::create(), LeavingItem::create(),
                                  LeavingItem::create()};
         MenuItemToggle* toggle =
             MenuItemToggle::createWithCallback(nullptr, items[0], items[1], items[2], nullptr);
         scene->addChild(Menu::create(toggle, nullptr));
         t.frame();
         // items[0] is shown first. Switching to 1 makes it leave, and its act switches to 2.
         items[0]->onLeave = [toggle] { toggle->setSelectedIndex(2); };
         toggle->setSelectedIndex(1);
         EXPECT_EQ(toggle->getSelectedIndex(), 2U);
         EXPECT_EQ(toggle->getSelectedItem(), items[2]);
         ASSERT_EQ(toggle->getChildrenCount(), 1);
         EXPECT_EQ(toggle->getChildren().at(0), items[2]);
         t.frame();
     }},
    // A node drawn takes out the sibling drawn before it: every sibling after it is drawn in
    // the same frame, as children and as protected children.
    {"draw: a node drawn removes the sibling drawn before it",
     [](HostileCallerTest& t) {
         Scene* scene = t.runningScene();
         Node* parent = Node::create();
         ProtectedNode* holder = ProtectedNode::create();
         std::vector<ActingNode*> children;
         std::vector<ActingNode*> parts;
         for (int i = 0; i < 4; ++i) {
             children.push_back(ActingNode::create());
             // The first two nodes of each list get z -1 and the last two z 1.
             parent->addChild(children.back(), i < 2 ? -1 : 1);
             parts.push_back(ActingNode::create());
             holder->addProtectedChild(parts.back(), i < 2 ? -1 : 1);
         }
         scene->addChild(parent);
         scene->addChild(holder);
         t.frame();
         // In each list, item 1 removes item 0 when it is drawn, while that list's draw walk is
         // still going.
         for (const std::vector<ActingNode*>* row : {&children, &parts}) {
             ActingNode* first = (*row)[0];
             (*row)[1]->actAt(Hook::Draw, [first] { first->removeFromParent(); });
         }
         // Draw counts are taken after a first frame, so each of the last two nodes must gain
         // exactly one draw in the frame where the list shrinks.
         const int before[4] = {children[2]->draws, children[3]->draws, parts[2]->draws,
                                parts[3]->draws};
         t.dropLooseReferences();
         t.frame();
         EXPECT_EQ(children[2]->draws, before[0] + 1);
         EXPECT_EQ(children[3]->draws, before[1] + 1);
         EXPECT_EQ(parts[2]->draws, before[2] + 1);
         EXPECT_EQ(parts[3]->draws, before[3] + 1);
         // Only children[0] has gone, leaving 3.
         EXPECT_EQ(parent->getChildrenCount(), 3);
     }},
};

// Parameterised over the rows, so each row runs as its own test on a fresh fixture.
class SceneHostileCallers : public HostileCallerTest,
                            public testing::WithParamInterface<HostileRow> {};

TEST_P(SceneHostileCallers, CallOutSurvivesWhatItsCallerDoes)
{
    GetParam().run(*this);
}

INSTANTIATE_TEST_SUITE_P(Rows, SceneHostileCallers, testing::ValuesIn(kHostileRows),
                         [](const testing::TestParamInfo<HostileRow>& info) {
                             // rowName turns the row's text into the test's name.
                             return testsupport::rowName(info.param.name);
                         });

}  // namespace
