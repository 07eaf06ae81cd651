#pragma once

#include <vector>

#include "engine/foundation/EventKeyboard.h"
#include "engine/scene/Node.h"

namespace engine {

class Acceleration;
class Event;
class EventListener;
class Touch;

// A window-sized node, centred on its anchor, that can switch on touch, keyboard and
// accelerometer input; each input reaches its own overridable handlers through a listener
// registered with scene-graph priority.
class Layer : public Node {
public:
    // How touches are delivered: every touch of an event at once, or one by one.
    static constexpr int kTouchModeAllAtOnce = 0;
    static constexpr int kTouchModeOneByOne = 1;

    static Layer* create();

    std::string getDescription() const override;
    bool init() override;

    // Old-style handlers, kept for subclasses that still override them.
    virtual bool legacyTouchBegan(Touch* touch, Event* event);
    virtual void legacyTouchMoved(Touch* touch, Event* event);
    virtual void legacyTouchEnded(Touch* touch, Event* event);
    virtual void legacyTouchCancelled(Touch* touch, Event* event);
    virtual void legacyTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void legacyTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void legacyTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void legacyTouchesCancelled(const std::vector<Touch*>& touches, Event* event);

    // One-by-one mode; true from onTouchBegan claims the touch.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    // All-at-once mode.
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);

    virtual void didAccelerate(Acceleration* acceleration);
    virtual void onAcceleration(Acceleration* acceleration, Event* event);
    virtual void registerWithTouchDispatcher();

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    virtual void setTouchMode(int mode);
    virtual int getTouchMode() const { return touchMode_; }
    virtual void setSwallowsTouches(bool swallowsTouches);
    virtual bool isSwallowsTouches() const { return swallowsTouches_; }
    virtual bool isAccelerometerEnabled() const { return accelerometerEnabled_; }
    virtual void setAccelerometerEnabled(bool enabled);
    // Seconds between samples; applied only while enabled and running.
    virtual void setAccelerometerInterval(double interval);
    virtual bool isKeyboardEnabled() const { return keyboardEnabled_; }
    virtual void setKeyboardEnabled(bool enabled);
    virtual void keyPressed(int keyCode);
    virtual void keyReleased(int keyCode);
    virtual void onKeyPressed(EventKeyboard::KeyCode keyCode, Event* event);
    virtual void onKeyReleased(EventKeyboard::KeyCode keyCode, Event* event);
    virtual bool isKeypadEnabled() const { return keyboardEnabled_; }
    virtual void setKeypadEnabled(bool enabled) { setKeyboardEnabled(enabled); }
    virtual void keyBackClicked();
    virtual void keyMenuClicked();

protected:
    Layer();
    ~Layer() override;

    // Script touch events; 0 unless a direct-hook script engine is registered.
    int executeScriptTouchHandler(int phase, Touch* touch, Event* event);
    int executeScriptTouchesHandler(int phase, const std::vector<Touch*>& touches, Event* event);

    bool touchEnabled_ = false;
    bool accelerometerEnabled_ = false;
    bool keyboardEnabled_ = false;
    // The listeners are owned by the event dispatcher; kept to remove them later.
    EventListener* touchListener_ = nullptr;         // weak: owned by the dispatcher
    EventListener* keyboardListener_ = nullptr;      // weak: owned by the dispatcher
    EventListener* accelerationListener_ = nullptr;  // weak: owned by the dispatcher
    int touchMode_ = kTouchModeAllAtOnce;
    bool swallowsTouches_ = true;
};

}  // namespace engine
