/*
 * Draws one Primitive through GL. PrimitiveCommand::execute sets the texture, blend function and
 * program state. Primitive::draw then has its VertexData enable and point the attribute arrays,
 * issues an indexed or plain draw, and unbinds both buffer targets. Each executed command that has
 * a primitive adds one batch and its count to the renderer's totals.
 */
#include "engine/renderer/PrimitiveCommand.h"

#include "engine/renderer/GLApi.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderHost.h"
#include "engine/renderer/Renderer.h"

namespace engine {

void VertexData::use()
{
    uint32_t flags = 0;
    for (const auto& entry : streams_) {
        // One bit per semantic, taken modulo 32, so semantic 33 sets bit 1.
        flags |= 1u << (entry.first % 32);
    }
    GL::enableVertexAttribs(flags);
    GLuint lastBuffer = 0;
    bool first = true;
    for (const auto& entry : streams_) {
        const Stream& stream = entry.second;
        const GLuint buffer = stream.buffer != nullptr ? stream.buffer->name : 0;
        // Streams come in semantic order; the array buffer is bound for the first stream and
        // rebound only when the next stream's buffer differs.
        if (first || buffer != lastBuffer) {
            gl().bindBuffer(GL_ARRAY_BUFFER, buffer);
            lastBuffer = buffer;
            first = false;
        }
        gl().vertexAttribPointer(
            stream.semantic, stream.size, stream.type, stream.normalize ? GL_TRUE : GL_FALSE,
            stream.buffer != nullptr ? stream.buffer->sizePerVertex : 0,
            reinterpret_cast<const void*>(static_cast<intptr_t>(stream.offset)));
    }
}

void Primitive::draw()
{
    if (vertexData == nullptr) {
        return;
    }
    vertexData->use();
    if (indices != nullptr) {
        // Byte offset of the first index: start 6 with 16-bit indices begins 12 bytes in.
        const bool wide = indices->type != 0;
        gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices->name);
        gl().drawElements(
            type, count, wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
            reinterpret_cast<const void*>(static_cast<intptr_t>(start) * (wide ? 4 : 2)));
    } else {
        gl().drawArrays(type, start, count);
    }
    // Both targets are unbound so later draws through client arrays or other buffers do not read
    // these.
    gl().bindBuffer(GL_ARRAY_BUFFER, 0);
    gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

PrimitiveCommand::PrimitiveCommand()
{
    type_ = Type::PRIMITIVE_COMMAND;
}

void PrimitiveCommand::init(float globalOrder, GLuint textureID, GLProgramState* programState,
                            BlendFunc blendType, Primitive* primitive, const Mat4& modelView,
                            uint32_t flags)
{
    RenderCommand::init(globalOrder, modelView, flags);
    textureID_ = textureID;
    programState_ = programState;
    blendType_ = blendType;
    primitive_ = primitive;
    modelView_ = modelView;
}

void PrimitiveCommand::execute() const
{
    GL::bindTexture2D(textureID_);
    GL::blendFunc(blendType_.src, blendType_.dst);
    if (programState_ != nullptr) {
        programState_->apply(modelView_);
    }
    if (primitive_ == nullptr) {
        return;
    }
    primitive_->draw();
    // Counted only when the host has a renderer; for an indexed draw the count is of indices.
    if (Renderer* renderer = renderHost().getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(primitive_->count);
    }
}

}  // namespace engine
