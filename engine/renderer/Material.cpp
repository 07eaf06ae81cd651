/*
 * Builds the 3D material tree, with each node pointing back to its parent through setParent. A
 * Material holds techniques, one of them current, and each Technique holds its passes in order. A
 * Pass retains its own program state and attribute binding. A pass without its own state falls
 * back, through its technique, to the material's target program state. Binding goes attributes,
 * then program and uniforms, then RenderState::bind; unbinding resets the state block and then
 * unbinds the attributes.
 */
#include "engine/renderer/Material.h"

#include <new>

#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Retained.h"
#include "engine/renderer/VertexAttribBinding.h"

namespace engine {

Pass* Pass::create(Technique* parent, GLProgramState* programState)
{
    auto* pass = new (std::nothrow) Pass();
    if (pass == nullptr) {
        return nullptr;
    }
    pass->setParent(parent);
    if (programState != nullptr) {
        // The pass takes its own reference, dropped in ~Pass, so the caller's reference remains
        // the caller's.
        programState->retain();
        pass->programState_ = programState;
    }
    pass->autorelease();
    return pass;
}

Pass::~Pass()
{
    if (programState_ != nullptr) {
        programState_->release();
    }
    if (vertexAttribBinding_ != nullptr) {
        vertexAttribBinding_->release();
    }
}

Technique* Pass::getTechnique() const
{
    // Relies on create having set a Technique as the parent.
    return static_cast<Technique*>(getParent());
}

GLProgramState* Pass::getGLProgramState() const
{
    if (programState_ != nullptr) {
        return programState_;
    }
    Technique* technique = getTechnique();
    Material* material = technique != nullptr ? technique->getMaterial() : nullptr;
    // The fallback follows pass, technique, material; a null at any step yields null, and bind
    // then skips the program and its uniforms.
    return material != nullptr ? material->getTargetProgramState() : nullptr;
}

void Pass::setVertexAttribBinding(VertexAttribBinding* binding)
{
    setRetained(vertexAttribBinding_, binding);
}

void Pass::bind(const Mat4& modelView, bool bindAttributes)
{
    if (bindAttributes && vertexAttribBinding_ != nullptr) {
        vertexAttribBinding_->bind();
    }
    if (GLProgramState* state = getGLProgramState()) {
        state->applyGLProgram(modelView);
        state->applyUniforms();
    }
    // The hierarchy's fixed-function state is bound last, after the program is in use.
    RenderState::bind();
}

void Pass::unbind()
{
    RenderState::StateBlock::restore(0);
    if (vertexAttribBinding_ != nullptr) {
        // Attributes are unbound only after the render state has been reset.
        vertexAttribBinding_->unbind();
    }
}

Technique* Technique::create(Material* parent)
{
    auto* technique = new (std::nothrow) Technique();
    if (technique == nullptr) {
        return nullptr;
    }
    technique->setParent(parent);
    technique->autorelease();
    return technique;
}

void Technique::addPass(Pass* pass)
{
    if (pass != nullptr) {
        passes_.pushBack(pass);
    }
}

Material* Technique::getMaterial() const
{
    return static_cast<Material*>(getParent());
}

Material* Material::create()
{
    auto* material = new (std::nothrow) Material();
    if (material != nullptr) {
        material->autorelease();
    }
    return material;
}

void Material::addTechnique(Technique* technique)
{
    if (technique == nullptr) {
        return;
    }
    techniques_.pushBack(technique);
    // The first technique added becomes current; later additions do not replace it.
    if (currentTechnique_ == nullptr) {
        currentTechnique_ = technique;
    }
}

}  // namespace engine
