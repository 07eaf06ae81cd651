/*
 * Tracks frame buffer objects in a static set so that clearAllFBOs can clear each live one; create
 * adds an instance and the destructor removes it. applyFBO binds the buffer, remembers the binding
 * it replaced and sends the colour and depth-stencil attachments only after they have changed;
 * restoreFBO rebinds the remembered one. Each applyFBO has to be followed by restoreFBO before the
 * same instance is applied again, because a second apply overwrites the saved binding.
 */
#include "engine/renderer/FrameBuffer.h"

#include <new>

#include "engine/renderer/GLApi.h"

namespace engine {

std::set<FrameBuffer*> FrameBuffer::frameBuffers;

FrameBuffer* FrameBuffer::create(GLuint name, bool isDefault)
{
    auto* buffer = new (std::nothrow) FrameBuffer();
    if (buffer == nullptr) {
        return nullptr;
    }
    buffer->fbo_ = name;
    buffer->isDefault_ = isDefault;
    // Registered before autorelease, so the set holds the buffer from the moment create returns
    // until its last reference is released.
    frameBuffers.insert(buffer);
    buffer->autorelease();
    return buffer;
}

FrameBuffer::~FrameBuffer()
{
    frameBuffers.erase(this);
}

void FrameBuffer::clearAllFBOs()
{
    for (FrameBuffer* buffer : frameBuffers) {
        buffer->clearFBO();
    }
}

// Reads exactly four values, so color must point to at least four floats.
void FrameBuffer::setClearColor(const GLfloat color[4])
{
    for (int i = 0; i < 4; ++i) {
        clearColor_[i] = color[i];
    }
}

void FrameBuffer::attachRenderTarget(const RenderTarget& target)
{
    renderTarget_ = target;
    fboBindingDirty_ = true;
}

void FrameBuffer::attachDepthStencilTarget(RenderTargetDepthStencil* target)
{
    depthStencilTarget_ = target;
    fboBindingDirty_ = true;
}

void FrameBuffer::applyFBO()
{
    GLint previous = 0;
    // The binding is read back from GL rather than tracked, so restoreFBO returns to whatever was
    // bound, even by code outside this class.
    gl().getIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    previousFBO_ = static_cast<GLuint>(previous);
    gl().bindFramebuffer(GL_FRAMEBUFFER, fbo_);
    // A default frame buffer takes no attachments from here, so only its binding changes; the
    // dirty flag starts true so the first apply of another buffer always attaches.
    if (fboBindingDirty_ && !isDefault_) {
        if (renderTarget_.kind == RenderTarget::Kind::TEXTURE) {
            gl().framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                      renderTarget_.name, 0);
        } else {
            gl().framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                         renderTarget_.name);
        }
        // One render buffer serves as both depth and stencil attachment; with no target, name 0
        // detaches both.
        const GLuint depthStencil = depthStencilTarget_ != nullptr ? depthStencilTarget_->name : 0;
        gl().framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                     depthStencil);
        gl().framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                     depthStencil);
        fboBindingDirty_ = false;
    }
}

void FrameBuffer::restoreFBO()
{
    gl().bindFramebuffer(GL_FRAMEBUFFER, previousFBO_);
}

void FrameBuffer::clearFBO()
{
    applyFBO();
    gl().clearColor(clearColor_[0], clearColor_[1], clearColor_[2], clearColor_[3]);
    gl().clearDepthf(clearDepth_);
    gl().clearStencil(clearStencil_);
    // This leaves the GL clear colour, depth and stencil values set to this buffer's.
    gl().clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    restoreFBO();
}

}  // namespace engine
