/*
 * Google Test cases that pin down how the engine's EventDispatcher orders, delivers and cleans up
 * listeners. They cover ordering by fixed priority and scene-graph drawing order, claiming and
 * swallowing of one-by-one touches, listener changes made during a dispatch, reference counts, and
 * listeners whose nodes leave the tree or are freed. The fixture runs a fresh scene and makes two
 * touches. Recorder listeners append their names to the shared `calls` log, dispatchTouches sends
 * a stack-built EventTouch, and joined() turns the log into the string the expectations compare.
 * Table-driven tests loop over cases under SCOPED_TRACE and undo their listeners and nodes between
 * cases, because the dispatcher and scene persist across iterations.
 */
#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/EventAcceleration.h"
#include "engine/foundation/EventCustom.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/EventKeyboard.h"
#include "engine/foundation/EventListenerAcceleration.h"
#include "engine/foundation/EventListenerCustom.h"
#include "engine/foundation/EventListenerKeyboard.h"
#include "engine/foundation/EventListenerTouch.h"
#include "engine/foundation/EventTouch.h"
#include "engine/foundation/PoolManager.h"
#include "engine/foundation/Touch.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/support/DirectorFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SelfReplacing.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

class EventDispatcherTest : public testsupport::DirectorFixture {
public:
    // The base SetUp must run first because `director` comes from it. The scene is run so that
    // scene-graph listeners are bound to nodes of the running scene.
    void SetUp() override
    {
        DirectorFixture::SetUp();
        dispatcher = director->getEventDispatcher();
        scene = Scene::create();
        runScene(scene);
        // The two touches are made with new, so the fixture holds their references until TearDown
        // releases them. Their ids (0 and 1) appear in log names such as "top0" and "below1".
        touch = new Touch();
        touch->setTouchInfo(0, 10.0f, 10.0f);
        second = new Touch();
        second->setTouchInfo(1, 20.0f, 20.0f);
    }
    void TearDown() override
    {
        // The touches are released before the base TearDown, while the director is still up.
        touch->release();
        second->release();
        DirectorFixture::TearDown();
    }

    // A one-by-one listener that records its name for every phase it sees.
    EventListenerTouchOneByOne* recorder(const std::string& name, bool claim = false,
                                         bool swallow = false)
    {
        // onTouchBegan's return value decides whether the listener claims the touch. Swallowing
        // only matters when it does claim. Began logs the bare name, and the later phases add
        // ":m", ":e" or ":c", so an expected string records both the order and the phase of every
        // call.
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        listener->onTouchBegan = [this, name, claim](Touch*, Event*) {
            calls.push_back(name);
            return claim;
        };
        listener->onTouchMoved = [this, name](Touch*, Event*) { calls.push_back(name + ":m"); };
        listener->onTouchEnded = [this, name](Touch*, Event*) { calls.push_back(name + ":e"); };
        listener->onTouchCancelled = [this, name](Touch*, Event* event) {
            // A cancel always comes as a cancel event carrying the one touch.
            auto* touchEvent = static_cast<EventTouch*>(event);
            // Any cancel that is not a CANCELLED event carrying exactly one touch logs ":c?". No
            // expectation contains that suffix, so such a delivery fails the comparison.
            const bool whole = touchEvent->getEventCode() == EventTouch::EventCode::CANCELLED &&
                               touchEvent->getTouches().size() == 1;
            calls.push_back(name + (whole ? ":c" : ":c?"));
        };
        return listener;
    }

    // `z` is the node's local z order among its siblings, which decides its place in scene-graph
    // order.
    Node* addNode(Node* parent, int z)
    {
        Node* node = Node::create();
        parent->addChild(node, z);
        return node;
    }

    // The event lives on the stack only for this dispatch. The touch list is taken by value, so a
    // call site can pass a brace list such as {touch, second}.
    void dispatchTouches(EventTouch::EventCode code, std::vector<Touch*> touches)
    {
        EventTouch event;
        event.setEventCode(code);
        event.setTouches(touches);
        dispatcher->dispatchEvent(&event);
    }
    void began() { dispatchTouches(EventTouch::EventCode::BEGAN, {touch}); }

    // Joins the log with single spaces and no trailing separator: {"a", "b"} gives "a b", and an
    // empty log gives "".
    std::string joined() const
    {
        std::string text;
        for (const std::string& call : calls) {
            text += text.empty() ? call : " " + call;
        }
        return text;
    }

    EventDispatcher* dispatcher = nullptr;
    Scene* scene = nullptr;
    Touch* touch = nullptr;
    Touch* second = nullptr;
    // Set by the case that builds a parentless node, so that the loop can release it after the
    // check.
    Node* outsideNode = nullptr;  // retained by the case that makes it
    std::vector<std::string> calls;
};

// How each case builds its tree under the running scene; listeners are named by the node.
struct OrderCase {
    const char* description;
    std::function<void(EventDispatcherTest&, Scene*)> build;
    const char* expected;
};

