#pragma once

#include <GLES2/gl2.h>

#include <map>

#include "engine/foundation/Ref.h"
#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/Types.h"

namespace engine {

class GLProgramState;

// A GL buffer of vertices with its stride.
struct VertexBuffer {
    GLuint name = 0;
    int sizePerVertex = 0;  // in bytes
};

// A GL buffer of 16-bit (type 0) or 32-bit indices.
struct IndexBuffer {
    GLuint name = 0;
    int type = 0;
};

// Attribute streams by semantic (attribute location).
class VertexData {
public:
    struct Stream {
        VertexBuffer* buffer = nullptr;  // weak: the owner keeps it
        bool normalize = false;
        int offset = 0;  // in bytes
        int semantic = 0;
        GLenum type = GL_FLOAT;
        int size = 0;  // components
    };

    void setStream(const Stream& stream) { streams_[stream.semantic] = stream; }
    // Enables exactly the streams' attribute arrays and points each at its buffer.
    void use();

private:
    std::map<int, Stream> streams_;
};

// A run of vertices drawn as one GL primitive, optionally through an index buffer.
struct Primitive {
    VertexData* vertexData = nullptr;  // weak
    IndexBuffer* indices = nullptr;    // weak, may be null
    int start = 0;
    int count = 0;
    GLenum type = GL_TRIANGLES;

    void draw();
};

// Draws one primitive with its texture, blend function and program state.
class PrimitiveCommand : public RenderCommand {
public:
    PrimitiveCommand();

    void init(float globalOrder, GLuint textureID, GLProgramState* programState,
              BlendFunc blendType, Primitive* primitive, const Mat4& modelView, uint32_t flags);
    void execute() const;

private:
    GLuint textureID_ = 0;
    GLProgramState* programState_ = nullptr;  // weak
    BlendFunc blendType_ = BlendFunc::DISABLE;
    Primitive* primitive_ = nullptr;  // weak
    Mat4 modelView_;
};

}  // namespace engine
