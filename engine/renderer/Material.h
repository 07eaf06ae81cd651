#pragma once

#include "engine/foundation/Mat4.h"
#include "engine/foundation/Vector.h"
#include "engine/renderer/RenderState.h"

namespace engine {

class GLProgramState;
class Material;
class Node;
class Technique;
class VertexAttribBinding;

// One drawing pass of a 3D material: its program state, attribute binding and state block.
class Pass : public RenderState {
public:
    static Pass* create(Technique* parent, GLProgramState* programState);

    // Binds attributes (optionally), the program with its built-ins and uniforms, then the
    // fixed-function state of the material hierarchy.
    void bind(const Mat4& modelView, bool bindAttributes = true);
    void unbind();

    GLProgramState* getGLProgramState() const;
    void setVertexAttribBinding(VertexAttribBinding* binding);
    VertexAttribBinding* getVertexAttribBinding() const { return vertexAttribBinding_; }
    Technique* getTechnique() const;

private:
    Pass() = default;
    ~Pass() override;

    GLProgramState* programState_ = nullptr;              // retained, may be null
    VertexAttribBinding* vertexAttribBinding_ = nullptr;  // retained, may be null
};

// An ordered list of passes.
class Technique : public RenderState {
public:
    static Technique* create(Material* parent);

    void addPass(Pass* pass);
    const Vector<Pass*>& getPasses() const { return passes_; }
    Material* getMaterial() const;

private:
    Technique() = default;

    Vector<Pass*> passes_;
};

// Techniques for a 3D mesh, of which one is current, and the node it draws for.
class Material : public RenderState {
public:
    static Material* create();

    void addTechnique(Technique* technique);
    Technique* getTechnique() const { return currentTechnique_; }
    void setTarget(Node* target) { target_ = target; }
    Node* getTarget() const { return target_; }
    // Program state a pass without its own uses; nodes are outside the renderer, so the
    // target's state is handed in by whoever sets the target.
    void setTargetProgramState(GLProgramState* state) { targetProgramState_ = state; }
    GLProgramState* getTargetProgramState() const { return targetProgramState_; }

private:
    Material() = default;

    Vector<Technique*> techniques_;
    Technique* currentTechnique_ = nullptr;         // weak: held in techniques_
    Node* target_ = nullptr;                        // weak: the node owns the material
    GLProgramState* targetProgramState_ = nullptr;  // weak: the target node keeps it
};

}  // namespace engine
