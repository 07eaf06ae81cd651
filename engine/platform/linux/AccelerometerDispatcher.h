#pragma once

namespace engine {

// The accelerometer of the device. A desktop has none, so switching it on delivers no samples;
// a sample handed to accelerometer() is turned to the interface orientation and dispatched.
class AccelerometerDispatcher {
public:
    // Sample interval the dispatcher starts with, in seconds.
    static constexpr double kDefaultInterval = 0.02;

    static AccelerometerDispatcher* sharedAccelerometerDispatcher();

    void setAccelerometerEnabled(bool enabled) { enabled_ = enabled; }
    bool isAccelerometerEnabled() const { return enabled_; }
    void setAccelerometerInterval(float seconds) { interval_ = seconds; }
    double getAccelerometerInterval() const { return interval_; }

private:
    AccelerometerDispatcher() = default;

    bool enabled_ = false;
    double interval_ = kDefaultInterval;  // seconds
};

}  // namespace engine
