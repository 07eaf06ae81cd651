#pragma once

#include "engine/foundation/Ref.h"

namespace engine {

class Renderer;

// The optional simulations a scene may carry. The scene steps them once per frame and draws
// their debug geometry while it renders; nothing in this program installs one.

// A 2D rigid-body world, owned by its scene.
class PhysicsWorld {
public:
    virtual ~PhysicsWorld() = default;
    // Whether the scene steps the world every frame.
    virtual bool isAutoStep() const = 0;
    virtual void update(float deltaTime) = 0;
};

// A 3D rigid-body world, retained by its scene.
class Physics3DWorld : public Ref {
public:
    // At most a few fixed sub-steps of the simulation, then the node transforms are synced.
    virtual void stepSimulate(float deltaTime) = 0;
    virtual bool isDebugDrawEnabled() const = 0;
    // Queues the world's debug lines.
    virtual void debugDraw(Renderer* renderer) = 0;
};

// A navigation mesh with its agents and obstacles, retained by its scene.
class NavMesh : public Ref {
public:
    virtual void update(float deltaTime) = 0;
    // Queues the mesh, agents and obstacles as debug geometry when debug drawing is on.
    virtual void debugDraw(Renderer* renderer) = 0;
};

}  // namespace engine