TEST_F(EventDispatcherTest, TouchOrderFollowsDrawingOrderBetweenFixedPriorities)
{
    // The loop adds fixed priorities -5, -1 and 3 to every case. Negative priorities are heard
    // before all scene-graph listeners and positive ones after them, so each expectation is "f-5
    // f-1 <scene-graph order, topmost first> f3".
    const OrderCase cases[] = {
        {"later sibling of equal z is on top",
         [](EventDispatcherTest& t, Scene* s) {
             Node* a = t.addNode(s, 0);
             // `b` is added after `a` with the same z, so it draws on top and is offered the touch
             // first.
             Node* b = t.addNode(s, 0);
             t.dispatcher->addEventListenerWithSceneGraphPriority(t.recorder("a"), a);
             t.dispatcher->addEventListenerWithSceneGraphPriority(t.recorder("b"), b);
         },
         "f-5 f-1 b a f3"},
        {"negative z draws behind its parent, non-negative in front",
         [](EventDispatcherTest& t, Scene* s) {
             Node* parent = t.addNode(s, 0);
             // z -1 puts `behind` under its parent and z 2 puts `front` over it, so the parent's
             // own listener falls between its children.
             Node* behind = t.addNode(parent, -1);
             Node* front = t.addNode(parent, 2);
             t.dispatcher->addEventListenerWithSceneGraphPriority(t.recorder("behind"), behind);
             t.dispatcher->addEventListenerWithSceneGraphPriority(t.recorder("parent"), parent);
             t.dispatcher->addEventListenerWithSceneGraphPriority(t.recorder("front"), front);
         },
         "f-5 f-1 front parent behind f3"},
        {"local z orders siblings whatever the arrival",
         [](EventDispatcherTest& t, Scene* s) {
             // Nodes arrive as 5, -3, 0, but the order follows z (5, 0, -3), not the order in
             // which they were added.
             Node* high = t.addNode(s, 5);
             Node* low = t.addNode(s, -3);
             Node* mid = t.addNode(s, 0);
             t.dispatcher->addEventListenerWithSceneGraphPriority(t.recorder("high"), high);
             t.dispatcher->addEventListenerWithSceneGraphPriority(t.recorder("low"), low);
             t.dispatcher->addEventListenerWithSceneGraphPriority(t.recorder("mid"), mid);
         },
         "f-5 f-1 high mid low f3"},
        {"a higher global z wins over tree position",
         [](EventDispatcherTest& t, Scene* s) {
             Node* raised = t.addNode(s, -5);
             // A global z of 1.0 puts `raised` ahead of `top`, even though its local z of -5 would
             // have put it last.
             raised->setGlobalZOrder(1.0f);
             Node* top = t.addNode(s, 5);
             t.dispatcher->addEventListenerWithSceneGraphPriority(t.recorder("raised"), raised);
             t.dispatcher->addEventListenerWithSceneGraphPriority(t.recorder("top"), top);
         },
         "f-5 f-1 raised top f3"},
        {"a node outside the running scene sorts last and stays paused",
         [](EventDispatcherTest& t, Scene* s) {
             Node* inside = t.addNode(s, 0);
             // The node never joins the running scene and nothing else holds it, so the case
             // retains it through `outsideNode`. Its listener is registered but is never heard.
             Node* outside = Node::create();
             t.outsideNode = outside;
             outside->retain();
             t.dispatcher->addEventListenerWithSceneGraphPriority(t.recorder("outside"), outside);
             t.dispatcher->addEventListenerWithSceneGraphPriority(t.recorder("inside"), inside);
         },
         "f-5 f-1 inside f3"},
    };

    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.description);
        calls.clear();
        // Each case gets its own scene through replaceScene. A frame is run before anything is
        // built so that `caseScene` is running when the case binds its listeners, and `scene` is
        // updated so that helpers use it.
        Scene* caseScene = Scene::create();
        director->replaceScene(caseScene);
        frame();
        scene = caseScene;
        c.build(*this, caseScene);
        // The fixed listeners are added in reverse priority order, so the expected order can only
        // come from sorting by priority, not from arrival.
        dispatcher->addEventListenerWithFixedPriority(recorder("f3"), 3);
        dispatcher->addEventListenerWithFixedPriority(recorder("f-1"), -1);
        dispatcher->addEventListenerWithFixedPriority(recorder("f-5"), -5);
        began();
        EXPECT_EQ(joined(), c.expected);
        // Removing by the one-by-one id takes out the fixed and the scene-graph recorders alike,
        // so the next case starts with no touch listeners.
        dispatcher->removeEventListenersForListenerID(EventListenerTouchOneByOne::LISTENER_ID);
        if (outsideNode != nullptr) {
            outsideNode->release();
            outsideNode = nullptr;
        }
    }
}

TEST_F(EventDispatcherTest, EqualFixedPrioritiesKeepRegistrationOrder)
{
    // "first" and "second" share priority 2 and keep their registration order. "early" is added
    // last but comes first, because -2 sorts before 2.
    dispatcher->addEventListenerWithFixedPriority(recorder("first"), 2);
    dispatcher->addEventListenerWithFixedPriority(recorder("second"), 2);
    dispatcher->addEventListenerWithFixedPriority(recorder("early"), -2);
    began();
    EXPECT_EQ(joined(), "early first second");
}

TEST_F(EventDispatcherTest, SwallowingClaimerHidesTouchFromLaterAndAllAtOnceListeners)
{
    // `top` (z 1) swallows and claims only touch id 0, while `below` claims any touch. The
    // all-at-once listener at fixed priority 1 is offered what is left. Trace: touch 0 goes to
    // top, which claims and swallows it. Touch 1 goes to top, which declines it, then to below,
    // which claims it without swallowing, so it reaches `all`. The log is "top0 top1 below1" and
    // `seen` is {1}.
    Node* top = addNode(scene, 1);
    Node* below = addNode(scene, 0);
    auto* claimer = EventListenerTouchOneByOne::create();
    claimer->setSwallowTouches(true);
    claimer->onTouchBegan = [this](Touch* t, Event*) {
        calls.push_back("top" + std::to_string(t->getId()));
        return t == touch;
    };
    claimer->onTouchMoved = [this](Touch* t, Event*) {
        calls.push_back("top:m" + std::to_string(t->getId()));
    };
    dispatcher->addEventListenerWithSceneGraphPriority(claimer, top);
    auto* lower = EventListenerTouchOneByOne::create();
    lower->onTouchBegan = [this](Touch* t, Event*) {
        calls.push_back("below" + std::to_string(t->getId()));
        return true;
    };
    dispatcher->addEventListenerWithSceneGraphPriority(lower, below);
    auto* all = EventListenerTouchAllAtOnce::create();
    std::vector<int> seen;
    all->onTouchesBegan = [&seen](const std::vector<Touch*>& touches, Event*) {
        for (Touch* t : touches) {
            seen.push_back(t->getId());
        }
    };
    dispatcher->addEventListenerWithFixedPriority(all, 1);

    dispatchTouches(EventTouch::EventCode::BEGAN, {touch, second});
    EXPECT_EQ(joined(), "top0 top1 below1");
    EXPECT_EQ(seen, std::vector<int>{1});
    // Only touch 0 is in the claimer's list, because the touch it declined is not kept.
    ASSERT_EQ(claimer->getClaimedTouches().size(), 1u);

    // Only claimers hear the rest of a touch; the end takes it out of the claimed list.
    calls.clear();
    // The move reaches only touch 0's claimer, which logs "top:m0". The claimer has no end
    // callback, so the ENDED dispatch adds nothing to the log but still clears the claimed list.
    dispatchTouches(EventTouch::EventCode::MOVED, {touch});
    dispatchTouches(EventTouch::EventCode::ENDED, {touch});
    EXPECT_EQ(joined(), "top:m0");
    EXPECT_TRUE(claimer->getClaimedTouches().empty());
}

