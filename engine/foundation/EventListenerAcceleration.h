#pragma once

#include "engine/foundation/EventListener.h"

#include <functional>

namespace engine {

class Acceleration;

class EventListenerAcceleration : public EventListener {
public:
    static const std::string LISTENER_ID;

    // Null when the callback is empty: a listener without one could never do anything.
    static EventListenerAcceleration* create(
        const std::function<void(Acceleration*, Event*)>& callback);

    bool checkAvailable() override;
    EventListenerAcceleration* clone() override;

    std::function<void(Acceleration*, Event*)> onAccelerationEvent;

protected:
    EventListenerAcceleration();
    ~EventListenerAcceleration() override;
    bool init(const std::function<void(Acceleration*, Event*)>& callback);
};

}  // namespace engine
