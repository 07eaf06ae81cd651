#pragma once

#include "engine/foundation/Event.h"

#include <cstdint>

namespace engine {

// A key going down or coming up.
class EventKeyboard : public Event {
public:
    // The keys the engine and the game tell apart; everything else arrives as KEY_NONE.
    enum class KeyCode : int32_t {
        KEY_NONE = 0,
        KEY_BACK = 6,
        KEY_ESCAPE = 7,
        KEY_ENTER = 35,
        KEY_SPACE = 59,
        KEY_LEFT_ARROW = 26,
        KEY_RIGHT_ARROW = 27,
        KEY_UP_ARROW = 28,
        KEY_DOWN_ARROW = 29,
    };

    EventKeyboard(KeyCode keyCode, bool isPressed);
    ~EventKeyboard() override;

    KeyCode getKeyCode() const { return keyCode_; }
    bool isPressed() const { return isPressed_; }

private:
    KeyCode keyCode_;
    bool isPressed_;
};

}  // namespace engine