TEST_F(EventDispatcherTest, NonSwallowingClaimerLetsTheWalkGoOn)
{
    // Both listeners claim without swallowing, so each hears the begin and the end, with top (z 1)
    // first in both phases.
    Node* top = addNode(scene, 1);
    Node* below = addNode(scene, 0);
    dispatcher->addEventListenerWithSceneGraphPriority(recorder("top", true, false), top);
    dispatcher->addEventListenerWithSceneGraphPriority(recorder("below", true, false), below);
    began();
    dispatchTouches(EventTouch::EventCode::ENDED, {touch});
    EXPECT_EQ(joined(), "top below top:e below:e");
}

TEST_F(EventDispatcherTest, SelfRemovalInBeganNeitherClaimsNorSwallows)
{
    Node* top = addNode(scene, 1);
    Node* below = addNode(scene, 0);
    // `quitter` swallows and returns true, but it has unregistered itself by then. The test
    // expects that claim not to be recorded and the swallow not to apply, so `below` is still
    // offered the touch.
    auto* quitter = EventListenerTouchOneByOne::create();
    quitter->setSwallowTouches(true);
    quitter->onTouchBegan = [this, quitter](Touch*, Event*) {
        calls.push_back("quitter");
        dispatcher->removeEventListener(quitter);
        return true;
    };
    // The test keeps its own reference so that `quitter` can still be inspected after the
    // dispatcher lets go of it. `registeredCount` includes the dispatcher's reference.
    quitter->retain();
    dispatcher->addEventListenerWithSceneGraphPriority(quitter, top);
    dispatcher->addEventListenerWithSceneGraphPriority(recorder("below"), below);
    const unsigned int registeredCount = quitter->getReferenceCount();

    began();
    EXPECT_EQ(joined(), "quitter below");
    EXPECT_TRUE(quitter->getClaimedTouches().empty());
    EXPECT_FALSE(quitter->isRegistered());
    // The dispatcher's reference was dropped when the dispatch ended.
    EXPECT_EQ(quitter->getReferenceCount(), registeredCount - 1);
    quitter->release();
}

TEST_F(EventDispatcherTest, RemovalDuringTheTouchWalkKeepsTheListsTheWalkStillHolds)
{
    // The all-at-once listener is removed inside another event's dispatch; the end of that
    // dispatch takes it out of its list, and the id keeps empty lists until the next cleanup.
    auto* all = EventListenerTouchAllAtOnce::create();
    // The test's own reference keeps `all` alive between its removal and its re-registration
    // further down.
    all->retain();
    all->onTouchesBegan = [this](const std::vector<Touch*>&, Event*) { calls.push_back("all"); };
    dispatcher->addEventListenerWithFixedPriority(all, 1);
    dispatcher->addCustomEventListener("drop", [&](EventCustom*) {
        dispatcher->removeEventListener(all);
    });
    // The removal happens inside the custom event's dispatch, so the listener leaves its list only
    // when that dispatch ends.
    dispatcher->dispatchCustomEvent("drop");

    // A one-by-one callback removes a listener while the walk holds the all-at-once lists,
    // which it goes through once the one-by-one listeners are done.
    auto* one = recorder("one");
    one->onTouchBegan = [&](Touch*, Event*) {
        calls.push_back("one");
        // `all` is already unregistered here, so this second removal happens while the touch walk
        // is still going through the one-by-one list ahead of the all-at-once lists. Only "one"
        // may be logged.
        dispatcher->removeEventListener(all);
        return false;
    };
    // Returning false means nothing is claimed, so the walk goes on to the all-at-once lists,
    // where `all` must not be found.
    dispatcher->addEventListenerWithFixedPriority(one, 1);
    began();
    EXPECT_EQ(joined(), "one");

    // The emptied id went at the end of the dispatch; a new all-at-once listener is heard.
    calls.clear();
    one->onTouchBegan = [this](Touch*, Event*) {
        calls.push_back("one");
        return false;
    };
    // The same listener object can be registered again once its removal has completed. At priority
    // 2 it follows "one" at priority 1, which gives "one all".
    dispatcher->addEventListenerWithFixedPriority(all, 2);
    began();
    EXPECT_EQ(joined(), "one all");
    all->release();
}

TEST_F(EventDispatcherTest, ChangesDuringDispatchWaitForItsEnd)
{
    // The nodes sit at z 2, 1 and 0, so `first` is topmost, `second_` holds the editor in the
    // middle, and `third` holds the victim at the bottom.
    Node* first = addNode(scene, 2);
    Node* second_ = addNode(scene, 1);
    Node* third = addNode(scene, 0);
    auto* late = recorder("late");
    late->retain();
    auto* victim = recorder("victim");
    victim->retain();
    auto* editor = EventListenerTouchOneByOne::create();
    editor->onTouchBegan = [&](Touch*, Event*) {
        calls.push_back("editor");
        // Added now: not called in this dispatch. Removed now: not called any more.
        dispatcher->addEventListenerWithSceneGraphPriority(late, first);
        // The second removal of `victim` in the same dispatch must not drop a second reference.
        // The check below expects the count to fall by exactly one.
        dispatcher->removeEventListener(victim);
        dispatcher->removeEventListener(victim);
        return false;
    };
    dispatcher->addEventListenerWithSceneGraphPriority(editor, second_);
    dispatcher->addEventListenerWithSceneGraphPriority(victim, third);
    // The baselines are taken after registration, so they include the dispatcher's reference to
    // `victim` but not yet to `late`.
    const unsigned int victimCount = victim->getReferenceCount();
    const unsigned int lateCount = late->getReferenceCount();

    began();
    EXPECT_EQ(joined(), "editor");
    // The victim, which ranks below the editor, is never called, and its dispatcher reference is
    // gone once the dispatch ends. `late` is counted as registered (+1) even though it was added
    // mid-dispatch.
    EXPECT_EQ(victim->getReferenceCount(), victimCount - 1);
    EXPECT_EQ(late->getReferenceCount(), lateCount + 1);

    calls.clear();
    editor->onTouchBegan = [this](Touch*, Event*) {
        calls.push_back("editor");
        return false;
    };
    began();
    // On the next dispatch `late`, bound to the topmost node, comes before the editor, and the
    // victim stays silent.
    EXPECT_EQ(joined(), "late editor");

    dispatcher->removeEventListener(late);
    // Outside a dispatch, removal drops the dispatcher's reference at once, bringing `late` back
    // to its baseline.
    EXPECT_EQ(late->getReferenceCount(), lateCount);
    late->release();
    victim->release();
}

