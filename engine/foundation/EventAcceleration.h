#pragma once

#include "engine/foundation/Event.h"

namespace engine {

// One accelerometer sample, already turned to the interface orientation.
class Acceleration : public Ref {
public:
    Acceleration() = default;
    Acceleration(double ax, double ay, double az, double time)
        : x(ax), y(ay), z(az), timestamp(time)
    {
    }
    Acceleration(const Acceleration& other)
        : Ref(other), x(other.x), y(other.y), z(other.z), timestamp(other.timestamp)
    {
    }
    Acceleration& operator=(const Acceleration& other)
    {
        x = other.x;
        y = other.y;
        z = other.z;
        timestamp = other.timestamp;
        return *this;
    }
    ~Acceleration() override = default;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double timestamp = 0.0;
};

class EventAcceleration : public Event {
public:
    explicit EventAcceleration(const Acceleration& acceleration);
    ~EventAcceleration() override;

    // The event's own copy of the sample; listeners receive a pointer to it.
    Acceleration* getAcceleration() { return &acceleration_; }

private:
    Acceleration acceleration_;
};

}  // namespace engine
