/*
 * Stencil clipping: each open manager owns one bit of the stencil buffer, numbered by the shared
 * static s_layer, so nested managers stack their bits upward from bit 0. onBeforeVisit saves the
 * GL stencil and depth-write state, clears its bit with a full-screen quad, and sets state so the
 * next stencil content writes that bit without touching colour. onAfterDrawStencil then lets
 * drawing pass only where the bits of every open layer up to this one are set. onAfterVisit
 * restores the saved state. Calls must pair per manager in that order, because every manager reads
 * and changes s_layer.
 */
#include "engine/renderer/StencilStateManager.h"

#include "engine/foundation/Log.h"
#include "engine/renderer/GLApi.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderHost.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Types.h"

namespace engine {

// Shared by every manager; -1 means no layer is open, so the first manager to open takes bit 0.
int StencilStateManager::s_layer = -1;

namespace {

// Mirrors a depth-mask change made directly on GL into the default state block, when one exists,
// so the block agrees with GL.
void setDefaultDepthWrite(bool on)
{
    if (RenderState::StateBlock* block = RenderState::StateBlock::getDefaultStateBlock()) {
        block->setDepthWrite(on);
    }
}

// Reads integer GL state and casts it; it is also used for the write mask, value mask and
// reference, which are not real enums.
GLenum getEnum(GLenum name)
{
    GLint value = 0;
    gl().getIntegerv(name, &value);
    return static_cast<GLenum>(value);
}

}  // namespace

StencilStateManager::StencilStateManager() = default;

void StencilStateManager::onBeforeVisit()
{
    GLint stencilBits = 0;
    gl().getIntegerv(GL_STENCIL_BITS, &stencilBits);
    // With 8 stencil bits, layers 0 to 7 can open and a ninth nested layer is refused. A refused
    // manager leaves s_layer and GL untouched, so the early returns in the later calls keep the
    // count paired.
    if (s_layer + 1 >= stencilBits) {
        log("StencilStateManager::onBeforeVisit: layer %d needs more than the %d stencil bits",
            s_layer + 1, stencilBits);
        layerOpen_ = false;
        return;
    }
    layerOpen_ = true;
    s_layer += 1;
    const GLint layerBit = 1 << s_layer;
    // For layer 2, layerBit is 4 and mask_layer_le_ is 7, which covers the bits of layers 0, 1 and
    // 2.
    mask_layer_le_ = (1 << (s_layer + 1)) - 1;

    currentStencilEnabled_ = gl().isEnabled(GL_STENCIL_TEST);
    currentStencilWriteMask_ = getEnum(GL_STENCIL_WRITEMASK);
    currentStencilFunc_ = getEnum(GL_STENCIL_FUNC);
    currentStencilRef_ = static_cast<GLint>(getEnum(GL_STENCIL_REF));
    currentStencilValueMask_ = getEnum(GL_STENCIL_VALUE_MASK);
    currentStencilFail_ = getEnum(GL_STENCIL_FAIL);
    currentStencilPassDepthFail_ = getEnum(GL_STENCIL_PASS_DEPTH_FAIL);
    currentStencilPassDepthPass_ = getEnum(GL_STENCIL_PASS_DEPTH_PASS);

    gl().enable(GL_STENCIL_TEST);
    gl().stencilMask(layerBit);

    gl().getBooleanv(GL_DEPTH_WRITEMASK, &currentDepthWriteMask_);
    // The stencil content must leave no depth behind, or it would hide the children drawn later.
    gl().depthMask(GL_FALSE);
    setDefaultDepthWrite(false);

    // Reset this layer's bit everywhere: 0, or 1 when inverted.
    gl().stencilFunc(GL_NEVER, layerBit, layerBit);
    gl().stencilOp(inverted_ ? GL_REPLACE : GL_ZERO, GL_KEEP, GL_KEEP);
    drawFullScreenQuadClearStencil();

    // The stencil content fails the test everywhere and writes the bit instead of colour.
    gl().stencilFunc(GL_NEVER, layerBit, layerBit);
    gl().stencilOp(inverted_ ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);
}

void StencilStateManager::onAfterDrawStencil()
{
    if (!layerOpen_) {
        return;
    }
    gl().depthMask(currentDepthWriteMask_);
    setDefaultDepthWrite(currentDepthWriteMask_ != GL_FALSE);
    // Children pass only where every bit from layer 0 up to this one is 1, which is the
    // intersection of all open clips. With inverted_, this layer's bit is 1 outside the content.
    gl().stencilFunc(GL_EQUAL, mask_layer_le_, mask_layer_le_);
    gl().stencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void StencilStateManager::onAfterVisit()
{
    if (!layerOpen_) {
        return;
    }
    gl().stencilFunc(currentStencilFunc_, currentStencilRef_, currentStencilValueMask_);
    gl().stencilOp(currentStencilFail_, currentStencilPassDepthFail_, currentStencilPassDepthPass_);
    gl().stencilMask(currentStencilWriteMask_);
    if (currentStencilEnabled_ == GL_FALSE) {
        gl().disable(GL_STENCIL_TEST);
    }
    layerOpen_ = false;
    s_layer -= 1;
}

void StencilStateManager::drawFullScreenQuadClearStencil()
{
    RenderHost& host = renderHost();
    // Identity matrices make the corners -1..1 span the whole viewport. Under GL_NEVER the quad
    // writes no colour, only the stencil fail operation, and the write mask limits that to this
    // layer's bit.
    host.pushIdentityMatrices();
    GLProgramCache* programs = GLProgramCache::getInstance();
    GLProgram* program = programs != nullptr
                             ? programs->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR)
                             : nullptr;
    // Without a program cache or the uniform-colour program, nothing is drawn, but the matrices
    // are still popped.
    if (program != nullptr) {
        const GLint colorLocation = program->getUniformLocation("u_color");
        const GLfloat white[] = {1.0f, 1.0f, 1.0f, 1.0f};
        program->use();
        program->setUniformsForBuiltins();
        program->setUniformLocationWith4fv(colorLocation, white, 1);
        static const GLfloat corners[] = {-1, -1, 1, -1, 1, 1, -1, 1};
        gl().bindBuffer(GL_ARRAY_BUFFER, 0);
        GL::enableVertexAttribs(VERTEX_ATTRIB_FLAG_POSITION);
        gl().vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0,
                                 corners);
        gl().drawArrays(GL_TRIANGLE_FAN, 0, 4);
        if (Renderer* renderer = host.getRenderer()) {
            renderer->addDrawnBatches(1);
            renderer->addDrawnVertices(4);
        }
    }
    host.popMatrices();
}

}  // namespace engine
