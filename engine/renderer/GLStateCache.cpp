/*
 * Mirrors the current GL program, the 2D texture bound on each tracked unit, the active unit, the
 * blend pair, the VAO and the enabled attribute arrays in file-local variables. Each setter
 * forwards to GL only when the request differs from the mirrored value. kNone marks a slot as
 * unknown so the next request reaches GL, and invalidateStateCache puts every slot back to that
 * state. Blend changes are also copied into the default render-state block so both views agree.
 */
#include "engine/renderer/GLStateCache.h"

#include "engine/foundation/Log.h"
#include "engine/renderer/GLApi.h"
#include "engine/renderer/RenderHost.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Texture2D.h"

namespace engine {
namespace GL {

namespace {

// Sentinel for unknown state: ordinary names and enums differ from it, so the first request after
// a reset always reaches GL.
constexpr GLuint kNone = static_cast<GLuint>(-1);
constexpr int kMaxVertexAttribs = 16;

GLuint currentProgram = kNone;
GLuint boundTextures[kMaxTextureUnits] = {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,
                                          kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone};
GLenum activeTextureUnit = kNone;
GLenum blendSource = kNone;
GLenum blendDestination = kNone;
uint32_t enabledAttribs = 0;
// The VAO slot resets to 0 rather than kNone, so after invalidation bindVAO(0) is skipped while
// any nonzero VAO is bound.
GLuint boundVAO = 0;

// Without a default state block nothing is mirrored; when blending is switched off the block's
// stored source and destination stay as they were.
void setDefaultBlend(bool on, GLenum src, GLenum dst)
{
    RenderState::StateBlock* block = RenderState::StateBlock::getDefaultStateBlock();
    if (block == nullptr) {
        return;
    }
    block->setBlend(on);
    if (on) {
        block->setBlendSrc(src);
        block->setBlendDst(dst);
    }
}

}  // namespace

void invalidateStateCache()
{
    renderHost().resetMatrixStack();
    enabledAttribs = 0;
    currentProgram = kNone;
    for (GLuint& texture : boundTextures) {
        texture = kNone;
    }
    // The active unit is forgotten too: GL may have been switched to another unit meanwhile.
    activeTextureUnit = kNone;
    blendSource = kNone;
    blendDestination = kNone;
    boundVAO = 0;
}

void useProgram(GLuint program)
{
    if (program != currentProgram) {
        currentProgram = program;
        gl().useProgram(program);
    }
}

void deleteProgram(GLuint program)
{
    // The program is forgotten on deletion so that a later program reusing the same GL name is
    // still passed to glUseProgram.
    if (program == currentProgram) {
        currentProgram = kNone;
    }
    gl().deleteProgram(program);
}

void blendFunc(GLenum src, GLenum dst)
{
    if (src != blendSource || dst != blendDestination) {
        blendSource = src;
        blendDestination = dst;
        blendFuncSetting(src, dst);
    }
}

void blendFuncSetting(GLenum src, GLenum dst)
{
    // For example, blendFunc(GL_ONE, GL_ZERO) turns GL_BLEND off instead of setting a function,
    // because that pair writes the source colour unchanged.
    if (src == GL_ONE && dst == GL_ZERO) {
        gl().disable(GL_BLEND);
        setDefaultBlend(false, src, dst);
    } else {
        gl().enable(GL_BLEND);
        gl().blendFunc(src, dst);
        setDefaultBlend(true, src, dst);
    }
}

void bindTexture2D(GLuint texture)
{
    bindTexture2DN(0, texture);
}

void bindTexture2DN(GLuint unit, GLuint texture)
{
    bindTextureN(unit, texture, GL_TEXTURE_2D);
}

void bindTextureN(GLuint unit, GLuint texture, GLenum target)
{
    // Units 16 and above are logged and ignored, with nothing bound.
    if (unit >= static_cast<GLuint>(kMaxTextureUnits)) {
        log("GL::bindTextureN: texture unit %u is beyond the %d tracked units", unit,
            kMaxTextureUnits);
        return;
    }
    if (boundTextures[unit] == texture) {
        return;
    }
    boundTextures[unit] = texture;
    // glActiveTexture runs only on a unit change; e.g. bindTexture2DN(1, a) then bindTexture2DN(1,
    // b) switches the unit once and binds twice.
    if (activeTextureUnit != GL_TEXTURE0 + unit) {
        activeTextureUnit = GL_TEXTURE0 + unit;
        gl().activeTexture(activeTextureUnit);
    }
    gl().bindTexture(target, texture);
}

void bindTextureWithAlpha(Texture2D* texture)
{
    if (texture == nullptr) {
        return;
    }
    bindTexture2DN(0, texture->getName());
    // An alpha name of 0 means there is no separate alpha texture, so unit 1 is left as it was.
    if (texture->getAlphaTextureName() != 0) {
        bindTexture2DN(1, texture->getAlphaTextureName());
    }
}

void deleteTexture(GLuint texture)
{
    // Every unit holding the deleted name is cleared, so a new texture that reuses the name is
    // bound again rather than skipped.
    for (GLuint& bound : boundTextures) {
        if (bound == texture) {
            bound = kNone;
        }
    }
    gl().deleteTextures(1, &texture);
}

void bindVAO(GLuint vao)
{
    // Without shareable VAO support every call does nothing and the VAO slot stays 0.
    if (renderHost().supportsShareableVAO() && vao != boundVAO) {
        boundVAO = vao;
        gl().bindVertexArray(vao);
    }
}

void enableVertexAttribs(uint32_t flags)
{
    // VAO 0 is bound first so the enable and disable calls below act on the default vertex array,
    // which is the state enabledAttribs mirrors.
    bindVAO(0);
    for (int i = 0; i < kMaxVertexAttribs; ++i) {
        const uint32_t bit = 1u << i;
        const bool wanted = (flags & bit) != 0;
        // Only differing bits cause a call; e.g. enabled 0b011 with flags 0b110 disables array 0
        // and enables array 2. Bits 16 and above are stored but never sent to GL.
        if (wanted != ((enabledAttribs & bit) != 0)) {
            if (wanted) {
                gl().enableVertexAttribArray(i);
            } else {
                gl().disableVertexAttribArray(i);
            }
        }
    }
    enabledAttribs = flags;
}

void setProjectionMatrixDirty() {}

}  // namespace GL
}  // namespace engine