TEST_F(EventDispatcherTest, NestedDispatchLeavesCleanupToTheOutermost)
{
    Node* node = addNode(scene, 0);
    auto* outer = recorder("outer");
    outer->retain();
    dispatcher->addEventListenerWithSceneGraphPriority(outer, node);
    // The custom listener removes `outer` while the outer touch dispatch is still running, so the
    // removal is nested inside it.
    auto* inner = dispatcher->addCustomEventListener("inner", [&](EventCustom*) {
        calls.push_back("inner");
        dispatcher->removeEventListener(outer);
    });
    inner->retain();
    const unsigned int outerCount = outer->getReferenceCount();
    const unsigned int innerCount = inner->getReferenceCount();
    outer->onTouchBegan = [&](Touch*, Event*) {
        calls.push_back("outer");
        dispatcher->dispatchCustomEvent("inner");
        // Still held by its list: the outer dispatch has not ended.
        EXPECT_EQ(outer->getReferenceCount(), outerCount);
        return false;
    };

    began();
    EXPECT_EQ(joined(), "outer inner");
    // The outer dispatch has ended, so its cleanup has now dropped the list's reference to
    // `outer`.
    EXPECT_EQ(outer->getReferenceCount(), outerCount - 1);
    calls.clear();
    began();
    // A second begin finds no listener on the node, so nothing is logged.
    EXPECT_TRUE(calls.empty());
    outer->release();
    dispatcher->removeEventListener(inner);
    // `inner` is removed outside any dispatch, so its count drops immediately, and the test then
    // releases its own reference.
    EXPECT_EQ(inner->getReferenceCount(), innerCount - 1);
    inner->release();
}

TEST_F(EventDispatcherTest, StoppedEventIsDeliveredAgainOnTheNextDispatch)
{
    // The same event object is dispatched twice. Its stopped state must be cleared on each
    // dispatch for the stopper to hear the second one as well, which gives a total of 2, with the
    // priority-2 listener cut off both times.
    EventCustom event("again");
    int calls_ = 0;
    auto* stopper = dispatcher->addCustomEventListener("again", [&](EventCustom* e) {
        ++calls_;
        e->stopPropagation();
    });
    dispatcher->addEventListenerWithFixedPriority(
        EventListenerCustom::create("again", [&](EventCustom*) { ++calls_; }), 2);
    dispatcher->dispatchEvent(&event);
    dispatcher->dispatchEvent(&event);
    EXPECT_EQ(calls_, 2);
    // Stopping propagation does not unregister the listener that stopped it.
    EXPECT_TRUE(stopper->isRegistered());
}

TEST_F(EventDispatcherTest, RegisteredListenerCannotBeAddedTwice)
{
    Node* node = addNode(scene, 0);
    auto* listener = recorder("once");
    listener->retain();
    dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    const unsigned int count = listener->getReferenceCount();
    testsupport::LogCapture capture;
    // Neither a second scene-graph registration nor a fixed-priority one takes effect. Each logs
    // "registered already", and neither takes another reference.
    dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    dispatcher->addEventListenerWithFixedPriority(listener, 4);
    EXPECT_EQ(capture.count("registered already"), 2);
    EXPECT_EQ(listener->getReferenceCount(), count);
    began();
    // The listener stays in one list only, so the touch reaches it once.
    EXPECT_EQ(joined(), "once");
    dispatcher->removeEventListener(listener);
    listener->release();
}

TEST_F(EventDispatcherTest, ListenerSeenByTwoCamerasIsOfferedOnce)
{
    // The extra camera gives the scene two cameras, and the node's listener must still be offered
    // the touch once, not once per camera.
    Camera* extra = Camera::create();
    scene->addChild(extra);
    ASSERT_EQ(scene->getCameras().size(), 2u);
    Node* node = addNode(scene, 0);
    dispatcher->addEventListenerWithSceneGraphPriority(recorder("seen"), node);
    began();
    EXPECT_EQ(joined(), "seen");
}

// What happens to a claimer between its claim and the end of the touch, and what it hears
// from then on (a move, then the end).
struct ClaimCase {
    // `expected` is the joined log from the move onward, written for an ENDED touch. The loop
    // rewrites it for the CANCELLED run.
    const char* description;
    // Before the touch begins (to install listeners); may be empty.
    std::function<void(EventDispatcherTest&, EventListenerTouchOneByOne*, Node*)> before;
    // After the claim; may be empty.
    std::function<void(EventDispatcherTest&, EventListenerTouchOneByOne*, Node*)> after;
    const char* expected;
};

