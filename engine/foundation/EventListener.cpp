/*
 * Implements the base listener's state handling and the five concrete listener kinds. Each create
 * allocates without throwing, runs init, and returns an autoreleased object or null. Each
 * non-touch init puts a forwarding lambda into the base onEvent_: it unpacks the event and calls a
 * copy of the public callback. The touch kinds pass no forwarder and are judged by their own touch
 * callbacks instead. Disabling or pausing moves claimed touches aside to be cancelled later, while
 * unregistering forgets them. Each clone copies the callbacks into a fresh listener.
 */
#include "engine/foundation/EventListener.h"

#include "engine/foundation/CallbackGuards.h"
#include "engine/foundation/EventAcceleration.h"
#include "engine/foundation/EventCustom.h"
#include "engine/foundation/EventKeyboard.h"
#include "engine/foundation/EventListenerAcceleration.h"
#include "engine/foundation/EventListenerCustom.h"
#include "engine/foundation/EventListenerKeyboard.h"
#include "engine/foundation/EventListenerTouch.h"
#include "engine/foundation/Log.h"

#include <algorithm>
#include <new>

namespace engine {

// The ids are compared by value; they live for the whole process.
const std::string EventListenerTouchOneByOne::LISTENER_ID = "__engine_touch_one_by_one";
const std::string EventListenerTouchAllAtOnce::LISTENER_ID = "__engine_touch_all_at_once";
const std::string EventListenerKeyboard::LISTENER_ID = "__engine_keyboard";
const std::string EventListenerAcceleration::LISTENER_ID = "__engine_acceleration";

// ---- EventListener

EventListener::EventListener() = default;

EventListener::~EventListener() = default;

// Resets the registration, pause and enabled state along with the callback. It always returns
// true, so a create of these kinds fails only on allocation, or on an empty acceleration callback.
bool EventListener::init(Type type, const ListenerID& listenerID,
                         const std::function<void(Event*)>& callback)
{
    onEvent_ = callback;
    type_ = type;
    listenerID_ = listenerID;
    registered_ = false;
    paused_ = false;
    enabled_ = true;
    return true;
}

// Each call with false interrupts claims, even when the listener was already disabled. Enabling it
// again does not give the set-aside touches back to the claimed list.
void EventListener::setEnabled(bool enabled)
{
    enabled_ = enabled;
    if (!enabled) {
        interruptClaims();
    }
}

// Pausing behaves the same way: unpausing leaves the interrupted touches waiting for their cancel.
void EventListener::setPaused(bool paused)
{
    paused_ = paused;
    if (paused) {
        interruptClaims();
    }
}

// Unregistering clears both touch lists, so no cancel will ever be delivered to this listener for
// those touches.
void EventListener::setRegistered(bool registered)
{
    registered_ = registered;
    if (!registered) {
        forgetClaims();
    }
}

// The base is available when the onEvent_ forwarder is set. The touch kinds pass nullptr to init
// and so override this check.
bool EventListener::checkAvailable()
{
    return static_cast<bool>(onEvent_);
}

// ---- EventListenerTouchOneByOne

EventListenerTouchOneByOne::EventListenerTouchOneByOne() = default;

EventListenerTouchOneByOne::~EventListenerTouchOneByOne() = default;

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create()
{
    // A nothrow new yields null when allocation fails, and deleting null does nothing. If init
    // fails, the object is freed before it is ever autoreleased.
    auto* listener = new (std::nothrow) EventListenerTouchOneByOne();
    if (listener != nullptr && listener->init()) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerTouchOneByOne::init()
{
    // onEvent_ stays empty because touch callbacks are reached by touch type rather than through
    // the generic forwarder.
    return EventListener::init(Type::TOUCH_ONE_BY_ONE, LISTENER_ID, nullptr);
}

bool EventListenerTouchOneByOne::checkAvailable()
{
    // Only onTouchBegan counts, since without it the listener could never claim a touch for the
    // other three callbacks.
    return static_cast<bool>(onTouchBegan);
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone()
{
    EventListenerTouchOneByOne* copy = create();
    if (copy == nullptr) {
        return nullptr;
    }
    copy->onTouchBegan = onTouchBegan;
    copy->onTouchMoved = onTouchMoved;
    copy->onTouchEnded = onTouchEnded;
    copy->onTouchCancelled = onTouchCancelled;
    copy->needSwallow_ = needSwallow_;
    // The claimed touches stay with this listener: a copy that inherited them would receive
    // moves and ends of touches it never began, after the touches may be gone.
    return copy;
}

// Appends rather than replaces. For example, claimed {A,B} with interrupted {C} becomes
// interrupted {C,A,B} and claimed {}.
void EventListenerTouchOneByOne::interruptClaims()
{
    interruptedTouches_.insert(interruptedTouches_.end(), claimedTouches_.begin(),
                               claimedTouches_.end());
    claimedTouches_.clear();
}

void EventListenerTouchOneByOne::forgetClaims()
{
    claimedTouches_.clear();
    interruptedTouches_.clear();
}

// Each lambda call removes only the first matching entry in that list.
bool EventListenerTouchOneByOne::dropClaim(Touch* touch, bool alsoListening)
{
    auto drop = [touch](std::vector<Touch*>& touches) {
        const auto found = std::find(touches.begin(), touches.end(), touch);
        if (found == touches.end()) {
            return false;
        }
        touches.erase(found);
        return true;
    };
    // The interrupted list is searched into its own variable first, so it is always cleaned.
    // Written after the ||, it would be skipped whenever the claimed list matched.
    const bool interrupted = drop(interruptedTouches_);
    // With alsoListening false the claimed list is untouched. For example, touch T held only as
    // claimed returns false and stays claimed, but with true it is removed and the call returns
    // true.
    return (alsoListening && drop(claimedTouches_)) || interrupted;
}

// ---- EventListenerTouchAllAtOnce

EventListenerTouchAllAtOnce::EventListenerTouchAllAtOnce() = default;

EventListenerTouchAllAtOnce::~EventListenerTouchAllAtOnce() = default;

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create()
{
    auto* listener = new (std::nothrow) EventListenerTouchAllAtOnce();
    if (listener != nullptr && listener->init()) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerTouchAllAtOnce::init()
{
    return EventListener::init(Type::TOUCH_ALL_AT_ONCE, LISTENER_ID, nullptr);
}

bool EventListenerTouchAllAtOnce::checkAvailable()
{
    // Any one of the four callbacks is enough to make this listener available.
    return onTouchesBegan || onTouchesMoved || onTouchesEnded || onTouchesCancelled;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::clone()
{
    EventListenerTouchAllAtOnce* copy = create();
    if (copy == nullptr) {
        return nullptr;
    }
    copy->onTouchesBegan = onTouchesBegan;
    copy->onTouchesMoved = onTouchesMoved;
    copy->onTouchesEnded = onTouchesEnded;
    copy->onTouchesCancelled = onTouchesCancelled;
    return copy;
}

// ---- EventListenerKeyboard

EventListenerKeyboard::EventListenerKeyboard() = default;

EventListenerKeyboard::~EventListenerKeyboard() = default;

EventListenerKeyboard* EventListenerKeyboard::create()
{
    auto* listener = new (std::nothrow) EventListenerKeyboard();
    if (listener != nullptr && listener->init()) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerKeyboard::init()
{
    // The public callbacks here and below run as copies: one may set the listener's callbacks
    // again, its own among them, while it runs.
    auto forward = [this](Event* event) {
        // The cast assumes the event really is an EventKeyboard, because nothing here checks the
        // event type.
        auto* keyboardEvent = static_cast<EventKeyboard*>(event);
        // A key-down goes only to onKeyPressed and a key-up only to onKeyReleased. If the matching
        // callback is empty, the event is ignored.
        if (keyboardEvent->isPressed()) {
            if (onKeyPressed) {
                callCopy(onKeyPressed, keyboardEvent->getKeyCode(), event);
            }
        } else if (onKeyReleased) {
            callCopy(onKeyReleased, keyboardEvent->getKeyCode(), event);
        }
    };
    return EventListener::init(Type::KEYBOARD, LISTENER_ID, forward);
}

bool EventListenerKeyboard::checkAvailable()
{
    return onKeyPressed || onKeyReleased;
}

EventListenerKeyboard* EventListenerKeyboard::clone()
{
    EventListenerKeyboard* copy = create();
    if (copy == nullptr) {
        return nullptr;
    }
    copy->onKeyPressed = onKeyPressed;
    copy->onKeyReleased = onKeyReleased;
    return copy;
}

// ---- EventListenerAcceleration

EventListenerAcceleration::EventListenerAcceleration() = default;

EventListenerAcceleration::~EventListenerAcceleration() = default;

EventListenerAcceleration* EventListenerAcceleration::create(
    const std::function<void(Acceleration*, Event*)>& callback)
{
    // The callback is checked before allocation, so nothing is created or leaked when it is empty.
    if (!callback) {
        log("EventListenerAcceleration::create: the callback is empty");
        return nullptr;
    }
    auto* listener = new (std::nothrow) EventListenerAcceleration();
    if (listener != nullptr && listener->init(callback)) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerAcceleration::init(const std::function<void(Acceleration*, Event*)>& callback)
{
    auto forward = [this](Event* event) {
        // Checked at every call too: the public callback can be emptied after creation.
        if (onAccelerationEvent) {
            auto* accelerationEvent = static_cast<EventAcceleration*>(event);
            callCopy(onAccelerationEvent, accelerationEvent->getAcceleration(), event);
        }
    };
    if (!EventListener::init(Type::ACCELERATION, LISTENER_ID, forward)) {
        return false;
    }
    // The callback is stored after the base init succeeds. Since the forwarder reads the member at
    // call time, this order is harmless.
    onAccelerationEvent = callback;
    return true;
}

bool EventListenerAcceleration::checkAvailable()
{
    return static_cast<bool>(onAccelerationEvent);
}

EventListenerAcceleration* EventListenerAcceleration::clone()
{
    // The clone goes through the same empty-callback check, so cloning a listener whose callback
    // was emptied yields null.
    return create(onAccelerationEvent);
}

// ---- EventListenerCustom

EventListenerCustom::EventListenerCustom() = default;

EventListenerCustom::~EventListenerCustom() = default;

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 const std::function<void(EventCustom*)>& callback)
{
    auto* listener = new (std::nothrow) EventListenerCustom();
    if (listener != nullptr && listener->init(eventName, callback)) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerCustom::init(const std::string& eventName,
                               const std::function<void(EventCustom*)>& callback)
{
    // The callback is stored before the forwarder is built. The event name becomes the listener id
    // that events are matched against.
    onCustomEvent = callback;
    auto forward = [this](Event* event) {
        if (onCustomEvent) {
            callCopy(onCustomEvent, static_cast<EventCustom*>(event));
        }
    };
    return EventListener::init(Type::CUSTOM, eventName, forward);
}

bool EventListenerCustom::checkAvailable()
{
    // Both must hold: the forwarder is always set by init, so in practice this is false only while
    // onCustomEvent is empty, whether from creation or emptied later.
    return EventListener::checkAvailable() && static_cast<bool>(onCustomEvent);
}

EventListenerCustom* EventListenerCustom::clone()
{
    // The listener id doubles as the event name, so the clone listens for the same custom events.
    return create(getListenerID(), onCustomEvent);
}

}  // namespace engine
