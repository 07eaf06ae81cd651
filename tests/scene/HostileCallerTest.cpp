#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "engine/foundation/ActionInstant.h"
#include "engine/foundation/ActionInterval.h"
#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/PoolManager.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerMultiplex.h"
#include "engine/scene/Node.h"
#include "engine/scene/ProtectedNode.h"
#include "engine/scene/Scene.h"
#include "tests/support/DirectorFixture.h"

using namespace engine;

namespace {

enum class Hook { Enter, Entered, Leaving, Exit, Cleanup, Draw };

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

    void actAt(Hook hook, std::function<void()> act) { acts_[hook] = std::move(act); }

    void onEnter() override
    {
        ++enters;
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
        ++exits;
        Node::onExit();
        run(Hook::Exit);
    }
    void cleanup() override
    {
        Node::cleanup();
        run(Hook::Cleanup);
    }
    void draw(Renderer*, const Mat4&, uint32_t) override { run(Hook::Draw); }

    int enters = 0;
    int exits = 0;

private:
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

class HostileCallerTest : public testsupport::DirectorFixture {
public:
    using testsupport::DirectorFixture::director;
    using testsupport::DirectorFixture::frame;

    // A running scene to play in, drawn once.
    Scene* runningScene()
    {
        Scene* scene = Scene::create();
        ownChildren = scene->getChildrenCount();  // its default camera
        runScene(scene);
        return scene;
    }
    // The children a row added to the scene.
    std::ptrdiff_t added(Scene* scene) const { return scene->getChildrenCount() - ownChildren; }

    // Empties the autorelease pool, as the end of a frame does: from here on the tree alone
    // keeps the row's nodes.
    void dropLooseReferences() { PoolManager::getInstance()->getCurrentPool()->clear(); }

    std::ptrdiff_t ownChildren = 0;
};

Vector<Layer*> layerList(std::initializer_list<Layer*> layers)
{
    Vector<Layer*> list;
    for (Layer* layer : layers) {
        list.pushBack(layer);
    }
    return list;
}

struct HostileRow {
    const char* name;
    std::function<void(HostileCallerTest& t)> run;
};

// Every row: an engine call that calls out to a hook, a hook that does what a caller may do
// there, and what must hold afterwards. Run under ASan, a row whose engine code read a node
// the hook let go of fails there.
TEST_F(HostileCallerTest, SceneGraphCallOuts)
{
    const HostileRow rows[] = {
        {"addChild: the child's enter removes the child",
         [](HostileCallerTest& t) {
             Scene* scene = t.runningScene();
             ActingNode* child = ActingNode::create();
             child->retain();
             child->actAt(Hook::Enter, [child] { child->removeFromParent(); });
             t.dropLooseReferences();
             scene->addChild(child);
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
             parent->removeChild(child, true);
             EXPECT_EQ(t.added(scene), 0);
         }},
        {"removeChild: the child's exit removes the child again",
         [](HostileCallerTest& t) {
             Scene* scene = t.runningScene();
             ActingNode* child = ActingNode::create();
             child->retain();
             scene->addChild(child);
             child->actAt(Hook::Exit, [child] { child->removeFromParent(); });
             t.dropLooseReferences();
             scene->removeChild(child, true);
             EXPECT_EQ(child->getParent(), nullptr);
             EXPECT_EQ(child->exits, 1);
             child->release();
         }},
        {"removeAllChildren: a child's exit removes the parent, held only by the scene",
         [](HostileCallerTest& t) {
             Scene* scene = t.runningScene();
             Node* parent = Node::create();
             scene->addChild(parent);
             ActingNode* first = ActingNode::create();
             parent->addChild(first);
             parent->addChild(ActingNode::create());
             first->actAt(Hook::Exit, [parent] { parent->removeFromParent(); });
             t.dropLooseReferences();
             parent->removeAllChildren();
             EXPECT_EQ(t.added(scene), 0);
         }},
        {"a scene entering: a child's enter removes the sibling after it",
         [](HostileCallerTest& t) {
             t.runningScene();
             Scene* next = Scene::create();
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
             t.director->replaceScene(Scene::create());
             t.dropLooseReferences();
             t.frame();
             EXPECT_FALSE(second->isRunning());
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
             node->runAction(Sequence::create(
                 CallFunc::create([parent] { parent->removeFromParent(); }),
                 DelayTime::create(0.01f), CallFunc::create([&after] { ++after; }), nullptr));
             t.dropLooseReferences();
             t.frame();
             t.frame();
             EXPECT_EQ(t.added(scene), 0);
             EXPECT_EQ(after, 0);  // its node stopped with the parent's cleanup
         }},
    };
    for (const HostileRow& row : rows) {
        SCOPED_TRACE(row.name);
        row.run(*this);
    }
}

}  // namespace
