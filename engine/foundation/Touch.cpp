/*
 * Keeps one touch's latest point in view coordinates along with its previous and first points.
 * Each getter converts its point to GL coordinates through the director on every call.
 */
#include "engine/foundation/Touch.h"

#include "engine/foundation/Director.h"

namespace engine {

Touch::Touch() = default;

Touch::~Touch() = default;

void Touch::setTouchInfo(int id, float x, float y, float force, float maxForce)
{
    id_ = id;
    // The old point becomes the previous one before it is overwritten.
    prevPoint_ = point_;
    point_ = Vec2(x, y);
    force_ = force;
    maxForce_ = maxForce;
    // On the first call the start and previous points both take this point, so the first movement
    // delta is zero.
    if (!startPointCaptured_) {
        startPoint_ = point_;
        startPointCaptured_ = true;
        prevPoint_ = point_;
    }
}

Vec2 Touch::getLocation() const
{
    return Director::getInstance()->convertToGL(point_);
}

Vec2 Touch::getPreviousLocation() const
{
    return Director::getInstance()->convertToGL(prevPoint_);
}

Vec2 Touch::getStartLocation() const
{
    return Director::getInstance()->convertToGL(startPoint_);
}

}  // namespace engine
