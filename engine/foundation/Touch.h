#pragma once

#include "engine/foundation/Ref.h"
#include "engine/foundation/Vec2.h"

namespace engine {

// One finger on the screen. Points are design-resolution points, origin top left, y down;
// the GL view does the conversion from frame pixels. Valid from its began event to the end of
// its ended or cancelled dispatch; listeners compare touches by pointer only.
class Touch : public Ref {
public:
    Touch();
    ~Touch() override;

    // The first call captures the start point, so it reports no movement.
    void setTouchInfo(int id, float x, float y, float force = 0.0f, float maxForce = 0.0f);

    int getId() const { return id_; }
    Vec2 getLocationInView() const { return point_; }
    Vec2 getPreviousLocationInView() const { return prevPoint_; }
    Vec2 getStartLocationInView() const { return startPoint_; }
    // The points converted to the GL coordinate system (origin bottom left) by the director.
    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    float getCurrentForce() const { return force_; }
    float getMaxForce() const { return maxForce_; }

private:
    int id_ = 0;
    bool startPointCaptured_ = false;
    Vec2 startPoint_;
    Vec2 point_;
    Vec2 prevPoint_;
    float force_ = 0.0f;
    float maxForce_ = 0.0f;
};

}  // namespace engine
