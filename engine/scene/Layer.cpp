/*
 * Gives a window-sized node switches for touch, keyboard and accelerometer input. Each switch
 * creates or removes a dispatcher listener whose lambdas call this layer's virtual handlers, so
 * subclass overrides receive the events. The default handlers forward touches to a script engine
 * only for the direct script type, and key releases and acceleration for any script type but none.
 * The forwarding goes through sendToScript with a stack-allocated payload. Changing touch mode or
 * swallowing while enabled rebuilds the touch listener.
 */
#include "engine/scene/Layer.h"

#include <new>

#include "engine/foundation/Director.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/EventListenerAcceleration.h"
#include "engine/foundation/EventListenerKeyboard.h"
#include "engine/foundation/EventListenerTouch.h"
#include "engine/foundation/ScriptEngineManager.h"
#include "engine/foundation/StringUtils.h"
#include "engine/platform/Device.h"

namespace engine {

namespace {

// Script event kinds and touch phases of the layer's script hooks.
constexpr int kTouchEvent = 4;
constexpr int kTouchesEvent = 5;
constexpr int kKeypadEvent = 6;
constexpr int kAccelerometerEvent = 7;
constexpr int kPhaseBegan = 0;
constexpr int kPhaseMoved = 1;
constexpr int kPhaseEnded = 2;
constexpr int kPhaseCancelled = 3;

// Payloads handed to the script engine by address; each lives on the caller's stack and is valid
// only during that deliverEvent call.
struct TouchScriptData {
    int phase;
    void* layer;
    Touch* touch;
    Event* event;
};

struct TouchesScriptData {
    int phase;
    void* layer;
    // Points at the caller's vector rather than copying it.
    const std::vector<Touch*>* touches;
    Event* event;
};

struct KeypadScriptData {
    void* layer;
    int keyCode;
};

struct AccelerometerScriptData {
    void* layer;
    Acceleration* acceleration;
};

int sendToScript(int kind, void* data)
{
    // With no registered engine every hook reports 0, which onTouchBegan reads as not claiming the
    // touch.
    ScriptEngineInterface* engine = ScriptEngineManager::registeredEngine();
    if (engine == nullptr) {
        return 0;
    }
    ScriptEvent event{kind, data};
    return engine->deliverEvent(&event);
}

}  // namespace

Layer* Layer::create()
{
    auto* layer = new (std::nothrow) Layer();
    if (layer != nullptr && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

Layer::Layer()
{
    // Paired with the centred anchor; both are set here so init does not overwrite them.
    ignoreAnchorPointForPosition_ = true;
    Node::setAnchorPoint(Vec2(0.5f, 0.5f));
}

Layer::~Layer() = default;

bool Layer::init()
{
    // The layer starts the size of the window; position and anchor are left as the constructor set
    // them.
    setContentSize(director_->getWinSize());
    return true;
}

std::string Layer::getDescription() const
{
    return StringUtils::format("<Layer | Tag = %d>", getTag());
}

// ---- input switches

void Layer::setTouchEnabled(bool enabled)
{
    // Repeating the current state is a no-op, so listeners are never registered twice.
    if (touchEnabled_ == enabled) {
        return;
    }
    touchEnabled_ = enabled;
    if (!enabled) {
        // The listener pointer is cleared after removal because the enable branch below skips
        // creation while it is non-null.
        getEventDispatcher()->removeEventListener(touchListener_);
        touchListener_ = nullptr;
        return;
    }
    if (touchListener_ != nullptr) {
        return;
    }
    // The mode is read only when the listener is built, so later mode changes need a rebuild.
    if (touchMode_ == kTouchModeOneByOne) {
        EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
        if (listener == nullptr) {
            return;
        }
        // Swallowing is fixed at creation and applies only to one-by-one delivery; the all-at-once
        // listener has no such setting.
        listener->setSwallowTouches(swallowsTouches_);
        // The lambdas capture this, so handler overrides in subclasses are reached through virtual
        // dispatch.
        listener->onTouchBegan = [this](Touch* touch, Event* event) {
            return onTouchBegan(touch, event);
        };
        listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
        listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
        listener->onTouchCancelled = [this](Touch* touch, Event* event) {
            onTouchCancelled(touch, event);
        };
        touchListener_ = listener;
    } else {
        EventListenerTouchAllAtOnce* listener = EventListenerTouchAllAtOnce::create();
        if (listener == nullptr) {
            return;
        }
        listener->onTouchesBegan = [this](const std::vector<Touch*>& touches, Event* event) {
            onTouchesBegan(touches, event);
        };
        listener->onTouchesMoved = [this](const std::vector<Touch*>& touches, Event* event) {
            onTouchesMoved(touches, event);
        };
        listener->onTouchesEnded = [this](const std::vector<Touch*>& touches, Event* event) {
            onTouchesEnded(touches, event);
        };
        listener->onTouchesCancelled = [this](const std::vector<Touch*>& touches, Event* event) {
            onTouchesCancelled(touches, event);
        };
        touchListener_ = listener;
    }
    // Scene-graph priority ties delivery order to this node's place in the tree.
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_, this);
}

void Layer::setTouchMode(int mode)
{
    if (touchMode_ == mode) {
        return;
    }
    touchMode_ = mode;
    if (touchEnabled_) {
        // Disabling first is required: with touchEnabled_ already true, setTouchEnabled(true)
        // would return at its first check and keep the old listener.
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setSwallowsTouches(bool swallowsTouches)
{
    if (swallowsTouches_ == swallowsTouches) {
        return;
    }
    swallowsTouches_ = swallowsTouches;
    if (touchEnabled_) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setKeyboardEnabled(bool enabled)
{
    if (keyboardEnabled_ == enabled) {
        return;
    }
    keyboardEnabled_ = enabled;
    // Any previous listener is removed before the flag is acted on, so at most one keyboard
    // listener is registered.
    if (keyboardListener_ != nullptr) {
        getEventDispatcher()->removeEventListener(keyboardListener_);
        keyboardListener_ = nullptr;
    }
    if (!enabled) {
        return;
    }
    EventListenerKeyboard* listener = EventListenerKeyboard::create();
    if (listener == nullptr) {
        return;
    }
    listener->onKeyPressed = [this](EventKeyboard::KeyCode key, Event* event) {
        onKeyPressed(key, event);
    };
    listener->onKeyReleased = [this](EventKeyboard::KeyCode key, Event* event) {
        onKeyReleased(key, event);
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    keyboardListener_ = listener;
}

void Layer::setAccelerometerEnabled(bool enabled)
{
    if (accelerometerEnabled_ == enabled) {
        return;
    }
    accelerometerEnabled_ = enabled;
    // Switches the device sensor itself, not just this layer's listener.
    Device::setAccelerometerEnabled(enabled);
    if (accelerationListener_ != nullptr) {
        getEventDispatcher()->removeEventListener(accelerationListener_);
        accelerationListener_ = nullptr;
    }
    if (!enabled) {
        return;
    }
    EventListenerAcceleration* listener = EventListenerAcceleration::create(
        [this](Acceleration* acceleration, Event* event) { onAcceleration(acceleration, event); });
    if (listener == nullptr) {
        return;
    }
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    accelerationListener_ = listener;
}

void Layer::setAccelerometerInterval(double interval)
{
    if (accelerometerEnabled_ && isRunning()) {
        // The interval is not stored, so a call made while disabled or before the layer is running
        // has no effect.
        Device::setAccelerometerInterval(static_cast<float>(interval));
    }
}

// ---- default handlers

bool Layer::legacyTouchBegan(Touch* /*touch*/, Event* /*event*/)
{
    return false;
}

void Layer::legacyTouchMoved(Touch* /*touch*/, Event* /*event*/) {}

void Layer::legacyTouchEnded(Touch* /*touch*/, Event* /*event*/) {}

void Layer::legacyTouchCancelled(Touch* /*touch*/, Event* /*event*/) {}

void Layer::legacyTouchesBegan(const std::vector<Touch*>& /*touches*/, Event* /*event*/) {}

void Layer::legacyTouchesMoved(const std::vector<Touch*>& /*touches*/, Event* /*event*/) {}

void Layer::legacyTouchesEnded(const std::vector<Touch*>& /*touches*/, Event* /*event*/) {}

void Layer::legacyTouchesCancelled(const std::vector<Touch*>& /*touches*/, Event* /*event*/) {}

bool Layer::onTouchBegan(Touch* touch, Event* event)
{
    // Only the direct script type lets the script decide; a nonzero result claims the touch.
    if (scriptType_ == ScriptEngineManager::kScriptTypeDirect) {
        return executeScriptTouchHandler(kPhaseBegan, touch, event) != 0;
    }
    // Without that script type every touch is claimed, so its moved, ended and cancelled phases
    // reach this layer.
    return true;
}

void Layer::onTouchMoved(Touch* touch, Event* event)
{
    executeScriptTouchHandler(kPhaseMoved, touch, event);
}

void Layer::onTouchEnded(Touch* touch, Event* event)
{
    executeScriptTouchHandler(kPhaseEnded, touch, event);
}

void Layer::onTouchCancelled(Touch* touch, Event* event)
{
    executeScriptTouchHandler(kPhaseCancelled, touch, event);
}

void Layer::onTouchesBegan(const std::vector<Touch*>& touches, Event* event)
{
    executeScriptTouchesHandler(kPhaseBegan, touches, event);
}

void Layer::onTouchesMoved(const std::vector<Touch*>& touches, Event* event)
{
    executeScriptTouchesHandler(kPhaseMoved, touches, event);
}

void Layer::onTouchesEnded(const std::vector<Touch*>& touches, Event* event)
{
    executeScriptTouchesHandler(kPhaseEnded, touches, event);
}

void Layer::onTouchesCancelled(const std::vector<Touch*>& touches, Event* event)
{
    executeScriptTouchesHandler(kPhaseCancelled, touches, event);
}

void Layer::didAccelerate(Acceleration* /*acceleration*/) {}

void Layer::onAcceleration(Acceleration* acceleration, Event* /*event*/)
{
    // Unlike touches, acceleration is sent for any script type other than none.
    if (scriptType_ != ScriptEngineManager::kScriptTypeNone) {
        AccelerometerScriptData data{this, acceleration};
        sendToScript(kAccelerometerEvent, &data);
    }
}

void Layer::registerWithTouchDispatcher() {}

void Layer::keyPressed(int /*keyCode*/) {}

void Layer::keyReleased(int /*keyCode*/) {}

// Key presses are ignored by default; only releases reach the script.
void Layer::onKeyPressed(EventKeyboard::KeyCode /*keyCode*/, Event* /*event*/) {}

void Layer::onKeyReleased(EventKeyboard::KeyCode keyCode, Event* /*event*/)
{
    if (scriptType_ != ScriptEngineManager::kScriptTypeNone) {
        // The key code is passed to the script as its integer value.
        KeypadScriptData data{this, static_cast<int>(keyCode)};
        sendToScript(kKeypadEvent, &data);
    }
}

void Layer::keyBackClicked() {}

void Layer::keyMenuClicked() {}

int Layer::executeScriptTouchHandler(int phase, Touch* touch, Event* event)
{
    // Shared guard for all four touch phases; a nonzero result from the script is returned
    // unchanged.
    if (scriptType_ != ScriptEngineManager::kScriptTypeDirect) {
        return 0;
    }
    TouchScriptData data{phase, this, touch, event};
    return sendToScript(kTouchEvent, &data);
}

int Layer::executeScriptTouchesHandler(int phase, const std::vector<Touch*>& touches, Event* event)
{
    if (scriptType_ != ScriptEngineManager::kScriptTypeDirect) {
        return 0;
    }
    TouchesScriptData data{phase, this, &touches, event};
    return sendToScript(kTouchesEvent, &data);
}

}  // namespace engine
