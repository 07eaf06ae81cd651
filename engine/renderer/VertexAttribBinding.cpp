/*
 * Ties a mesh's vertex and index buffers to a program state it retains, and records attribute
 * layouts by attribute name. With a VAO, bind only binds handle_; without one it rebinds both
 * buffers, enables the flagged attributes and applies every stored pointer. unbind undoes
 * whichever path bind took, and instances are reference counted and made only through create.
 */
#include "engine/renderer/VertexAttribBinding.h"

#include <new>

#include "engine/renderer/GLApi.h"
#include "engine/renderer/GLStateCache.h"

namespace engine {

const char* const VertexAttribBinding::attributeNames[GLProgram::VERTEX_ATTRIB_MAX] = {
    "a_position", "a_color",       "a_texCoord",   "a_texCoord1", "a_texCoord2", "a_texCoord3",
    "a_normal",   "a_blendWeight", "a_blendIndex", "a_tangent",   "a_binormal",
};

VertexAttribBinding* VertexAttribBinding::create(GLuint vertexBuffer, GLuint indexBuffer,
                                                 GLProgramState* state)
{
    // Returns null when allocation fails or the program state is null; on success the object is
    // autoreleased, so a caller that keeps it must retain it.
    auto* binding = new (std::nothrow) VertexAttribBinding();
    if (binding != nullptr && binding->init(vertexBuffer, indexBuffer, state)) {
        binding->autorelease();
        return binding;
    }
    // Deleting a null pointer does nothing, so both failure cases share this line.
    delete binding;
    return nullptr;
}

VertexAttribBinding::~VertexAttribBinding()
{
    if (programState_ != nullptr) {
        programState_->release();
    }
    if (handle_ != 0) {
        // The VAO binding is reset to 0 right after the name is deleted.
        gl().deleteVertexArrays(1, &handle_);
        GL::bindVAO(0);
    }
}

bool VertexAttribBinding::init(GLuint vertexBuffer, GLuint indexBuffer, GLProgramState* state)
{
    if (state == nullptr) {
        return false;
    }
    vertexBuffer_ = vertexBuffer;
    indexBuffer_ = indexBuffer;
    programState_ = state;
    programState_->retain();
    return true;
}

void VertexAttribBinding::setVertexAttribPointer(const std::string& name, GLint size, GLenum type,
                                                 GLboolean normalized, GLsizei stride,
                                                 const void* offset)
{
    GLProgram::VertexAttrib* attrib = programState_->getGLProgram()->getVertexAttrib(name);
    // A name the program lacks is ignored and leaves the flags unchanged.
    if (attrib == nullptr) {
        return;
    }
    // Keyed by name, so setting the same attribute again replaces its layout.
    VertexAttribValue& value = attributes_[name];
    value.setAttrib(attrib);
    value.setPointer(size, type, normalized, stride, offset);
    // One bit per attribute index: index 2 adds the value 4; index 33 would share the bit of index
    // 1.
    vertexAttribsFlags_ |= 1u << (attrib->index % 32);
}

void VertexAttribBinding::bind()
{
    if (handle_ != 0) {
        GL::bindVAO(handle_);
        return;
    }
    gl().bindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    GL::enableVertexAttribs(vertexAttribsFlags_);
    for (auto& entry : attributes_) {
        entry.second.apply();
    }
}

void VertexAttribBinding::unbind()
{
    if (handle_ != 0) {
        GL::bindVAO(0);
    } else {
        gl().bindBuffer(GL_ARRAY_BUFFER, 0);
        gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

}  // namespace engine
