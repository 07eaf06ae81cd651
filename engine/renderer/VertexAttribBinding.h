#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/foundation/Ref.h"
#include "engine/renderer/GLProgramState.h"

namespace engine {

// How a 3D mesh's buffers feed a program's attributes: a VAO when one was built, otherwise
// the buffers and attribute pointers applied at every bind.
class VertexAttribBinding : public Ref {
public:
    // The standard attribute names indexed by vertex-attribute semantic.
    static const char* const attributeNames[GLProgram::VERTEX_ATTRIB_MAX];

    static VertexAttribBinding* create(GLuint vertexBuffer, GLuint indexBuffer,
                                       GLProgramState* state);

    void bind();
    void unbind();
    // Feeds the named attribute from the vertex buffer at the given layout.
    void setVertexAttribPointer(const std::string& name, GLint size, GLenum type,
                                GLboolean normalized, GLsizei stride, const void* offset);
    uint32_t getVertexAttribsFlags() const { return vertexAttribsFlags_; }

private:
    VertexAttribBinding() = default;
    ~VertexAttribBinding() override;
    bool init(GLuint vertexBuffer, GLuint indexBuffer, GLProgramState* state);

    GLuint handle_ = 0;  // VAO name, 0 without one
    GLuint vertexBuffer_ = 0;
    GLuint indexBuffer_ = 0;
    GLProgramState* programState_ = nullptr;  // retained
    std::unordered_map<std::string, VertexAttribValue> attributes_;
    uint32_t vertexAttribsFlags_ = 0;
};

}  // namespace engine
