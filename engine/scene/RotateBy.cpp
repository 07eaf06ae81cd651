/*
 * Turns a node by a fixed angle over an interval: startWithTarget reads its starting rotation and
 * update writes start plus delta times progress. 2D actions drive the two skewing rotations from x
 * and y; 3D actions drive the full rotation vector. clone and reverse rebuild through make,
 * reverse negating every delta.
 */
#include "engine/scene/RotateBy.h"

#include <new>

#include "engine/scene/Node.h"

namespace engine {

RotateBy* RotateBy::make(float duration, const Vec3& deltaAngle, bool is3D)
{
    // nullptr only when allocation fails; initWithDuration's result is not checked.
    auto* action = new (std::nothrow) RotateBy();
    if (action != nullptr) {
        action->initWithDuration(duration);
        action->deltaAngle_ = deltaAngle;
        action->is3D_ = is3D;
        action->autorelease();
    }
    return action;
}

RotateBy* RotateBy::create(float duration, float deltaAngle)
{
    // The same angle on both axes, so 90 gives deltas (90, 90), which update applies through
    // setRotation.
    return make(duration, Vec3(deltaAngle, deltaAngle, 0.0f), false);
}

RotateBy* RotateBy::create(float duration, float deltaAngleX, float deltaAngleY)
{
    return make(duration, Vec3(deltaAngleX, deltaAngleY, 0.0f), false);
}

RotateBy* RotateBy::create(float duration, const Vec3& deltaAngle3D)
{
    return make(duration, deltaAngle3D, true);
}

RotateBy* RotateBy::clone() const
{
    return make(duration_, deltaAngle_, is3D_);
}

RotateBy* RotateBy::reverse() const
{
    return make(duration_, Vec3(-deltaAngle_.x, -deltaAngle_.y, -deltaAngle_.z), is3D_);
}

void RotateBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (is3D_) {
        // 3D reads all three angles; 2D leaves startAngle_.z untouched.
        startAngle_ = target->getRotation3D();
    } else {
        startAngle_.x = target->getRotationSkewX();
        startAngle_.y = target->getRotationSkewY();
    }
}

void RotateBy::update(float progress)
{
    if (target_ == nullptr) {
        return;
    }
    if (is3D_) {
        target_->setRotation3D(Vec3(startAngle_.x + deltaAngle_.x * progress,
                                    startAngle_.y + deltaAngle_.y * progress,
                                    startAngle_.z + deltaAngle_.z * progress));
        return;
    }
    const float angleX = startAngle_.x + deltaAngle_.x * progress;
    // One call while both skewing rotations move together, so a plain rotation stays plain.
    if (startAngle_.x == startAngle_.y && deltaAngle_.x == deltaAngle_.y) {
        target_->setRotation(angleX);
    } else {
        target_->setRotationSkewX(angleX);
        target_->setRotationSkewY(startAngle_.y + deltaAngle_.y * progress);
    }
}

}  // namespace engine
