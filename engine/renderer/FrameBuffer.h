#pragma once

#include <GLES2/gl2.h>

#include <set>

#include "engine/foundation/Ref.h"

namespace engine {

// Where a frame buffer draws its colour: a texture (kind TEXTURE) or a render buffer.
struct RenderTarget {
    enum class Kind { TEXTURE = 1, RENDER_BUFFER = 2 };
    Kind kind = Kind::RENDER_BUFFER;
    GLuint name = 0;  // texture or render buffer name
};

// The combined depth and stencil render buffer of a frame buffer.
struct RenderTargetDepthStencil {
    GLuint name = 0;
};

// The rectangle the GL view maps to, in points.
struct Viewport {
    Viewport() = default;
    Viewport(float l, float b, float w, float h) : left(l), bottom(b), width(w), height(h) {}
    float left = 0.0f;
    float bottom = 0.0f;
    float width = 1.0f;
    float height = 1.0f;
};

// An off-screen frame buffer with its clear values; every instance is cleared each frame.
class FrameBuffer : public Ref {
public:
    static FrameBuffer* create(GLuint name, bool isDefault);
    static void clearAllFBOs();

    void applyFBO();
    void restoreFBO();
    void clearFBO();

    void setClearColor(const GLfloat color[4]);
    void setClearDepth(GLfloat depth) { clearDepth_ = depth; }
    void setClearStencil(GLint stencil) { clearStencil_ = stencil; }
    void attachRenderTarget(const RenderTarget& target);
    void attachDepthStencilTarget(RenderTargetDepthStencil* target);
    GLuint getFBO() const { return fbo_; }
    bool isDefaultFBO() const { return isDefault_; }

private:
    FrameBuffer() = default;
    ~FrameBuffer() override;

    static std::set<FrameBuffer*> frameBuffers;  // weak: each removes itself

    GLuint fbo_ = 0;
    GLuint previousFBO_ = 0;
    bool fboBindingDirty_ = true;
    GLfloat clearColor_[4] = {0, 0, 0, 1};
    GLfloat clearDepth_ = 1.0f;
    GLint clearStencil_ = 0;
    RenderTarget renderTarget_;
    RenderTargetDepthStencil* depthStencilTarget_ = nullptr;  // weak: the owner keeps it
    bool isDefault_ = false;
};

}  // namespace engine
