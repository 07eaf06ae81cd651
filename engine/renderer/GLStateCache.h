#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

namespace engine {

class Texture2D;

// The process-wide cache of the GL state that changes most often: program, texture per
// unit, blend function, vertex-array object and enabled attribute arrays. A call reaches GL
// only when it changes something. Main thread only.
namespace GL {

// Texture units the cache tracks; units beyond are refused.
constexpr int kMaxTextureUnits = 16;

// Forgets everything cached (after GL was touched behind the cache's back), the active
// texture unit included, and resets the frame driver's matrix stacks.
void invalidateStateCache();

void useProgram(GLuint program);
void deleteProgram(GLuint program);

void blendFunc(GLenum src, GLenum dst);
// Applies the pair unconditionally: (GL_ONE, GL_ZERO) disables blending.
void blendFuncSetting(GLenum src, GLenum dst);

void bindTexture2D(GLuint texture);
void bindTexture2DN(GLuint unit, GLuint texture);
void bindTextureN(GLuint unit, GLuint texture, GLenum target);
void bindTextureWithAlpha(Texture2D* texture);
void deleteTexture(GLuint texture);

void bindVAO(GLuint vao);
void enableVertexAttribs(uint32_t flags);

// Kept for callers that announce projection changes; nothing depends on it.
void setProjectionMatrixDirty();

}  // namespace GL

}  // namespace engine
