#pragma once

#include "engine/foundation/Lasting.h"

namespace engine {

// The accelerometer of the device. A desktop has none, so switching it on delivers no samples;
// a sample handed to accelerometer() is turned to the interface orientation and dispatched as an
// acceleration event.
class AccelerometerDispatcher {
public:
    // Interface orientations a sample is turned by.
    enum class Orientation {
        UNKNOWN = 0,
        PORTRAIT = 1,
        PORTRAIT_UPSIDE_DOWN = 2,
        LANDSCAPE_RIGHT = 3,
        LANDSCAPE_LEFT = 4,
    };
    // Sample interval the dispatcher starts with, in seconds.
    static constexpr double kDefaultInterval = 0.02;

    static AccelerometerDispatcher* sharedAccelerometerDispatcher();

    void setAccelerometerEnabled(bool enabled) { enabled_ = enabled; }
    bool isAccelerometerEnabled() const { return enabled_; }
    void setAccelerometerInterval(float seconds) { interval_ = seconds; }
    double getAccelerometerInterval() const { return interval_; }

    // One sample in device axes; an unknown orientation passes it on unturned. Dispatched on
    // the director's event dispatcher when there is one.
    void accelerometer(double x, double y, double z, double timestamp,
                       Orientation orientation = Orientation::PORTRAIT);

private:
    friend class Lasting<AccelerometerDispatcher>;
    AccelerometerDispatcher() = default;

    bool enabled_ = false;
    double interval_ = kDefaultInterval;  // seconds
};

}  // namespace engine
