#pragma once

#include "engine/foundation/ActionInterval.h"
#include "engine/foundation/Vec3.h"

namespace engine {

// Turns the target by an angle in degrees over the duration.
class RotateBy : public ActionInterval {
public:
    // Both skewing rotations by the same angle.
    static RotateBy* create(float duration, float deltaAngle);
    static RotateBy* create(float duration, float deltaAngleX, float deltaAngleY);
    // The three rotation angles of the node.
    static RotateBy* create(float duration, const Vec3& deltaAngle3D);

    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float progress) override;

protected:
    RotateBy() = default;
    ~RotateBy() override = default;

private:
    static RotateBy* make(float duration, const Vec3& deltaAngle, bool is3D);

    bool is3D_ = false;
    Vec3 deltaAngle_;  // 2D: x and y are the deltas of the two skewing rotations
    Vec3 startAngle_;
};

}  // namespace engine
