#pragma once

#include <GLES2/gl2.h>

namespace engine {

// Stencil clipping for a clipping container: one stencil bit per nesting level. The owner
// calls onBeforeVisit, draws the stencil content, calls onAfterDrawStencil, draws the
// children and calls onAfterVisit, all from custom commands in that order.
class StencilStateManager {
public:
    StencilStateManager();

    void onBeforeVisit();
    void onAfterDrawStencil();
    void onAfterVisit();

    void setAlphaThreshold(GLfloat threshold) { alphaThreshold_ = threshold; }
    GLfloat getAlphaThreshold() const { return alphaThreshold_; }
    void setInverted(bool inverted) { inverted_ = inverted; }
    bool isInverted() const { return inverted_; }

    // The innermost open layer, -1 when none is open.
    static int getCurrentLayer() { return s_layer; }

private:
    void drawFullScreenQuadClearStencil();

    static int s_layer;

    GLfloat alphaThreshold_ = 1.0f;
    bool inverted_ = false;
    // True while this manager's layer is open; false when it was refused.
    bool layerOpen_ = false;
    GLboolean currentStencilEnabled_ = GL_FALSE;
    GLuint currentStencilWriteMask_ = ~0u;
    GLenum currentStencilFunc_ = GL_ALWAYS;
    GLint currentStencilRef_ = 0;
    GLuint currentStencilValueMask_ = ~0u;
    GLenum currentStencilFail_ = GL_KEEP;
    GLenum currentStencilPassDepthFail_ = GL_KEEP;
    GLenum currentStencilPassDepthPass_ = GL_KEEP;
    GLboolean currentDepthWriteMask_ = GL_TRUE;
    // Carried with their defaults; not applied.
    GLboolean currentAlphaTestEnabled_ = GL_FALSE;
    GLenum currentAlphaTestFunc_ = GL_ALWAYS;
    GLclampf currentAlphaTestRef_ = 1.0f;
    GLint mask_layer_le_ = 0;  // bits of all layers up to this one
};

}  // namespace engine
