#include "engine/platform/linux/AccelerometerDispatcher.h"

namespace engine {

AccelerometerDispatcher* AccelerometerDispatcher::sharedAccelerometerDispatcher()
{
    static AccelerometerDispatcher dispatcher;
    return &dispatcher;
}

}  // namespace engine
