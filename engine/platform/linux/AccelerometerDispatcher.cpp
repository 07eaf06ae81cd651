/*
 * Turns accelerometer samples given in device axes into the axes of the interface orientation and
 * dispatches each one as an acceleration event through the director's event dispatcher. The shared
 * dispatcher is the single instance kept in a Lasting and handed out by
 * sharedAccelerometerDispatcher.
 */
#include "engine/platform/linux/AccelerometerDispatcher.h"

#include "engine/foundation/Director.h"
#include "engine/foundation/EventAcceleration.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/Lasting.h"

namespace engine {

AccelerometerDispatcher* AccelerometerDispatcher::sharedAccelerometerDispatcher()
{
    static Lasting<AccelerometerDispatcher> dispatcher;
    return dispatcher.get();
}

void AccelerometerDispatcher::accelerometer(double x, double y, double z, double timestamp,
                                            Orientation orientation)
{
    Acceleration sample(x, y, z, timestamp);
    // Only x and y are turned; z and the timestamp pass as given. For example, landscape right
    // with x=0.3 and y=0.8 gives x=-0.8 and y=0.3.
    switch (orientation) {
        case Orientation::PORTRAIT_UPSIDE_DOWN:
            sample.x = -y;
            sample.y = -x;
            break;
        case Orientation::LANDSCAPE_RIGHT:
            sample.x = -y;
            sample.y = x;
            break;
        case Orientation::LANDSCAPE_LEFT:
            sample.x = y;
            sample.y = -x;
            break;
        case Orientation::PORTRAIT:
        case Orientation::UNKNOWN:
            break;
    }
    // With no director yet, or a director without an event dispatcher, the turned sample is
    // dropped.
    Director* director = Director::getInstanceIfExists();
    if (director == nullptr || director->getEventDispatcher() == nullptr) {
        return;
    }
    EventAcceleration event(sample);
    director->getEventDispatcher()->dispatchEvent(&event);
}

}  // namespace engine
