/*
 * Constructors and destructors for the event kinds: each subclass hands its own Type tag to Event,
 * which stores it, and keeps the payload it was given.
 */
#include "engine/foundation/Event.h"

#include "engine/foundation/EventAcceleration.h"
#include "engine/foundation/EventCustom.h"
#include "engine/foundation/EventFocus.h"
#include "engine/foundation/EventKeyboard.h"
#include "engine/foundation/EventTouch.h"

namespace engine {

Event::Event(Type type) : type_(type) {}

Event::~Event() = default;

EventTouch::EventTouch() : Event(Type::TOUCH)
{
    // Room for every touch slot is reserved up front, so filling a full event never reallocates
    // the weak pointer list.
    touches_.reserve(kMaxTouches);
}

EventTouch::~EventTouch() = default;

EventCustom::EventCustom(const std::string& eventName) : Event(Type::CUSTOM), eventName_(eventName)
{
}

EventCustom::~EventCustom() = default;

EventKeyboard::EventKeyboard(KeyCode keyCode, bool isPressed)
    : Event(Type::KEYBOARD), keyCode_(keyCode), isPressed_(isPressed)
{
}

EventKeyboard::~EventKeyboard() = default;

EventAcceleration::EventAcceleration(const Acceleration& acceleration)
    : Event(Type::ACCELERATION), acceleration_(acceleration)
{
}

EventAcceleration::~EventAcceleration() = default;

// The arguments come as lose-then-get, while the initialisers run get-then-lose; each value still
// lands in its own field.
EventFocus::EventFocus(ui::Widget* widgetLoseFocus, ui::Widget* widgetGetFocus)
    : Event(Type::FOCUS), widgetGetFocus_(widgetGetFocus), widgetLoseFocus_(widgetLoseFocus)
{
}

EventFocus::~EventFocus() = default;

}  // namespace engine
