/*
 * Scales a node from its scale at start to fixed end factors: startWithTarget stores the start and
 * delta for each axis, and update interpolates them linearly with progress.
 */
#include "engine/scene/ScaleTo.h"

#include <new>

#include "engine/scene/Node.h"

namespace engine {

ScaleTo* ScaleTo::create(float duration, float scale)
{
    return create(duration, scale, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY, float scaleZ)
{
    auto* action = new (std::nothrow) ScaleTo();
    if (action != nullptr) {
        action->initWithDuration(duration);
        action->endScaleX_ = scaleX;
        action->endScaleY_ = scaleY;
        action->endScaleZ_ = scaleZ;
        action->autorelease();
    }
    return action;
}

ScaleTo* ScaleTo::clone() const
{
    // Only the end factors and duration carry over; start and deltas are recomputed when the copy
    // starts.
    return ScaleTo::create(duration_, endScaleX_, endScaleY_, endScaleZ_);
}

ScaleTo* ScaleTo::reverse() const
{
    // No reverse exists; callers get nullptr.
    return nullptr;
}

void ScaleTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    startScaleX_ = target->getScaleX();
    startScaleY_ = target->getScaleY();
    startScaleZ_ = target->getScaleZ();
    // Start X 2 and end X 0.5 give a delta of -1.5, so progress 0.5 sets scale X to 1.25.
    deltaX_ = endScaleX_ - startScaleX_;
    deltaY_ = endScaleY_ - startScaleY_;
    deltaZ_ = endScaleZ_ - startScaleZ_;
}

void ScaleTo::update(float progress)
{
    if (target_ == nullptr) {
        return;
    }
    target_->setScaleX(startScaleX_ + deltaX_ * progress);
    target_->setScaleY(startScaleY_ + deltaY_ * progress);
    target_->setScaleZ(startScaleZ_ + deltaZ_ * progress);
}

}  // namespace engine
