#pragma once

#include "engine/foundation/Ref.h"

#include <cstdint>
#include <functional>
#include <string>

namespace engine {

class Event;
class Node;

// Holds the callbacks for one kind of event plus what the dispatcher needs to order and filter
// it. Only the dispatcher sets registered, paused, fixed priority and node.
class EventListener : public Ref {
public:
    enum class Type : int32_t {
        UNKNOWN = 0,
        TOUCH_ONE_BY_ONE = 1,
        TOUCH_ALL_AT_ONCE = 2,
        KEYBOARD = 3,
        MOUSE = 4,
        ACCELERATION = 5,
        FOCUS = 6,
        GAME_CONTROLLER = 7,
        CUSTOM = 8,
    };

    using ListenerID = std::string;

    // Whether the listener has what it needs to be registered.
    virtual bool checkAvailable();
    // A new, unregistered, autoreleased listener of the same kind without a node; null when
    // no memory can be had.
    virtual EventListener* clone() = 0;

    // A listener that is disabled or paused stops hearing the touches it claimed; their end
    // still reaches it, as a cancel, so its owner lets go of them, if its node is in the
    // running scene by then: a node that left hears nothing more (it lets go as it leaves),
    // and one that came back hears the cancel, never the claim again. An unregistered listener
    // forgets them: its owner took it away.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void setPaused(bool paused);
    bool isPaused() const { return paused_; }
    void setRegistered(bool registered);
    bool isRegistered() const { return registered_; }
    Type getType() const { return type_; }
    const ListenerID& getListenerID() const { return listenerID_; }
    // 0 means scene-graph priority; anything else is a fixed priority.
    void setFixedPriority(int priority) { fixedPriority_ = priority; }
    int getFixedPriority() const { return fixedPriority_; }
    void setAssociatedNode(Node* node) { node_ = node; }
    Node* getAssociatedNode() const { return node_; }

    // What the dispatcher calls for every kind but the two touch kinds.
    const std::function<void(Event*)>& getOnEventCallback() const { return onEvent_; }

protected:
    EventListener();
    ~EventListener() override;
    bool init(Type type, const ListenerID& listenerID, const std::function<void(Event*)>& callback);

    // Sets aside what the listener holds for events in progress (the claimed touches), to be
    // cancelled when they end.
    virtual void interruptClaims() {}
    // Drops what the listener holds for events in progress.
    virtual void forgetClaims() {}

    std::function<void(Event*)> onEvent_;

private:
    Type type_ = Type::UNKNOWN;
    ListenerID listenerID_;
    bool registered_ = false;
    int fixedPriority_ = 0;
    Node* node_ = nullptr;  // weak: the node removes its listeners before it goes
    bool paused_ = false;
    bool enabled_ = true;
};

}  // namespace engine
