#pragma once

#include "engine/foundation/ActionInterval.h"
#include "engine/foundation/Vec2.h"
#include "engine/foundation/Vec3.h"

namespace engine {

// Moves the target by a delta over the duration. Moves made meanwhile by anything else are
// added to the path, so several moves on one node add up.
class MoveBy : public ActionInterval {
public:
    // z of the delta is 0.
    static MoveBy* create(float duration, const Vec2& delta);
    static MoveBy* create(float duration, const Vec3& delta);

    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float progress) override;

protected:
    MoveBy() = default;
    ~MoveBy() override = default;

    Vec3 delta_;
    Vec3 startPosition_;
    Vec3 previousPosition_;  // what this action wrote last
};

// Moves the target to a position over the duration (displaced by concurrent moves).
class MoveTo : public MoveBy {
public:
    // z of the end position is 0, so the node's z moves to 0 too.
    static MoveTo* create(float duration, const Vec2& position);
    static MoveTo* create(float duration, const Vec3& position);

    MoveTo* clone() const override;
    // None: null.
    MoveTo* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    MoveTo() = default;
    ~MoveTo() override = default;

private:
    Vec3 endPosition_;
};

}  // namespace engine
