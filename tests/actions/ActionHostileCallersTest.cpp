// Callers that do what callers do from inside the actions' call-outs (a function action in a
// sequence or a repeat, an action's stop, a tween's delegate, a destructor run when the
// manager lets go of an action or a target): stop every action of the target, stop the running
// action, take the target out of the tree, run the action again elsewhere, pause the target,
// empty the manager, step it again, or let go of the manager itself. Each row runs one such
// caller through the director's real manager (or one the row makes) and compares what was
// heard; under AddressSanitizer a row that reads freed memory fails outright.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/ActionInstant.h"
#include "engine/foundation/ActionInterval.h"
#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/PoolManager.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/ActionTween.h"
#include "tests/actions/ActionTestSupport.h"
#include "tests/support/RowNames.h"

using namespace engine;
using testsupport::Probe;
using testsupport::TestNode;

namespace {

using Heard = std::vector<std::string>;

// A node held by the row (one reference), named, that says when it goes.
TestNode* namedNode(const std::string& name, Heard* heard)
{
    // The node starts with the single reference the row owns and must release.
    auto* node = new TestNode();
    node->init();
    node->setName(name);
    // Each destruction is recorded, so the expected list also fixes when every node is freed.
    node->onDestroy = [heard, name] { heard->push_back(name + " gone"); };
    return node;
}

// Holds one reference and lets go of it when the last copy of what captured it goes.
struct LastReference {
    explicit LastReference(Ref* object) : object(object) {}
    // The reference is dropped when the last shared copy of this holder is destroyed. That happens
    // when the last closure that captured it is destroyed.
    ~LastReference() { object->release(); }
    Ref* object;
};

// Starts the action on the node unpaused, on the node's own manager, as a running node would.
void run(Node* node, Action* action)
{
    // The final false starts the action unpaused.
    node->getActionManager()->addAction(action, node, false);
}

// Lets go of the set-up references the pool holds, so the manager holds the only ones.
void drainPool()
{
    // Clearing the pool drops the autoreleased set-up references. A removal that lets go of an
    // action then frees it inside the removal call under test.
    PoolManager::getInstance()->getCurrentPool()->clear();
}

// A function action whose function holds the last reference to a helper node; when the
// action goes, the helper goes and runs the hook from its destructor.
CallFunc* hookWhenLetGo(Heard* heard, std::function<void()> hook)
{
    TestNode* helper = namedNode("helper", heard);
    // The default destroy hook is replaced so that the helper's death also runs the row's hook.
    helper->onDestroy = [heard, hook] {
        heard->push_back("helper gone");
        hook();
    };
    auto last = std::make_shared<LastReference>(helper);
    // The function holds the helper's last reference through the shared holder. The rows that use
    // this never step the manager, so "never" appearing in the record means the call ran.
    return CallFunc::create([last, heard] { heard->push_back("never"); });
}

// An interval action that runs a hook when it is stopped and says when it goes.
class StopHook : public ActionInterval {
public:
    // With a duration of zero, the first step completes the action and the manager stops it.
    StopHook(Heard* heard) : heard_(heard) { initWithDuration(0.0f); }
    ~StopHook() override { heard_->push_back("action gone"); }
    void stop() override
    {
        if (onStop) {
            // The hook runs before the base stop, while the action is still registered with the
            // manager.
            onStop();
        }
        ActionInterval::stop();
    }
    void update(float) override {}

