// The engine's services as a caller asks them directly, beside what a node forwards: keyed
// timers and per-frame updates at any priority, listeners the caller makes itself (bound to a
// node or at a fixed priority) and the events it dispatches, the action manager's pauses, a
// node's components, the director's pause and the scheduler's time scale.

#include <functional>
#include <string>
#include <utility>

#include "engine/foundation/Director.h"
#include "engine/foundation/EventAcceleration.h"
#include "engine/foundation/EventCustom.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/EventListenerAcceleration.h"
#include "engine/foundation/EventListenerCustom.h"
#include "engine/foundation/EventListenerKeyboard.h"
#include "engine/foundation/EventListenerTouch.h"
#include "engine/foundation/Scheduler.h"
#include "engine/platform/GLView.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Node.h"
#include "fuzz/callers/Hostile.h"
#include "fuzz/callers/World.h"

namespace callers {

using engine::Director;
using engine::Node;

namespace {

std::string keyName(int argument)
{
    return "k" + std::to_string(argument);
}

std::string eventName(int argument)
{
    return "e" + std::to_string(argument);
}

// A listener's callbacks are hooks of the node it stands for, found by number each time: a
// listener at a fixed priority outlives its node. A listener bound to the node is the node's
// own, and is called only while the node runs.
class ListenerHook {
public:
    ListenerHook(int id, bool bound) : id_(id), bound_(bound) {}
    void operator()() const
    {
        World& world = World::current();
        Node* node = world.node(id_);
        if (node == nullptr) {
            return;
        }
        if (bound_) {
            world.listenerCalled(id_, node, "a listener bound to it");
        }
        world.fire(id_, node, Hook::Listener, false);
    }

private:
    int id_;
    bool bound_;
};

// The engine has no class for a focus listener: a caller that wants the widgets' focus events
// writes its own, of the focus type and under the focus events' id.
class FocusListener : public engine::EventListener {
public:
    static FocusListener* create(const std::function<void(engine::Event*)>& callback)
    {
        auto* listener = new FocusListener();
        listener->init(Type::FOCUS, "__engine_focus_event", callback);
        listener->autorelease();
        return listener;
    }
    FocusListener* clone() override { return create(onEvent_); }

private:
    FocusListener() = default;
};

// A listener bound to the node, or at a fixed priority (first or last by the argument).
void addListener(engine::EventDispatcher* dispatcher, engine::EventListener* listener, Node* node,
                 bool bound, int argument)
{
    if (listener == nullptr) {
        return;
    }
    if (bound) {
        dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    } else {
        dispatcher->addEventListenerWithFixedPriority(listener, argument != 0 ? -1 : 1);
    }
}

void addTouchListener(Node* node, int id, bool bound, bool claims, bool allAtOnce)
{
    engine::EventDispatcher* dispatcher = node->getEventDispatcher();
    const ListenerHook told(id, bound);
    if (allAtOnce) {
        auto* listener = engine::EventListenerTouchAllAtOnce::create();
        auto each = [told](const std::vector<engine::Touch*>&, engine::Event*) { told(); };
        listener->onTouchesBegan = each;
        listener->onTouchesMoved = each;
        listener->onTouchesEnded = each;
        listener->onTouchesCancelled = each;
        dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
        return;
    }
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(claims);
    listener->onTouchBegan = [told, claims](engine::Touch*, engine::Event*) {
        told();
        return claims;
    };
    auto each = [told](engine::Touch*, engine::Event*) { told(); };
    listener->onTouchMoved = each;
    listener->onTouchEnded = each;
    listener->onTouchCancelled = each;
    if (bound) {
        dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    } else {
        dispatcher->addEventListenerWithFixedPriority(listener, claims ? -1 : 1);
    }
}

}  // namespace

// A keyed timer whose call sets up the same key again, with another interval, from inside
// its own call, as a caller that reschedules on the fly does.
class SelfSchedulingTimer {
public:
    SelfSchedulingTimer(int id, std::string key, int round)
        : id_(id), key_(std::move(key)), round_(round)
    {
    }
    void operator()(float) const
    {
        World& world = World::current();
        Node* target = world.node(id_);
        if (target == nullptr) {
            return;
        }
        world.timerCalled(id_, target, "a keyed timer that schedules itself");
        world.fire(id_, target, Hook::Update, false);
        target = world.node(id_);
        if (target == nullptr) {
            return;
        }
        const int next = (round_ + 1) % 3;
        target->getScheduler()->schedule(SelfSchedulingTimer(id_, key_, next), target,
                                         0.05f * static_cast<float>(next), 2, 0.0f,
                                         !target->isRunning(), key_);
    }

private:
    int id_;
    std::string key_;
    int round_;
};

void World::serve(const Step& step, Node* node)
{
    Director* director = Director::getInstanceIfExists();
    if (static_cast<Service>(step.x % kServices) == Service::AutoreleaseLoose) {
        // Any time, the director's end and the destructors it runs included.
        (new LooseObject())->autorelease();
        return;
    }
    if (node == nullptr || director == nullptr || endedDirector()) {
        return;
    }
    const int id = idOf(node);
    const int argument = serviceArgument(step);
    engine::Scheduler* scheduler = node->getScheduler();
    engine::EventDispatcher* dispatcher = node->getEventDispatcher();
    auto timer = [id](float) {
        World& world = World::current();
        if (Node* target = world.node(id)) {
            world.timerCalled(id, target, "a keyed timer");
            world.fire(id, target, Hook::Update, false);
        }
    };
    switch (static_cast<Service>(step.x % kServices)) {
        case Service::KeyedTimerEveryFrame:
            scheduler->schedule(timer, node, 0.0f, engine::Scheduler::kRepeatForever, 0.0f,
                                !node->isRunning(), keyName(argument));
            return;
        case Service::KeyedTimerThreeTimes:
            scheduler->schedule(timer, node, 0.1f, 2, 0.0f, !node->isRunning(), keyName(argument));
            return;
        case Service::UnscheduleKeyedTimer:
            scheduler->unschedule(keyName(argument), node);
            return;
        case Service::UpdateAtPriority:
            scheduler->scheduleUpdate(node, argument, !node->isRunning());
            return;
        case Service::UnscheduleAll:
            scheduler->unscheduleAllForTarget(node);
            return;
        case Service::PauseInScheduler:
            scheduler->pauseTarget(node);
            return;
        case Service::ResumeInScheduler:
            // A node outside the tree that its caller resumes runs by the caller's choice.
            if (node->isRunning()) {
                scheduler->resumeTarget(node);
            }
            return;
        case Service::ListenBound:
        case Service::ListenFixed: {
            const bool bound = static_cast<Service>(step.x % kServices) == Service::ListenBound;
            const ListenerHook told(id, bound);
            auto* listener = engine::EventListenerCustom::create(
                eventName(argument), [told](engine::EventCustom*) { told(); });
            if (bound) {
                dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
            } else {
                dispatcher->addEventListenerWithFixedPriority(listener, 1 + argument);
            }
            return;
        }
        case Service::TouchOneByOneBound:
            addTouchListener(node, id, true, argument != 0, false);
            return;
        case Service::TouchAllAtOnceBound:
            addTouchListener(node, id, true, false, true);
            return;
        case Service::TouchOneByOneFixed:
            addTouchListener(node, id, false, argument != 0, false);
            return;
        case Service::DispatchCustom:
            dispatcher->dispatchCustomEvent(eventName(argument));
            return;
        case Service::RemoveListeners:
            dispatcher->removeEventListenersForTarget(node, argument != 0);
            return;
        case Service::PauseListeners:
            dispatcher->pauseEventListenersForTarget(node, argument != 0);
            return;
        case Service::ResumeListeners:
            if (node->isRunning()) {
                dispatcher->resumeEventListenersForTarget(node, argument != 0);
            }
            return;
        case Service::EnableDispatcher:
            dispatcher->setEnabled(argument != 0);
            return;
        case Service::RemoveCustomListeners:
            dispatcher->removeCustomEventListeners(eventName(argument));
            return;
        case Service::PauseActions:
            node->getActionManager()->pauseTarget(node);
            return;
        case Service::ResumeActions:
            if (node->isRunning()) {
                node->getActionManager()->resumeTarget(node);
            }
            return;
        case Service::RemoveEveryAction:
            node->getActionManager()->removeAllActions();
            return;
        case Service::AddComponent:
            node->addComponent(ActingComponent::create("c" + std::to_string(argument)));
            return;
        case Service::RemoveComponent:
            node->removeComponent("c" + std::to_string(argument));
            return;
        case Service::RemoveAllComponents:
            node->removeAllComponents();
            return;
        case Service::PauseDirector:
            director->pause();
            return;
        case Service::ResumeDirector:
            director->resume();
            return;
        case Service::TimeScale:
            scheduler->setTimeScale(static_cast<float>(argument));
            return;
        case Service::MultipleTouches:
            if (engine::GLView* view = director->getOpenGLView()) {
                view->setMultipleTouchEnabled(argument != 0);
            }
            return;
        case Service::RunTween:
            if (!endedDirector()) {
                node->runAction(ActingTween::create(0.1f, "v" + std::to_string(argument)));
            }
            return;
        case Service::LoadImageAsync:
            askForImage(node, argument);
            return;
        case Service::KeyboardBound:
        case Service::KeyboardFixed: {
            const bool bound = step.x % kServices == static_cast<int>(Service::KeyboardBound);
            const ListenerHook told(id, bound);
            auto* listener = engine::EventListenerKeyboard::create();
            auto each = [told](engine::EventKeyboard::KeyCode, engine::Event*) { told(); };
            listener->onKeyPressed = each;
            listener->onKeyReleased = each;
            addListener(dispatcher, listener, node, bound, argument);
            return;
        }
        case Service::AccelerationBound:
        case Service::AccelerationFixed: {
            const bool bound = step.x % kServices == static_cast<int>(Service::AccelerationBound);
            const ListenerHook told(id, bound);
            addListener(dispatcher,
                        engine::EventListenerAcceleration::create(
                            [told](engine::Acceleration*, engine::Event*) { told(); }),
                        node, bound, argument);
            return;
        }
        case Service::FocusBound:
        case Service::FocusFixed: {
            const bool bound = step.x % kServices == static_cast<int>(Service::FocusBound);
            const ListenerHook told(id, bound);
            addListener(dispatcher, FocusListener::create([told](engine::Event*) { told(); }), node,
                        bound, argument);
            return;
        }
        case Service::DispatchAcceleration: {
            engine::EventAcceleration event(engine::Acceleration(0.0, argument, 1.0, 0.0));
            dispatcher->dispatchEvent(&event);
            return;
        }
        case Service::IdleCheck: {
            // What the check captured lives in the check, and its answer is read from there
            // after the hook, as a caller's check reads its own state: a check the hook
            // replaced or cleared would read freed memory.
            const std::string answer = argument != 0 ? "idle, by the caller's own state" : "";
            scheduler->setPerFrameIdleCheck(node, [id, answer] {
                World& world = World::current();
                if (Node* target = world.node(id)) {
                    world.fire(id, target, Hook::Update, false);
                }
                return !answer.empty();
            });
            return;
        }
        case Service::TimerSetUpFromItself:
            scheduler->schedule(SelfSchedulingTimer(id, keyName(argument), 0), node, 0.0f, 2,
                                0.0f, !node->isRunning(), keyName(argument));
            return;
        case Service::AddComponentBack:
            // Back to the node it is leaving or joining; one component has one owner.
            if (componentInHook_ != nullptr && (componentInHook_->getOwner() == nullptr ||
                                                componentInHook_->getOwner() == node)) {
                node->addComponent(componentInHook_);
            }
            return;
        case Service::AutoreleaseLoose:
        case Service::Count:
            return;
    }
}

}  // namespace callers
