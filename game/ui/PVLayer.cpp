/*
 * Keeps a layer's touch and keyboard listeners in step with two wishes and one switch: a listener
 * is registered only while it is wanted and the layer is active, and it is removed as soon as
 * either stops. setActive, setTouchListenerEnabled and setKeyboardEnabled all go through the
 * guarded register and remove helpers, so repeated calls neither add a second listener nor remove
 * one twice.
 */
#include "game/ui/PVLayer.h"

#include "engine/foundation/Director.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/EventListenerKeyboard.h"
#include "engine/foundation/EventListenerTouch.h"
#include "engine/scene/Menu.h"
#include "game/ui/TouchBinding.h"
#include "game/ui/UiEnvironment.h"

using namespace engine;

namespace {

constexpr const char* kClickSound = "click.wav";

EventDispatcher* dispatcher()
{
    return Director::getInstance()->getEventDispatcher();
}

}  // namespace

// While the layer is inactive, only the wish is recorded, and a later setActive(true) registers
// the listener. Disabling removes the listener at once, whether the layer is active or not.
void PVLayer::setTouchListenerEnabled(bool enabled)
{
    if (enabled == touchWanted_) {
        return;
    }
    touchWanted_ = enabled;
    if (enabled && active_) {
        registerTouchListener();
    } else if (!enabled) {
        removeTouchListener();
    }
}

void PVLayer::setKeyboardEnabled(bool enabled)
{
    if (enabled == keysWanted_) {
        return;
    }
    keysWanted_ = enabled;
    if (enabled && active_) {
        registerKeyboardListener();
    } else if (!enabled) {
        removeKeyboardListener();
    }
}

void PVLayer::onKeyBack() {}

// The register helpers return early when a listener already exists, so calling setActive(true)
// twice still leaves one listener of each kind. active_ is set last, and the helpers do not read
// it.
void PVLayer::setActive(bool active)
{
    if (active) {
        if (touchWanted_) {
            registerTouchListener();
        }
        if (keysWanted_) {
            registerKeyboardListener();
        }
    } else {
        removeTouchListener();
        removeKeyboardListener();
    }
    if (mainMenu_ != nullptr) {
        mainMenu_->setEnabled(active);
    }
    active_ = active;
}

bool PVLayer::onTouchBegan(Touch*, Event*)
{
    return false;
}

void PVLayer::onTouchMoved(Touch*, Event*) {}

void PVLayer::onTouchEnded(Touch*, Event*) {}

void PVLayer::onTouchCancelled(Touch*, Event*) {}

void PVLayer::onKeyPressed(EventKeyboard::KeyCode, Event*) {}

// The back key acts on release rather than press, so one press-and-release plays the click and
// runs onKeyBack once.
void PVLayer::onKeyReleased(EventKeyboard::KeyCode keyCode, Event*)
{
    if (!isBackKey(keyCode)) {
        return;
    }
    uienv::playSoundEffect(kClickSound);
    onKeyBack();
}

bool PVLayer::isBackKey(EventKeyboard::KeyCode keyCode)
{
    return keyCode == EventKeyboard::KeyCode::KEY_ESCAPE ||
           keyCode == EventKeyboard::KeyCode::KEY_BACK;
}

void PVLayer::registerTouchListener()
{
    if (activeTouchListener_ != nullptr) {
        return;
    }
    EventListenerTouchOneByOne* listener = makeSwallowingTouchListener(this);
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    activeTouchListener_ = listener;
}

void PVLayer::registerKeyboardListener()
{
    if (activeKeyboardListener_ != nullptr) {
        return;
    }
    EventListenerKeyboard* listener = EventListenerKeyboard::create();
    // Both callbacks go through the virtual handlers, so a subclass's overrides of onKeyPressed
    // and onKeyReleased receive the keys.
    listener->onKeyPressed = [this](EventKeyboard::KeyCode key, Event* event) {
        onKeyPressed(key, event);
    };
    listener->onKeyReleased = [this](EventKeyboard::KeyCode key, Event* event) {
        onKeyReleased(key, event);
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    activeKeyboardListener_ = listener;
}

void PVLayer::removeTouchListener()
{
    if (activeTouchListener_ != nullptr) {
        // Clearing the pointer lets a later register build a fresh listener.
        dispatcher()->removeEventListener(activeTouchListener_);
        activeTouchListener_ = nullptr;
    }
}

void PVLayer::removeKeyboardListener()
{
    if (activeKeyboardListener_ != nullptr) {
        dispatcher()->removeEventListener(activeKeyboardListener_);
        activeKeyboardListener_ = nullptr;
    }
}