TEST_F(EventDispatcherTest, AClaimedTouchEndsForItsClaimerWhateverHappenedInBetween)
{
    // Most cases expect a claimer that is disabled, paused or otherwise interrupted after its
    // claim to hear nothing until the end, and then a cancel in place of the move and the end. A
    // removed listener, or one whose node is outside the tree, hears nothing at all.
    const ClaimCase cases[] = {
        {"still listening", nullptr, nullptr, "claimer:m claimer:e"},
        {"disabled", nullptr,
         [](EventDispatcherTest&, EventListenerTouchOneByOne* l, Node*) { l->setEnabled(false); },
         "claimer:c"},
        {"paused with its node (a dialog came up)", nullptr,
         [](EventDispatcherTest&, EventListenerTouchOneByOne*, Node* n) { n->pause(); },
         "claimer:c"},
        {"paused and resumed before the end", nullptr,
         [](EventDispatcherTest&, EventListenerTouchOneByOne*, Node* n) {
             // Resuming before the end does not restore the claim, because the claimer missed part
             // of the touch. It still ends as a cancel.
             n->pause();
             n->resume();
         },
         "claimer:c"},
        {"paused by the end callback of a claimer called before it",
         [](EventDispatcherTest& t, EventListenerTouchOneByOne*, Node* n) {
             // `first` claims at fixed priority -1, so it hears each phase before the claimer. Its
             // end callback pauses the claimer's node just before the claimer's turn in the same
             // dispatch.
             auto* first = t.recorder("first", true);
             first->onTouchEnded = [&t, n](Touch*, Event*) {
                 t.calls.push_back("first:e");
                 n->pause();
             };
             t.dispatcher->addEventListenerWithFixedPriority(first, -1);
         },
         nullptr, "first:m claimer:m first:e claimer:c"},
        {"paused by its own end callback",
         [](EventDispatcherTest& t, EventListenerTouchOneByOne* l, Node* n) {
             // Pausing the node from its own end callback comes too late to change that end, so
             // the claimer hears a normal move and end.
             l->onTouchEnded = [&t, n](Touch*, Event*) {
                 t.calls.push_back("claimer:e");
                 n->pause();
             };
         },
         nullptr, "claimer:m claimer:e"},
        {"paused by its own began callback",
         [](EventDispatcherTest&, EventListenerTouchOneByOne* l, Node* n) {
             // The node is paused within the same callback that claims the touch. The claim is
             // still taken, and the touch later ends as a cancel.
             l->onTouchBegan = [n](Touch*, Event*) {
                 n->pause();
                 return true;
             };
         },
         nullptr, "claimer:c"},
        {"removed (its owner let go of it)", nullptr,
         [](EventDispatcherTest& t, EventListenerTouchOneByOne* l, Node*) {
             t.dispatcher->removeEventListener(l);
         },
         ""},
        {"ending while the dispatcher is off (a scene transition)", nullptr,
         [](EventDispatcherTest& t, EventListenerTouchOneByOne*, Node*) {
             // The dispatcher stays off through the move and the end, yet the claimer still gets a
             // cancel for its claimed touch.
             t.dispatcher->setEnabled(false);
         },
         "claimer:c"},
        // A node outside the running scene hears nothing, the end of its claim included; one
        // that came back hears the cancel, not the claim again: it missed what the touch did.
        {"its node taken out of the tree and kept", nullptr,
         [](EventDispatcherTest&, EventListenerTouchOneByOne*, Node* n) { n->removeFromParent(); },
         ""},
        {"its node taken out and resumed out there", nullptr,
         [](EventDispatcherTest&, EventListenerTouchOneByOne*, Node* n) {
             // Resuming a node that is outside the tree does not make its listener heard.
             n->removeFromParent();
             n->resume();
         },
         ""},
        {"its node taken out, ending while the dispatcher is off", nullptr,
         [](EventDispatcherTest& t, EventListenerTouchOneByOne*, Node* n) {
             n->removeFromParent();
             t.dispatcher->setEnabled(false);
         },
         ""},
        {"its node taken out and put back before the end", nullptr,
         [](EventDispatcherTest& t, EventListenerTouchOneByOne*, Node* n) {
             n->removeFromParent();
             // Back in the running scene, the node's listener is heard again, but only as a
             // cancel.
             t.scene->addChild(n);
         },
         "claimer:c"},
        {"its node taken out by its own began callback",
         [](EventDispatcherTest&, EventListenerTouchOneByOne* l, Node* n) {
             l->onTouchBegan = [n](Touch*, Event*) {
                 n->removeFromParent();
                 return true;
             };
         },
         nullptr, ""},
        {"its node taken out by its own move callback",
         [](EventDispatcherTest& t, EventListenerTouchOneByOne* l, Node* n) {
             // Once its move callback has taken the node out of the tree, the claimer hears
             // nothing of the end.
             l->onTouchMoved = [&t, n](Touch*, Event*) {
                 t.calls.push_back("claimer:m");
                 n->removeFromParent();
             };
         },
         nullptr, "claimer:m"},
        {"its node taken out by the end callback of a claimer called before it",
         [](EventDispatcherTest& t, EventListenerTouchOneByOne*, Node* n) {
             auto* first = t.recorder("first", true);
             first->onTouchEnded = [&t, n](Touch*, Event*) {
                 t.calls.push_back("first:e");
                 n->removeFromParent();
             };
             // The cancel handler matters only in the CANCELLED run, where `first` hears a cancel
             // instead of an end.
             first->onTouchCancelled = [&t, n](Touch*, Event*) {
                 t.calls.push_back("first:c");
                 n->removeFromParent();
             };
             t.dispatcher->addEventListenerWithFixedPriority(first, -1);
         },
         nullptr, "first:m claimer:m first:e"},
    };
    // Every case runs twice, once ending the touch with ENDED and once with CANCELLED.
    for (EventTouch::EventCode end : {EventTouch::EventCode::ENDED, EventTouch::EventCode::CANCELLED}) {
        for (const ClaimCase& c : cases) {
            SCOPED_TRACE(c.description);
            calls.clear();
            // Each case gets a fresh node and claimer. The claimer is retained so that its touch
            // lists can still be checked after a case removes it.
            Node* node = addNode(scene, 0);
            auto* listener = recorder("claimer", true);
            listener->retain();
            dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
            if (c.before) {
                c.before(*this, listener, node);
            }
            // The begin always claims the touch. Its log is cleared so that the expectation starts
            // from the move.
            began();
            calls.clear();
            if (c.after) {
                c.after(*this, listener, node);
            }
            dispatchTouches(EventTouch::EventCode::MOVED, {touch});
            dispatchTouches(end, {touch});
            std::string expected = c.expected;
            if (end == EventTouch::EventCode::CANCELLED) {
                // A cancelled touch is heard as a cancel by everyone.
                for (std::string::size_type at; (at = expected.find(":e")) != std::string::npos;) {
                    expected[at + 1] = 'c';
                }
            }
            EXPECT_EQ(joined(), expected);
            // Nothing of the touch is left behind: the GL view frees it after this dispatch.
            EXPECT_TRUE(listener->getClaimedTouches().empty());
            EXPECT_TRUE(listener->getInterruptedTouches().empty());
            // Some cases turn the dispatcher off, and the dispatcher outlives the case.
            dispatcher->setEnabled(true);
            // This removes the claimer along with any `first` that a case added at a fixed
            // priority.
            dispatcher->removeEventListenersForListenerID(EventListenerTouchOneByOne::LISTENER_ID);
            listener->release();
            // The node is detached whether or not the case already took it out of the tree.
            node->removeFromParent();
        }
    }
}

TEST_F(EventDispatcherTest, ClonesClaimNothing)
{
    auto* listener = recorder("claimer", true);
    // The lists are filled by hand, and the clone is expected to start with both lists empty
    // anyway.
    listener->getClaimedTouches().push_back(touch);
    listener->getInterruptedTouches().push_back(second);
    EventListenerTouchOneByOne* copy = listener->clone();
    EXPECT_TRUE(copy->getClaimedTouches().empty());
    EXPECT_TRUE(copy->getInterruptedTouches().empty());
}