    std::function<void()> onStop;

private:
    Heard* heard_;
};

// A node that receives a tween's values.
class TweenNode : public TestNode, public ActionTweenDelegate {
public:
    void tweenValueChanged(float value, const std::string& key) override
    {
        if (onValue) {
            onValue(value, key);
        }
    }
    std::function<void(float, const std::string&)> onValue;
};

std::string running(ActionManager* manager)
{
    return "running " + std::to_string(manager->getNumberOfRunningActions());
}

struct HostileRow {
    const char* name;
    std::function<Heard(ActionManager* manager)> run;
    Heard expected;
};

const HostileRow kRows[] = {
    {"a function in a sequence stops every action of its target",
     [](ActionManager* manager) {
         // Row: the first call stops every action of its target, including the sequence running
         // it. "end" is never heard, and the probe added later is dropped before it is stepped.
         Heard heard;
         TestNode* node = namedNode("node", &heard);
         run(node, Sequence::create(CallFunc::create([&] {
                                        heard.push_back("called");
                                        node->stopAllActions();
                                    }),
                                    DelayTime::create(1.0f),
                                    CallFunc::create([&] { heard.push_back("end"); }), nullptr));
         Probe* probe = Probe::create(1.0f);
         probe->onUpdate = [&](float) { heard.push_back("probe"); };
         run(node, probe);
         // The zero step runs the first call. The 2-second step would finish the delay and the
         // last call if the sequence had survived.
         manager->update(0.0f);
         manager->update(2.0f);
         heard.push_back(running(manager));
         node->release();
         return heard;
     },
     {"called", "running 0", "node gone"}},
    {"a function in a sequence stops the running sequence itself",
     [](ActionManager* manager) {
         Heard heard;
         TestNode* node = namedNode("node", &heard);
         Sequence* sequence = nullptr;
         // The lambda captures by reference, so it reads the sequence pointer assigned here when
         // it runs.
         sequence = Sequence::create(CallFunc::create([&] {
                                         heard.push_back("called");
                                         node->stopAction(sequence);
                                     }),
                                     DelayTime::create(1.0f),
                                     CallFunc::create([&] { heard.push_back("end"); }), nullptr);
         run(node, sequence);
         manager->update(0.0f);
         manager->update(2.0f);
         heard.push_back(running(manager));
         node->release();
         return heard;
     },
     {"called", "running 0", "node gone"}},
    {"a function in a sequence takes its target out of the parent that held its last reference",
     [](ActionManager* manager) {
         Heard heard;
         TestNode* parent = namedNode("parent", &heard);
         TestNode* child = namedNode("child", &heard);
         parent->addChild(child);
         // After this release the parent holds the child's only reference.
         child->release();
         run(child, Sequence::create(CallFunc::create([&] {
                                         heard.push_back("called");
                                         child->removeFromParent();
                                     }),
                                     CallFunc::create([&] { heard.push_back("after"); }), nullptr));
         // The expected list has "after" before "child gone": the child removed mid-sequence is
         // freed only after the rest of the sequence has run in this step.
         manager->update(0.0f);
         heard.push_back(running(manager));
         parent->release();
         return heard;
     },
     {"called", "after", "child gone", "running 0", "parent gone"}},
    {"a function in a sequence stops it and runs it again on another target",
     [](ActionManager* manager) {
         Heard heard;
         TestNode* first = namedNode("first", &heard);
         TestNode* second = namedNode("second", &heard);
         Sequence* sequence = nullptr;
         sequence = Sequence::create(CallFuncN::create([&](Node* target) {
                                         heard.push_back("called on " + target->getName());
                                         if (target == first) {
                                             // The sequence is stopped on first and started on
                                             // second during one call, so its state is reset and
                                             // it begins again from its first action.
                                             first->stopAction(sequence);
                                             run(second, sequence);
                                         }
                                     }),
                                     DelayTime::create(1.0f), CallFuncN::create([&](Node* target) {
                                         heard.push_back("end on " + target->getName());
                                     }),
                                     nullptr);
         run(first, sequence);
         manager->update(0.0f);
         // The second step runs the restarted sequence on second; the 2-second step then finishes
         // it there.
         manager->update(0.0f);
         manager->update(2.0f);
         heard.push_back(running(manager));
         first->release();
         second->release();
         return heard;
     },
     {"called on first", "called on second", "end on second", "running 0", "first gone",
      "second gone"}},
    {"a function runs a new action on its own target",
     [](ActionManager* manager) {
         Heard heard;
         TestNode* node = namedNode("node", &heard);
         run(node, CallFunc::create([&] {
                 heard.push_back("called");
                 // The expected list shows that an action added during a step is also run within
                 // that same step.
                 run(node, CallFunc::create([&] { heard.push_back("new"); }));
             }));
         manager->update(0.0f);
         heard.push_back(running(manager));
         node->release();
         return heard;
     },
     {"called", "new", "running 0", "node gone"}},
    {"a function in a sequence pauses its target, resumed later",
     [](ActionManager* manager) {
         Heard heard;
         TestNode* node = namedNode("node", &heard);
         run(node, Sequence::create(CallFunc::create([&] {
                                        heard.push_back("paused");
                                        // The manager pauses the target from inside its own step.
                                        manager->pauseTarget(node);
                                    }),
                                    DelayTime::create(1.0f),
                                    CallFunc::create([&] { heard.push_back("end"); }), nullptr));
         manager->update(0.0f);
         // The paused target is not advanced, so its sequence is still counted as running. After
         // resume, the next step finishes it.
         manager->update(2.0f);
         heard.push_back(running(manager));
         manager->resumeTarget(node);
         manager->update(2.0f);
         heard.push_back(running(manager));
         node->release();
         return heard;
     },
     {"paused", "running 1", "end", "running 0", "node gone"}},
    {"a function empties the whole manager",
     [](ActionManager* manager) {
         Heard heard;
         TestNode* other = namedNode("other", &heard);
         TestNode* node = namedNode("node", &heard);
         // The probe on the other node was added first and is stepped before the node's sequence
         // empties the manager.
         Probe* before = Probe::create(1.0f);
         before->onUpdate = [&](float) { heard.push_back("other stepped"); };
         run(other, before);
         run(node, Sequence::create(CallFunc::create([&] {
                                        heard.push_back("called");
                                        manager->removeAllActions();
                                    }),
                                    DelayTime::create(1.0f), nullptr));
         Probe* after = Probe::create(1.0f);
         after->onUpdate = [&](float) { heard.push_back("after stepped"); };
         run(node, after);
         manager->update(0.0f);
         // After the emptying, no action is left, so the 0.5-second step hears nothing.
         manager->update(0.5f);
         heard.push_back(running(manager));
         node->release();
         other->release();
         return heard;
     },
     {"other stepped", "called", "running 0", "node gone", "other gone"}},
    {"a function steps the manager again from inside its step",
     [](ActionManager* manager) {
         Heard heard;
         TestNode* node = namedNode("node", &heard);
         TestNode* other = namedNode("other", &heard);
         int nested = 0;
         run(node, Sequence::create(CallFunc::create([&] {
                                        heard.push_back("called");
                                        // The counter lets only the first call step the manager
                                        // again, which prevents endless nesting.
                                        if (nested++ == 0) {
                                            manager->update(0.5f);
                                        }
                                    }),
                                    DelayTime::create(1.0f), nullptr));
         Probe* probe = Probe::create(1.0f);
         probe->onUpdate = [&](float) { heard.push_back("probe"); };
         run(other, probe);
         manager->update(0.0f);
         // "probe" is expected only once: the nested step stepped it, and the outer step did not
         // step it again.
         heard.push_back(running(manager));
         // Both actions are still held here and must be removed before the nodes can go.
         manager->removeAllActions();
         node->release();
         other->release();
         return heard;
     },
     {"called", "probe", "running 2", "node gone", "other gone"}},
    {"a function in a repeat stops every action and takes its target out of the tree",
     [](ActionManager* manager) {
         Heard heard;
         TestNode* parent = namedNode("parent", &heard);
         TestNode* child = namedNode("child", &heard);
         parent->addChild(child);
         child->release();
         run(child,
             RepeatForever::create(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] {
                                                        heard.push_back("called");
                                                        child->stopAllActions();
                                                        child->removeFromParent();
                                                    }),
                                                    nullptr)));
         manager->update(0.0f);
         manager->update(1.0f);
         manager->update(1.0f);
         heard.push_back(running(manager));
         parent->release();
         return heard;
     },
     {"called", "child gone", "running 0", "parent gone"}},
    {"a function in a sequence lets go of the last reference to its own manager",
     [](ActionManager* manager) {
         Heard heard;
         TestNode* node = namedNode("node", &heard);
         // The row makes a second manager for this node only; the director's manager is left
         // unused until the switch.
         auto* own = new ActionManager();
         node->setActionManager(own);
         // The row gives up its own reference to the manager here.
         own->release();
         run(node, Sequence::create(CallFunc::create([&] {
                                        heard.push_back("moved");
                                        // The node switches to the director's manager while own is
                                        // in the middle of stepping this sequence.
                                        node->setActionManager(manager);
                                    }),
                                    CallFunc::create([&] { heard.push_back("after"); }), nullptr));
         // The expected list shows that the sequence finishes its second call on own. The
         // director's manager then counts no action, and the node keeps only the row's reference.
         own->update(0.0f);
         heard.push_back(running(manager));
         heard.push_back("references " + std::to_string(node->getReferenceCount()));
         node->release();
         return heard;
     },
     {"moved", "after", "running 0", "references 1", "node gone"}},
    {"a target let go at the end of a step lets go of its own manager",
     [](ActionManager*) {
         Heard heard;
         TestNode* node = namedNode("node", &heard);
         auto* own = new ActionManager();
         node->setActionManager(own);
         own->release();
         run(node, Sequence::create(DelayTime::create(1.0f), nullptr));
         // The row lets go first, so the node can be freed only from inside own's step.
         node->release();
         heard.push_back("stepping");
         // The node is freed inside this step, and the step must still return for "stepped" to be
         // heard.
         own->update(0.0f);
         heard.push_back("stepped");
         return heard;
     },
     {"stepping", "node gone", "stepped"}},
    {"an action let go while its target's actions are removed stops them again",
     [](ActionManager* manager) {
         Heard heard;
         TestNode* node = namedNode("node", &heard);
         run(node, DelayTime::create(1.0f));
         // The action in the middle holds the hook that re-enters stopAllActions on the same node
         // while it is being cleared.
         run(node, hookWhenLetGo(&heard, [&] { node->stopAllActions(); }));
         run(node, DelayTime::create(1.0f));
         drainPool();
         // Removing the actions frees the hook action, whose hook starts a second removal on the
         // same target; afterwards no action may be left.
         node->stopAllActions();
         heard.push_back(running(manager));
         node->release();
         return heard;
     },
     {"helper gone", "running 0", "node gone"}},
    {"an action let go while removed by tag stops every action of its target",
     [](ActionManager* manager) {
         Heard heard;
         TestNode* node = namedNode("node", &heard);
         CallFunc* holder = hookWhenLetGo(&heard, [&] { node->stopAllActions(); });
         // The hook action and one delay share tag 7; the first delay is untagged.
         holder->setTag(7);
         run(node, DelayTime::create(1.0f));
         run(node, holder);
         Action* tagged = DelayTime::create(1.0f);
         tagged->setTag(7);
         run(node, tagged);
         drainPool();
         // Removing by tag frees the hook action, whose hook then removes the untagged delay too.
         manager->removeAllActionsByTag(7, node);
         heard.push_back(running(manager));
         node->release();
         return heard;
     },
     {"helper gone", "running 0", "node gone"}},
    {"an action let go while the manager is emptied stops another target's actions",
     [](ActionManager* manager) {
         Heard heard;
         TestNode* node = namedNode("node", &heard);
         TestNode* other = namedNode("other", &heard);
         // The hook stops the other node's actions and starts a new one there while the manager is
         // being emptied.
         run(node, hookWhenLetGo(&heard, [&] {
                 other->stopAllActions();
                 run(other, DelayTime::create(1.0f));
             }));
         run(other, DelayTime::create(1.0f));
         drainPool();
         manager->removeAllActions();
         // "running 0" requires that an action started from the hook during the emptying does not
         // survive it.
         heard.push_back(running(manager));
         // A second emptying runs before the releases, so no action still holds a node when the
         // row lets it go.
         manager->removeAllActions();
         node->release();
         other->release();
         return heard;
     },
     {"helper gone", "running 0", "node gone", "other gone"}},
    {"an action's stop removes every action of its target",
     [](ActionManager* manager) {
         Heard heard;
         TestNode* node = namedNode("node", &heard);
         auto* action = new StopHook(&heard);
         action->onStop = [&] {
             heard.push_back("stopped");
             node->stopAllActions();
         };
         // The manager now holds the action; the row's own reference is dropped two lines down.
         run(node, action);
         run(node, DelayTime::create(1.0f));
         action->release();
         // The zero-duration action completes in this step, and its stop hook removes every action
         // of the node. The action is freed right after "stopped".
         manager->update(0.0f);
         heard.push_back(running(manager));
         node->release();
         return heard;
     },
     {"stopped", "action gone", "running 0", "node gone"}},
    {"a tween's delegate stops its actions and takes itself out of the tree",
     [](ActionManager* manager) {
         Heard heard;
         TestNode* parent = namedNode("parent", &heard);
         auto* tweened = new TweenNode();
         tweened->init();
         // The node's destruction is recorded under its own name.
         tweened->onDestroy = [&] { heard.push_back("tweened gone"); };
         parent->addChild(tweened);
         // After this release the parent holds the tweened node's only reference.
         tweened->release();
         tweened->onValue = [&](float, const std::string& key) {
             heard.push_back("value " + key);
             tweened->stopAllActions();
             tweened->removeFromParent();
         };
         // The first step calls the delegate with key "width". The delegate removes the node's
         // actions and frees the node inside that step.
         run(tweened, ActionTween::create(1.0f, "width", 0.0f, 10.0f));
         run(tweened, DelayTime::create(1.0f));
         manager->update(0.0f);
         heard.push_back(running(manager));
         parent->release();
         return heard;
     },
     {"value width", "tweened gone", "running 0", "parent gone"}},
};

class ActionHostileCallers : public testsupport::DirectorFixture,
                             public ::testing::WithParamInterface<HostileRow> {
protected:
    void SetUp() override
    {
        DirectorFixture::SetUp();
        // A zero-length frame releases the set-up objects, so each row starts from an empty pool.
        frame(0.0f);  // empties the pool of set-up objects
    }
};

TEST_P(ActionHostileCallers, SurvivesAndKeepsItsWord)
{
    // Rows run on the director's own manager unless they make their own.
    ActionManager* manager = director->getActionManager();
    EXPECT_EQ(GetParam().run(manager), GetParam().expected);
    // Emptying the manager after every row means a failing row leaves no action behind for the
    // next one.
    manager->removeAllActions();
}

INSTANTIATE_TEST_SUITE_P(Table, ActionHostileCallers, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<HostileRow>& info) {
                             // Each row's description becomes its test name.
                             return testsupport::rowName(info.param.name);
                         });

}  // namespace
