/*
 * Draws indexed geometry from a vertex and an index buffer. It draws either through a material's
 * current technique, pass by pass, or through one program state, texture and state block.
 * materialID_ hashes either the material pointer or the pair of program state and texture with
 * XXH32, so commands sharing those get equal ids. Batched drawing runs preBatchDraw, batchDraw,
 * then postBatchDraw; with shareable VAO support the non-material path records its attribute setup
 * once in a VAO, otherwise attributes are reapplied each time. execute performs the whole setup
 * and teardown for a single draw.
 */
#include "engine/renderer/MeshCommand.h"

#include <xxhash.h>

#include "engine/renderer/GLApi.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/RenderHost.h"
#include "engine/renderer/Renderer.h"

namespace engine {

MeshCommand::MeshCommand()
{
    type_ = Type::MESH_COMMAND;
}

MeshCommand::~MeshCommand()
{
    releaseVAO();
}

void MeshCommand::setGeometry(float globalZOrder, GLuint vertexBuffer, GLuint indexBuffer,
                              GLenum primitive, GLenum indexFormat, int64_t indexCount,
                              const Mat4& modelView, uint32_t flags)
{
    RenderCommand::init(globalZOrder, modelView, flags);
    vertexBuffer_ = vertexBuffer;
    indexBuffer_ = indexBuffer;
    primitive_ = primitive;
    indexFormat_ = indexFormat;
    indexCount_ = indexCount;
    // The model-view is kept here as well because passes and program states are applied with it at
    // draw time.
    modelView_ = modelView;
}

void MeshCommand::init(float globalZOrder, Material* material, GLuint vertexBuffer,
                       GLuint indexBuffer, GLenum primitive, GLenum indexFormat, int64_t indexCount,
                       const Mat4& modelView, uint32_t flags)
{
    setGeometry(globalZOrder, vertexBuffer, indexBuffer, primitive, indexFormat, indexCount,
                modelView, flags);
    material_ = material;
    // The pointer value is hashed, not the material's contents, so two distinct materials get
    // different ids unless the hash collides.
    const uintptr_t identity = reinterpret_cast<uintptr_t>(material);
    materialID_ = XXH32(&identity, sizeof(identity), 0);
}

void MeshCommand::init(float globalZOrder, GLuint textureID, GLProgramState* programState,
                       RenderState::StateBlock* stateBlock, GLuint vertexBuffer, GLuint indexBuffer,
                       GLenum primitive, GLenum indexFormat, int64_t indexCount,
                       const Mat4& modelView, uint32_t flags)
{
    setGeometry(globalZOrder, vertexBuffer, indexBuffer, primitive, indexFormat, indexCount,
                modelView, flags);
    // The material is cleared so a reused command that once had one takes the program-state path
    // everywhere.
    material_ = nullptr;
    textureID_ = textureID;
    programState_ = programState;
    stateBlock_ = stateBlock;
    // The texture name is widened to a pointer-sized word and both words are hashed as one record.
    const uintptr_t record[2] = {reinterpret_cast<uintptr_t>(programState), textureID};
    materialID_ = XXH32(record, sizeof(record), 0);
}

void MeshCommand::buildVAO()
{
    GLProgramState* state = programState_;
    // When the material has passes, the first pass's program state supplies the attribute flags
    // and layout; otherwise the command's own state does.
    if (material_ != nullptr && material_->getTechnique() != nullptr &&
        !material_->getTechnique()->getPasses().empty()) {
        state = material_->getTechnique()->getPasses().at(0)->getGLProgramState();
    }
    // The old VAO is deleted first. With no state vao_ stays 0, so preBatchDraw reapplies
    // attributes each draw and tries building again next time.
    releaseVAO();
    if (state == nullptr) {
        return;
    }
    gl().genVertexArrays(1, &vao_);
    GL::bindVAO(vao_);
    gl().bindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    // Arrays are enabled directly rather than through GL::enableVertexAttribs, which binds VAO 0
    // first and would leave this VAO untouched.
    const uint32_t flags = state->getVertexAttribsFlags();
    for (GLuint i = 0; i < 32; ++i) {
        if ((flags & (1u << i)) != 0) {
            gl().enableVertexAttribArray(i);
        }
    }
    state->applyAttributes(false);
    // The element-array binding is VAO state, so it is bound before the VAO is unbound. The
    // buffers are unbound after VAO 0 so the recorded bindings survive.
    gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    GL::bindVAO(0);
    gl().bindBuffer(GL_ARRAY_BUFFER, 0);
    gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void MeshCommand::releaseVAO()
{
    if (vao_ != 0) {
        gl().deleteVertexArrays(1, &vao_);
        vao_ = 0;
        // The cache's VAO slot is cleared because GL may reuse the deleted name.
        GL::bindVAO(0);
    }
}

void MeshCommand::preBatchDraw()
{
    // Material commands bind attributes per pass in drawPasses, so there is nothing to prepare
    // here.
    if (material_ != nullptr) {
        return;
    }
    if (renderHost().supportsShareableVAO() && vao_ == 0) {
        buildVAO();
    }
    if (vao_ != 0) {
        GL::bindVAO(vao_);
    } else {
        gl().bindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
        if (programState_ != nullptr) {
            programState_->applyAttributes(true);
        }
        gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    }
}

void MeshCommand::draw()
{
    // The count is narrowed to GLsizei for GL, while the draw statistics receive the full 64-bit
    // value.
    gl().drawElements(primitive_, static_cast<GLsizei>(indexCount_), indexFormat_, nullptr);
    if (Renderer* renderer = renderHost().getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(indexCount_);
    }
}

void MeshCommand::drawPasses()
{
    // Callers reach this only after checking that material_ is set.
    Technique* technique = material_->getTechnique();
    if (technique == nullptr) {
        return;
    }
    for (Pass* pass : technique->getPasses()) {
        // Each pass binds, draws every index, and unbinds, so a technique with N passes draws the
        // geometry N times.
        pass->bind(modelView_);
        draw();
        pass->unbind();
    }
}

void MeshCommand::batchDraw()
{
    if (material_ != nullptr) {
        drawPasses();
        return;
    }
    if (programState_ != nullptr) {
        // Attributes were already prepared in preBatchDraw; execute calls apply instead.
        programState_->applyGLProgram(modelView_);
    }
    // The texture always goes to unit 0 through the cache, so an unchanged name costs no GL call.
    GL::bindTexture2D(textureID_);
    if (stateBlock_ != nullptr) {
        stateBlock_->bind();
    }
    draw();
}

void MeshCommand::postBatchDraw()
{
    if (material_ != nullptr) {
        return;
    }
    if (vao_ != 0) {
        GL::bindVAO(0);
    } else {
        gl().bindBuffer(GL_ARRAY_BUFFER, 0);
        gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    // Render state is reset after the batch whether or not a state block was bound.
    RenderState::StateBlock::restore(0);
}

void MeshCommand::execute()
{
    // Both buffers are bound first so attribute setup in apply or in the passes reads from this
    // command's vertex buffer.
    gl().bindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    if (material_ != nullptr) {
        drawPasses();
    } else {
        if (programState_ != nullptr) {
            programState_->apply(modelView_);
        }
        GL::bindTexture2D(textureID_);
        if (stateBlock_ != nullptr) {
            stateBlock_->bind();
        }
        draw();
    }
    // Both buffer targets are left at 0 for the next command.
    gl().bindBuffer(GL_ARRAY_BUFFER, 0);
    gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

}  // namespace engine