TEST_F(EventDispatcherTest, AnInterruptedTouchIsCancelledOnceAmongOtherTouches)
{
    Node* node = addNode(scene, 0);
    dispatcher->addEventListenerWithSceneGraphPriority(recorder("claimer", true), node);
    // The claimer claims both touches. Pausing its node interrupts both claims.
    dispatchTouches(EventTouch::EventCode::BEGAN, {touch, second});
    node->pause();
    calls.clear();
    // Ending `second` while paused gives one cancel.
    dispatchTouches(EventTouch::EventCode::ENDED, {second});
    EXPECT_EQ(joined(), "claimer:c");
    node->resume();
    // After the resume, `second` has already been cancelled, so ending it again adds nothing.
    // `touch`, interrupted by the pause, still ends as a cancel. The log is not cleared in
    // between, so it reads "claimer:c claimer:c".
    dispatchTouches(EventTouch::EventCode::ENDED, {second});
    dispatchTouches(EventTouch::EventCode::ENDED, {touch});
    EXPECT_EQ(joined(), "claimer:c claimer:c");
}

TEST_F(EventDispatcherTest, DisabledDispatcherIgnoresEvents)
{
    int calls_ = 0;
    dispatcher->addCustomEventListener("ping", [&](EventCustom*) { ++calls_; });
    // The dispatch made while disabled is dropped rather than queued, so only the dispatch after
    // re-enabling counts.
    dispatcher->setEnabled(false);
    dispatcher->dispatchCustomEvent("ping");
    dispatcher->setEnabled(true);
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(calls_, 1);
}

TEST_F(EventDispatcherTest, RemoveAllKeepsInternalIds)
{
    int internal = 0;
    int plain = 0;
    dispatcher->addCustomEventListener("event_renderer_recreated", [&](EventCustom*) { ++internal; });
    dispatcher->addCustomEventListener("config_file_loaded", [&](EventCustom*) { ++plain; });
    // After removeAllEventListeners, the "event_renderer_recreated" listener is expected to remain
    // and the "config_file_loaded" one to go.
    dispatcher->removeAllEventListeners();
    dispatcher->dispatchCustomEvent("event_renderer_recreated");
    dispatcher->dispatchCustomEvent("config_file_loaded");
    EXPECT_EQ(internal, 1);
    EXPECT_EQ(plain, 0);
}

TEST_F(EventDispatcherTest, ListenerOfRemovedNodeIsReleased)
{
    Node* node = Node::create();
    // The test's retain keeps the node alive after it leaves the scene. The release below hands
    // the last reference to the pool.
    node->retain();
    scene->addChild(node);
    auto* listener = recorder("gone");
    listener->retain();
    dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    node->removeFromParent();
    node->release();
    // The pool drops the node's last reference (and the listener's creation reference); the
    // node's destructor removes its listeners, so only the test's own reference is left.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_FALSE(listener->isRegistered());
    EXPECT_EQ(listener->getReferenceCount(), 1u);
    listener->release();
}

// A node that records when it is freed.
class WatchedNode : public Node {
public:
    explicit WatchedNode(bool* freed) : freed_(freed) {}
    ~WatchedNode() override { *freed_ = true; }

private:
    bool* freed_;
};

// A callback may take its own node out of the tree, its only holder: the node's handler goes
// on after the callback (a table or list closed by its own tap), so the node is freed only
// once the callback has returned.
TEST_F(EventDispatcherTest, ANodeItsOwnListenerRemovesLivesUntilTheCallbackReturns)
{
    // Each kind drives a different dispatch path to the callback that detaches the node: a touch
    // begin, a claimed touch's end, or a custom event.
    enum class Kind { Began, Ended, Custom };
    const struct {
        const char* name;
        Kind kind;
    } cases[] = {{"touch began", Kind::Began},
                 {"touch ended", Kind::Ended},
                 {"custom event", Kind::Custom}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool freed = false;
        auto* node = new WatchedNode(&freed);
        node->init();
        scene->addChild(node);
        // After this release, the scene's child reference is the only one, so removeFromParent
        // would free the node unless the dispatch is still keeping it alive.
        node->release();  // the scene holds it alone
        bool aliveInCallback = false;
        auto removeNode = [&] {
            node->removeFromParent();
            // This is true only if the node is detached and its destructor has not yet run when
            // removeFromParent returns.
            aliveInCallback = !freed && node->getParent() == nullptr;
        };
        if (c.kind == Kind::Custom) {
            auto* listener = EventListenerCustom::create("leave", [&](EventCustom*) { removeNode(); });
            dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
            dispatcher->dispatchCustomEvent("leave");
        } else {
            auto* listener = EventListenerTouchOneByOne::create();
            listener->onTouchBegan = [&](Touch*, Event*) {
                if (c.kind == Kind::Began) {
                    removeNode();
                }
                // The listener claims the touch so that the end is delivered to it in the Ended
                // case.
                return true;
            };
            listener->onTouchEnded = [&](Touch*, Event*) { removeNode(); };
            dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
            began();
            if (c.kind == Kind::Ended) {
                dispatchTouches(EventTouch::EventCode::ENDED, {touch});
            }
        }
        EXPECT_TRUE(aliveInCallback);
        // By the end of the dispatch the node must be gone, so the dispatch holds it only for as
        // long as the callback runs.
        EXPECT_TRUE(freed);
    }
}

// ---- a listener removed and added back within one dispatch

// The kinds of listener a caller removes and adds back: how to make one that counts what it
// hears, and how to send it an event.
struct HeardKind {
    // `make` wraps a counting callback in a listener of this kind, and `send` dispatches one event
    // that such a listener hears.
    const char* name;
    std::function<EventListener*(std::function<void()>)> make;
    std::function<void(EventDispatcherTest&)> send;
};

// How a caller takes the listener away.
enum class Removal { Listener, Target, ListenerID, All, NodeGone };

// For example, {"S", "-S-"} means the listener is bound to a node, then inside one dispatch it is
// removed, bound to a new node, and removed again.
struct RegistrationCase {
    // The listener's registration before the dispatch ('F' fixed priority, 'S' scene graph),
    // then, inside it: '-' removed, 'F' or 'S' added back so.
    const char* before;
    const char* during;
};

