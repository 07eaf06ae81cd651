/*
 * Move actions for nodes. startWithTarget records the node's position. Each update writes the
 * start plus delta times progress. Any movement made by others since the last write is folded into
 * the start, so concurrent moves add up. MoveTo reuses this and turns its end point into a delta
 * when it starts.
 */
#include "engine/scene/MoveBy.h"

#include <new>

#include "engine/scene/Node.h"

namespace engine {

namespace {

// a + (b - c) * scale, per component.
Vec3 offsetBy(const Vec3& a, const Vec3& b, const Vec3& c, float scale)
{
    return Vec3(a.x + (b.x - c.x) * scale, a.y + (b.y - c.y) * scale, a.z + (b.z - c.z) * scale);
}

}  // namespace

MoveBy* MoveBy::create(float duration, const Vec2& delta)
{
    // The 2D delta becomes a 3D delta with z 0.
    return create(duration, Vec3(delta.x, delta.y, 0.0f));
}

MoveBy* MoveBy::create(float duration, const Vec3& delta)
{
    // A failed allocation returns null; otherwise the action is autoreleased.
    auto* action = new (std::nothrow) MoveBy();
    if (action != nullptr) {
        action->initWithDuration(duration);
        action->delta_ = delta;
        action->autorelease();
    }
    return action;
}

MoveBy* MoveBy::clone() const
{
    // A clone has the same duration and delta but starts fresh on its own target.
    return MoveBy::create(duration_, delta_);
}

MoveBy* MoveBy::reverse() const
{
    // The reverse travels the negated delta in the same time.
    return MoveBy::create(duration_, Vec3(-delta_.x, -delta_.y, -delta_.z));
}

void MoveBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    startPosition_ = target->getPosition3D();
    // Setting previous equal to start means the first update sees no outside movement.
    previousPosition_ = startPosition_;
}

void MoveBy::update(float progress)
{
    if (target_ == nullptr) {
        return;
    }
    const Vec3 current = target_->getPosition3D();
    // Whatever else moved the node since this action's last write joins the path.
    startPosition_ = offsetBy(startPosition_, current, previousPosition_, 1.0f);
    const Vec3 position = offsetBy(startPosition_, delta_, Vec3(), progress);
    target_->setPosition3D(position);
    previousPosition_ = position;
}

// ---- MoveTo

MoveTo* MoveTo::create(float duration, const Vec2& position)
{
    return create(duration, Vec3(position.x, position.y, 0.0f));
}

MoveTo* MoveTo::create(float duration, const Vec3& position)
{
    auto* action = new (std::nothrow) MoveTo();
    if (action != nullptr) {
        action->initWithDuration(duration);
        action->endPosition_ = position;
        action->autorelease();
    }
    return action;
}

MoveTo* MoveTo::clone() const
{
    return MoveTo::create(duration_, endPosition_);
}

MoveTo* MoveTo::reverse() const
{
    // A move to an absolute point has no reverse, so null is returned.
    return nullptr;
}

void MoveTo::startWithTarget(Node* target)
{
    MoveBy::startWithTarget(target);
    // The base start runs first, then the delta runs from the current position to the end. From
    // (10,0,5) to (30,40,0) the delta is (20,40,-5).
    delta_ = offsetBy(Vec3(), endPosition_, target->getPosition3D(), 1.0f);
}

}  // namespace engine
