#pragma once

#include "engine/foundation/Ref.h"

#include <cstdint>

namespace engine {

class Node;

// Base of everything the event dispatcher delivers. Events are built by their source (usually
// on the stack) and live for one dispatch; no listener keeps a pointer to one afterwards.
class Event : public Ref {
public:
    enum class Type : int32_t {
        TOUCH = 0,
        KEYBOARD = 1,
        ACCELERATION = 2,
        MOUSE = 3,
        FOCUS = 4,
        GAME_CONTROLLER = 5,
        CUSTOM = 6,
    };

    explicit Event(Type type);
    ~Event() override;

    Type getType() const { return type_; }

    // No further listener is called for this dispatch once set. The dispatcher clears it when a
    // dispatch starts, so an event object that is dispatched again (the director's) is whole.
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }
    void resetPropagation() { stopped_ = false; }

    // The node of the listener being called; null for fixed-priority listeners.
    Node* getCurrentTarget() const { return currentTarget_; }
    void setCurrentTarget(Node* target) { currentTarget_ = target; }

private:
    Type type_;
    bool stopped_ = false;
    Node* currentTarget_ = nullptr;  // weak: the dispatcher sets it for one callback
};

}  // namespace engine