// Whatever the caller does inside a dispatch, the listener ends up as the caller last left
// it: not hearing anything after a last removal (its owner may have freed what it uses), and
// hearing each later event once after a last addition. Nothing it does is heard in that
// dispatch.
TEST_F(EventDispatcherTest, AListenerEndsTheDispatchAsItsCallerLastLeftIt)
{
    const HeardKind kinds[] = {
        {"custom",
         [](std::function<void()> heard) {
             return EventListenerCustom::create("heard", [heard](EventCustom*) { heard(); });
         },
         [](EventDispatcherTest& test) { test.dispatcher->dispatchCustomEvent("heard"); }},
        {"touch",
         [](std::function<void()> heard) {
             auto* listener = EventListenerTouchOneByOne::create();
             listener->onTouchBegan = [heard](Touch*, Event*) {
                 heard();
                 return false;
             };
             return listener;
         },
         [](EventDispatcherTest& test) { test.began(); }},
        {"keyboard",
         [](std::function<void()> heard) {
             auto* listener = EventListenerKeyboard::create();
             listener->onKeyPressed = [heard](EventKeyboard::KeyCode, Event*) { heard(); };
             return listener;
         },
         [](EventDispatcherTest& test) {
             EventKeyboard event(EventKeyboard::KeyCode::KEY_SPACE, true);
             test.dispatcher->dispatchEvent(&event);
         }},
    };
    // The cases cover removal followed by re-adding in the same or the other form, single
    // removals, and sequences ending either way.
    const RegistrationCase registrations[] = {
        {"S", "-S-"}, {"S", "-S"}, {"S", "-S-S"}, {"S", "-F"}, {"S", "-F-"},
        {"F", "-F-"}, {"F", "-F"}, {"F", "-F-F"}, {"F", "-S"}, {"F", "-S-"},
    };
    const struct {
        const char* name;
        Removal removal;
    } removals[] = {
        {"removeEventListener", Removal::Listener},
        {"removeEventListenersForTarget", Removal::Target},
        {"removeEventListenersForListenerID", Removal::ListenerID},
        {"removeAllEventListeners", Removal::All},
        {"the node's destructor", Removal::NodeGone},
    };

    for (const HeardKind& kind : kinds) {
        for (const RegistrationCase& registration : registrations) {
            for (const auto& way : removals) {
                // For example, "S" and "-F-" give "S-F-".
                const std::string steps = std::string(registration.before) + registration.during;
                const bool byNode = way.removal == Removal::Target || way.removal == Removal::NodeGone;
                // Taken away through its node only while it is bound to one.
                bool boundAtEachRemoval = true;
                for (size_t i = 1; i < steps.size(); ++i) {
                    // A removal through the node needs the listener to be bound to a node at that
                    // moment, so each '-' must follow an 'S'. For "F-S", the '-' follows 'F'. For
                    // "S-F-", the last '-' follows 'F'. Both are skipped for Target and NodeGone.
                    boundAtEachRemoval &= steps[i] != '-' || steps[i - 1] == 'S';
                }
                if (byNode && !boundAtEachRemoval) {
                    continue;
                }
                SCOPED_TRACE(std::string(kind.name) + ", " + steps + ", by " + way.name);

                int heard = 0;
                EventListener* listener = kind.make([&heard] { ++heard; });
                listener->retain();
                // This is the count with the test's own reference only, before any registration.
                // The later checks add one for the dispatcher.
                const unsigned int unregistered = listener->getReferenceCount();
                Node* node = nullptr;
                bool nodeFreed = false;
                // Each scene-graph registration binds it to a fresh node, held by the scene alone.
                auto add = [&](char how) {
                    if (how == 'F') {
                        dispatcher->addEventListenerWithFixedPriority(listener, 1);
                        return;
                    }
                    // Each 'S' makes a new node that only the scene holds, so NodeGone frees it
                    // and relies on its destructor to unregister the listener.
                    node = new WatchedNode(&nodeFreed);
                    node->init();
                    scene->addChild(node);
                    node->release();
                    dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
                };
                auto remove = [&] {
                    switch (way.removal) {
                    case Removal::Listener:
                        dispatcher->removeEventListener(listener);
                        break;
                    case Removal::Target:
                        dispatcher->removeEventListenersForTarget(node);
                        break;
                    case Removal::ListenerID:
                        // A custom listener is removed by its event name, and any other kind by
                        // its listener id.
                        if (listener->getType() == EventListener::Type::CUSTOM) {
                            dispatcher->removeCustomEventListeners("heard");
                        } else {
                            dispatcher->removeEventListenersForListenerID(listener->getListenerID());
                        }
                        break;
                    case Removal::All:
                        dispatcher->removeAllEventListeners();
                        break;
                    case Removal::NodeGone:
                        node->removeFromParent();
                        break;
                    }
                };
                add(registration.before[0]);
                // The caller: heard before the listener in the same dispatch.
                bool edited = false;
                // The `edited` guard keeps the steps to the first send, because the caller is
                // heard on every later send as well.
                EventListener* caller = kind.make([&] {
                    if (edited) {
                        return;
                    }
                    edited = true;
                    for (const char* step = registration.during; *step != '\0'; ++step) {
                        if (*step == '-') {
                            remove();
                        } else {
                            add(*step);
                        }
                    }
                });
                // Priority -1 ranks ahead of both priority 1 and scene-graph registrations, so the
                // caller acts before the listener's turn.
                dispatcher->addEventListenerWithFixedPriority(caller, -1);

                kind.send(*this);
                EXPECT_TRUE(edited);
                // Even when the listener ends the steps registered, nothing done within the
                // dispatch may reach it there.
                EXPECT_EQ(heard, 0) << "nothing done in the dispatch is heard in it";

                // The listener ends registered when the last step is an addition: "S-S" ends
                // registered, and "S-S-" does not.
                const bool added = steps.back() != '-';
                heard = 0;
                kind.send(*this);
                EXPECT_EQ(heard, added ? 1 : 0);
                EXPECT_EQ(listener->isRegistered(), added);
                // However many additions and removals the steps made, a registered listener costs
                // exactly one dispatcher reference.
                EXPECT_EQ(listener->getReferenceCount(), unregistered + (added ? 1 : 0));

                // Cleanup removes both listeners. Removing one that is not registered is part of
                // normal use here.
                dispatcher->removeEventListener(listener);
                dispatcher->removeEventListener(caller);
                EXPECT_EQ(listener->getReferenceCount(), unregistered);
                listener->release();
                // This frees any node still bound to the listener, so the next iteration starts
                // with an empty scene.
                scene->removeAllChildren();
            }
        }
    }
}

