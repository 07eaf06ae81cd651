#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/RenderState.h"

namespace engine {

class GLProgramState;
class Material;

// A 3D mesh in its own buffers; meshes of equal material id share one bind. Nothing in this
// program creates one, but the renderer draws them.
class MeshCommand : public RenderCommand {
public:
    MeshCommand();
    ~MeshCommand() override;

    void init(float globalZOrder, Material* material, GLuint vertexBuffer, GLuint indexBuffer,
              GLenum primitive, GLenum indexFormat, int64_t indexCount, const Mat4& modelView,
              uint32_t flags);
    void init(float globalZOrder, GLuint textureID, GLProgramState* programState,
              RenderState::StateBlock* stateBlock, GLuint vertexBuffer, GLuint indexBuffer,
              GLenum primitive, GLenum indexFormat, int64_t indexCount, const Mat4& modelView,
              uint32_t flags);

    void preBatchDraw();
    void batchDraw();
    void postBatchDraw();
    void execute();
    uint32_t getMaterialID() const { return materialID_; }

private:
    void setGeometry(float globalZOrder, GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive,
                     GLenum indexFormat, int64_t indexCount, const Mat4& modelView, uint32_t flags);
    void buildVAO();
    void releaseVAO();
    void draw();
    void drawPasses();

    uint32_t materialID_ = 0;
    GLuint vao_ = 0;
    GLuint vertexBuffer_ = 0;
    GLuint indexBuffer_ = 0;
    GLenum primitive_ = GL_TRIANGLES;
    GLenum indexFormat_ = GL_UNSIGNED_SHORT;
    int64_t indexCount_ = 0;
    Mat4 modelView_;
    Material* material_ = nullptr;                   // weak: the mesh keeps it
    GLProgramState* programState_ = nullptr;         // weak: the mesh keeps it
    RenderState::StateBlock* stateBlock_ = nullptr;  // weak: the mesh keeps it
    GLuint textureID_ = 0;
};

}  // namespace engine
