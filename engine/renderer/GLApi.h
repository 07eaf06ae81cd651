/*
 * Declares one pure virtual method per GL ES 2 call the engine makes, plus five OES extension
 * calls, and three free functions that select which table those calls reach. Code that installs a
 * table through setGLApi should keep the pointer it returns and pass it back to setGLApi when
 * done, so the earlier table comes back. The arguments and results of each method follow the GL ES
 * 2 function of the same name.
 */
#pragma once

#include <GLES2/gl2.h>

namespace engine {

// Every GL call of the drawing code goes through this table, so the logic above it can run
// against a recorder with no context (tests) and a benchmark can wrap the real calls. The
// names are the GL ES 2 functions without their "gl" prefix; the vertex-array and buffer
// mapping functions are the OES extension entry points.
class GLApi {
public:
    // Virtual, so a test or benchmark table can be destroyed through a GLApi pointer.
    virtual ~GLApi() = default;

    // Takes GL_TEXTURE0 plus the unit number, not the bare unit index.
    virtual void activeTexture(GLenum texture) = 0;
    virtual void attachShader(GLuint program, GLuint shader) = 0;
    virtual void bindAttribLocation(GLuint program, GLuint index, const GLchar* name) = 0;
    virtual void bindBuffer(GLenum target, GLuint buffer) = 0;
    virtual void bindFramebuffer(GLenum target, GLuint framebuffer) = 0;
    virtual void bindTexture(GLenum target, GLuint texture) = 0;
    virtual void blendFunc(GLenum src, GLenum dst) = 0;
    // A null data pointer allocates size bytes of storage with undefined contents.
    virtual void bufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) = 0;
    // In GL, offset plus size must lie inside the store made by the last bufferData, or the call
    // fails with GL_INVALID_VALUE.
    virtual void bufferSubData(GLenum target, GLintptr offset, GLsizeiptr size,
                               const void* data) = 0;
    virtual void clear(GLbitfield mask) = 0;
    virtual void clearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) = 0;
    virtual void clearDepthf(GLfloat depth) = 0;
    virtual void clearStencil(GLint s) = 0;
    virtual void compileShader(GLuint shader) = 0;
    virtual void compressedTexImage2D(GLenum target, GLint level, GLenum internalFormat,
                                      GLsizei width, GLsizei height, GLint border,
                                      GLsizei imageSize, const void* data) = 0;
    // In GL, zero means the program object could not be created.
    virtual GLuint createProgram() = 0;
    virtual GLuint createShader(GLenum type) = 0;
    virtual void cullFace(GLenum mode) = 0;
    // In GL, zero and unknown names in the list are ignored silently.
    virtual void deleteBuffers(GLsizei n, const GLuint* buffers) = 0;
    virtual void deleteFramebuffers(GLsizei n, const GLuint* framebuffers) = 0;
    virtual void deleteProgram(GLuint program) = 0;
    virtual void deleteShader(GLuint shader) = 0;
    virtual void deleteTextures(GLsizei n, const GLuint* textures) = 0;
    virtual void depthFunc(GLenum func) = 0;
    virtual void depthMask(GLboolean flag) = 0;
    virtual void disable(GLenum cap) = 0;
    virtual void disableVertexAttribArray(GLuint index) = 0;
    virtual void drawArrays(GLenum mode, GLint first, GLsizei count) = 0;
    virtual void drawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) = 0;
    virtual void enable(GLenum cap) = 0;
    virtual void enableVertexAttribArray(GLuint index) = 0;
    virtual void framebufferRenderbuffer(GLenum target, GLenum attachment,
                                         GLenum renderbufferTarget, GLuint renderbuffer) = 0;
    virtual void framebufferTexture2D(GLenum target, GLenum attachment, GLenum texTarget,
                                      GLuint texture, GLint level) = 0;
    virtual void frontFace(GLenum mode) = 0;
    virtual void genBuffers(GLsizei n, GLuint* buffers) = 0;
    virtual void genFramebuffers(GLsizei n, GLuint* framebuffers) = 0;
    virtual void genTextures(GLsizei n, GLuint* textures) = 0;
    // Valid indexes run from 0 to the program's GL_ACTIVE_ATTRIBUTES minus one; length receives
    // the name's length without its terminator.
    virtual void getActiveAttrib(GLuint program, GLuint index, GLsizei bufSize, GLsizei* length,
                                 GLint* size, GLenum* type, GLchar* name) = 0;
    virtual void getActiveUniform(GLuint program, GLuint index, GLsizei bufSize, GLsizei* length,
                                  GLint* size, GLenum* type, GLchar* name) = 0;
    // Gives -1 for a name that is not an active attribute of a linked program.
    virtual GLint getAttribLocation(GLuint program, const GLchar* name) = 0;
    virtual void getBooleanv(GLenum pname, GLboolean* data) = 0;
    // Returns one recorded error flag and clears it, or GL_NO_ERROR when none is set.
    virtual GLenum getError() = 0;
    virtual void getIntegerv(GLenum pname, GLint* data) = 0;
    virtual void getProgramInfoLog(GLuint program, GLsizei bufSize, GLsizei* length,
                                   GLchar* infoLog) = 0;
    virtual void getProgramiv(GLuint program, GLenum pname, GLint* params) = 0;
    virtual void getShaderInfoLog(GLuint shader, GLsizei bufSize, GLsizei* length,
                                  GLchar* infoLog) = 0;
    virtual void getShaderiv(GLuint shader, GLenum pname, GLint* params) = 0;
    // The returned string belongs to GL and must not be freed.
    virtual const GLubyte* getString(GLenum name) = 0;
    // Gives -1 when the name is not an active uniform; GL ignores uniform calls made at location
    // -1.
    virtual GLint getUniformLocation(GLuint program, const GLchar* name) = 0;
    virtual GLboolean isEnabled(GLenum cap) = 0;
    virtual void linkProgram(GLuint program) = 0;
    virtual void pixelStorei(GLenum pname, GLint param) = 0;
    // A null lengths array means each string ends at its terminator; the strings are joined in
    // order into one source.
    virtual void shaderSource(GLuint shader, GLsizei count, const GLchar* const* strings,
                              const GLint* lengths) = 0;
    virtual void stencilFunc(GLenum func, GLint ref, GLuint mask) = 0;
    virtual void stencilMask(GLuint mask) = 0;
    virtual void stencilOp(GLenum fail, GLenum zfail, GLenum zpass) = 0;
    virtual void texImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                            GLsizei height, GLint border, GLenum format, GLenum type,
                            const void* pixels) = 0;
    virtual void texParameteri(GLenum target, GLenum pname, GLint param) = 0;
    virtual void texSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width,
                               GLsizei height, GLenum format, GLenum type, const void* pixels) = 0;
    // The only uniform call GL accepts for sampler uniforms; the value is a texture unit number.
    virtual void uniform1i(GLint location, GLint v0) = 0;
    virtual void uniform1f(GLint location, GLfloat v0) = 0;
    virtual void uniform2f(GLint location, GLfloat v0, GLfloat v1) = 0;
    virtual void uniform3f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2) = 0;
    virtual void uniform4f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3) = 0;
    virtual void uniform1fv(GLint location, GLsizei count, const GLfloat* value) = 0;
    virtual void uniform2fv(GLint location, GLsizei count, const GLfloat* value) = 0;
    virtual void uniform3fv(GLint location, GLsizei count, const GLfloat* value) = 0;
    virtual void uniform4fv(GLint location, GLsizei count, const GLfloat* value) = 0;
    // GL ES 2 requires transpose to be GL_FALSE, so matrices must already be column-major.
    virtual void uniformMatrix3fv(GLint location, GLsizei count, GLboolean transpose,
                                  const GLfloat* value) = 0;
    virtual void uniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose,
                                  const GLfloat* value) = 0;
    virtual void useProgram(GLuint program) = 0;
    // With a buffer bound to GL_ARRAY_BUFFER, pointer is a byte offset into that buffer rather
    // than a client address.
    virtual void vertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized,
                                     GLsizei stride, const void* pointer) = 0;
    virtual void viewport(GLint x, GLint y, GLsizei width, GLsizei height) = 0;

    // GL_OES_vertex_array_object and GL_OES_mapbuffer.
    virtual void genVertexArrays(GLsizei n, GLuint* arrays) = 0;
    // Zero binds the default vertex array state.
    virtual void bindVertexArray(GLuint array) = 0;
    virtual void deleteVertexArrays(GLsizei n, const GLuint* arrays) = 0;
    // GL_OES_mapbuffer accepts only GL_WRITE_ONLY_OES for access; a null return means the map
    // failed.
    virtual void* mapBuffer(GLenum target, GLenum access) = 0;
    // GL_FALSE means the buffer contents became undefined while mapped and must be uploaded again.
    virtual GLboolean unmapBuffer(GLenum target) = 0;
};

// The table in use: the real GL calls unless a test or benchmark installed another.
GLApi& gl();
// Installs a table (null restores the real one) and returns the previous one.
GLApi* setGLApi(GLApi* api);
// The table that calls the GL library of the current context.
GLApi& realGLApi();

}  // namespace engine