// Gives a listener's callback member a startStop callback that sets that member again.
template <class Listener, class Callback>
void startStopOn(Listener* listener, Callback Listener::*member, std::vector<std::string>* heard)
{
    // The setter lambda assigns to the same member, so the callback that startStop produces can
    // install a replacement into that member while it is running.
    listener->*member = testsupport::startStop<Callback>(
        [listener, member](Callback next) { listener->*member = next; }, heard);
}

// A listener's callback may set the listener's callbacks again, its own among them, while it
// runs, and read what it captured afterwards.
TEST_F(EventDispatcherTest, AListenerCallbackMayReplaceItself)
{
    // Phase values index the member tables: Began 0, Moved 1, Ended 2, Cancelled 3, Interrupted 4.
    enum class Kind { OneByOne, AllAtOnce, Keyboard, Custom, Acceleration };
    enum class Phase { Began, Moved, Ended, Cancelled, Interrupted };
    using OneByOne = EventListenerTouchOneByOne;
    using AllAtOnce = EventListenerTouchAllAtOnce;
    const struct {
        const char* name;
        Kind kind;
        Phase phase;
    } cases[] = {
        {"touch began", Kind::OneByOne, Phase::Began},
        {"touch moved", Kind::OneByOne, Phase::Moved},
        {"touch ended", Kind::OneByOne, Phase::Ended},
        {"touch cancelled", Kind::OneByOne, Phase::Cancelled},
        {"touch of a paused listener ends", Kind::OneByOne, Phase::Interrupted},
        {"touches began", Kind::AllAtOnce, Phase::Began},
        {"touches moved", Kind::AllAtOnce, Phase::Moved},
        {"touches ended", Kind::AllAtOnce, Phase::Ended},
        {"touches cancelled", Kind::AllAtOnce, Phase::Cancelled},
        {"key pressed", Kind::Keyboard, Phase::Began},
        {"key released", Kind::Keyboard, Phase::Ended},
        {"custom event", Kind::Custom, Phase::Began},
        {"acceleration", Kind::Acceleration, Phase::Began},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> heard;
        Node* node = addNode(scene, 0);
        EventListener* listener = nullptr;
        if (c.kind == Kind::OneByOne) {
            // The recorder claims, so the later phases of each touch reach it.
            auto* touches = recorder("r", true);
            // By phase; a touch its paused listener held ends as a cancel.
            std::function<void(Touch*, Event*)> OneByOne::*const members[] = {
                nullptr, &OneByOne::onTouchMoved, &OneByOne::onTouchEnded,
                &OneByOne::onTouchCancelled, &OneByOne::onTouchCancelled};
            // onTouchBegan returns bool and so has a different type from the other phases. Its
            // table slot is null, and it is handled separately.
            if (c.phase == Phase::Began) {
                startStopOn(touches, &OneByOne::onTouchBegan, &heard);
            } else {
                startStopOn(touches, members[static_cast<int>(c.phase)], &heard);
            }
            listener = touches;
        } else if (c.kind == Kind::AllAtOnce) {
            auto* touches = AllAtOnce::create();
            std::function<void(const std::vector<Touch*>&, Event*)> AllAtOnce::*const members[] = {
                &AllAtOnce::onTouchesBegan, &AllAtOnce::onTouchesMoved, &AllAtOnce::onTouchesEnded,
                &AllAtOnce::onTouchesCancelled};
            // The all-at-once table has four entries, and no case pairs AllAtOnce with
            // Interrupted.
            startStopOn(touches, members[static_cast<int>(c.phase)], &heard);
            listener = touches;
        } else if (c.kind == Kind::Keyboard) {
            auto* keys = EventListenerKeyboard::create();
            startStopOn(keys,
                        c.phase == Phase::Began ? &EventListenerKeyboard::onKeyPressed
                                                : &EventListenerKeyboard::onKeyReleased,
                        &heard);
            listener = keys;
        } else if (c.kind == Kind::Custom) {
            // The placeholder callback is replaced by startStopOn before anything is dispatched.
            auto* custom = EventListenerCustom::create("again", [](EventCustom*) {});
            startStopOn(custom, &EventListenerCustom::onCustomEvent, &heard);
            listener = custom;
        } else {
            auto* motion = EventListenerAcceleration::create([](Acceleration*, Event*) {});
            startStopOn(motion, &EventListenerAcceleration::onAccelerationEvent, &heard);
            listener = motion;
        }
        dispatcher->addEventListenerWithSceneGraphPriority(listener, node);

        // Three rounds give the callback repeated chances to replace itself. The resulting log
        // must equal startStopRuns(3).
        for (int round = 0; round < 3; ++round) {
            if (c.kind == Kind::Keyboard) {
                EventKeyboard key(EventKeyboard::KeyCode::KEY_SPACE, c.phase == Phase::Began);
                dispatcher->dispatchEvent(&key);
            } else if (c.kind == Kind::Custom) {
                dispatcher->dispatchCustomEvent("again");
            } else if (c.kind == Kind::Acceleration) {
                EventAcceleration motion{Acceleration()};
                dispatcher->dispatchEvent(&motion);
            } else {
                // Every touch round begins and finishes a touch, even for the Moved phase, so that
                // no claim carries into the next round.
                dispatchTouches(EventTouch::EventCode::BEGAN, {touch});
                if (c.phase == Phase::Moved) {
                    dispatchTouches(EventTouch::EventCode::MOVED, {touch});
                }
                if (c.phase == Phase::Interrupted) {
                    // Pausing before the end makes the claimed touch end as a cancel, which
                    // reaches onTouchCancelled.
                    node->pause();
                }
                dispatchTouches(c.phase == Phase::Cancelled ? EventTouch::EventCode::CANCELLED
                                                            : EventTouch::EventCode::ENDED,
                                {touch});
                // The node is resumed so that the next round's begin reaches the listener again.
                node->resume();
            }
        }
        EXPECT_EQ(heard, testsupport::startStopRuns(3));
        // Detaching the node leaves the scene empty for the next case.
        node->removeFromParent();
    }
}

}  // namespace
