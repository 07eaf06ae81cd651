/*
 * Declares the keyboard listener, which every instance registers under one shared id. A key-down
 * reaches onKeyPressed and a key-up reaches onKeyReleased, and either being set makes the listener
 * available.
 */
#pragma once

#include "engine/foundation/EventKeyboard.h"
#include "engine/foundation/EventListener.h"

#include <functional>

namespace engine {

class EventListenerKeyboard : public EventListener {
public:
    static const std::string LISTENER_ID;

    static EventListenerKeyboard* create();

    bool checkAvailable() override;
    EventListenerKeyboard* clone() override;

    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

protected:
    EventListenerKeyboard();
    ~EventListenerKeyboard() override;
    bool init();
};

}  // namespace engine
