/*
 * Sends GL calls through the GLApi interface: gl() returns the implementation installed with
 * setGLApi, or else RealGLApi, whose overrides pass their arguments unchanged to the matching
 * GLES2 function and return its result. The vertex-array and buffer-mapping calls come from OES
 * extensions, so RealGLApi looks up their function pointers in glExtensions() on every call and
 * does nothing when a pointer is null. The real implementation lives in a function-local static
 * built on first use; an installed one is only pointed to, so its owner must keep it alive while
 * installed and put the previous one back afterwards.
 */
#include "engine/renderer/GLApi.h"

#include "engine/foundation/Lasting.h"
#include "engine/platform/GLExtensions.h"

namespace engine {

namespace {

// Holds no state, so any number of calls through it from the GL thread behave exactly as direct GL
// calls would, including their GL errors.
class RealGLApi final : public GLApi {
public:
    void activeTexture(GLenum texture) override { glActiveTexture(texture); }
    void attachShader(GLuint program, GLuint shader) override { glAttachShader(program, shader); }
    // A bound location takes effect only at the program's next link, so this must come before
    // linkProgram.
    void bindAttribLocation(GLuint program, GLuint index, const GLchar* name) override
    {
        glBindAttribLocation(program, index, name);
    }
    void bindBuffer(GLenum target, GLuint buffer) override { glBindBuffer(target, buffer); }
    void bindFramebuffer(GLenum target, GLuint framebuffer) override
    {
        glBindFramebuffer(target, framebuffer);
    }
    void bindTexture(GLenum target, GLuint texture) override { glBindTexture(target, texture); }
    void blendFunc(GLenum src, GLenum dst) override { glBlendFunc(src, dst); }
    void bufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) override
    {
        glBufferData(target, size, data, usage);
    }
    // The range must lie inside the store made by bufferData: with a 64-byte buffer, offset 48 and
    // size 32 fail with GL_INVALID_VALUE and write nothing.
    void bufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) override
    {
        glBufferSubData(target, offset, size, data);
    }
    void clear(GLbitfield mask) override { glClear(mask); }
    void clearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) override
    {
        glClearColor(r, g, b, a);
    }
    // GLES has no double-precision clearDepth, so the float variant is the one exposed.
    void clearDepthf(GLfloat depth) override { glClearDepthf(depth); }
    void clearStencil(GLint s) override { glClearStencil(s); }
    void compileShader(GLuint shader) override { glCompileShader(shader); }
    void compressedTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLsizei width,
                              GLsizei height, GLint border, GLsizei imageSize,
                              const void* data) override
    {
        glCompressedTexImage2D(target, level, internalFormat, width, height, border, imageSize,
                               data);
    }
    // GL returns 0 when no program object could be made, and callers have to treat 0 as a failure.
    GLuint createProgram() override { return glCreateProgram(); }
    GLuint createShader(GLenum type) override { return glCreateShader(type); }
    void cullFace(GLenum mode) override { glCullFace(mode); }
    void deleteBuffers(GLsizei n, const GLuint* buffers) override { glDeleteBuffers(n, buffers); }
    void deleteFramebuffers(GLsizei n, const GLuint* framebuffers) override
    {
        glDeleteFramebuffers(n, framebuffers);
    }
    void deleteProgram(GLuint program) override { glDeleteProgram(program); }
    void deleteShader(GLuint shader) override { glDeleteShader(shader); }
    // GL silently skips 0 and names that are not textures, so deleting an unset name does no harm.
    void deleteTextures(GLsizei n, const GLuint* textures) override
    {
        glDeleteTextures(n, textures);
    }
    void depthFunc(GLenum func) override { glDepthFunc(func); }
    void depthMask(GLboolean flag) override { glDepthMask(flag); }
    void disable(GLenum cap) override { glDisable(cap); }
    void disableVertexAttribArray(GLuint index) override { glDisableVertexAttribArray(index); }
    void drawArrays(GLenum mode, GLint first, GLsizei count) override
    {
        glDrawArrays(mode, first, count);
    }
    void drawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) override
    {
        glDrawElements(mode, count, type, indices);
    }
    void enable(GLenum cap) override { glEnable(cap); }
    void enableVertexAttribArray(GLuint index) override { glEnableVertexAttribArray(index); }
    void framebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbufferTarget,
                                 GLuint renderbuffer) override
    {
        glFramebufferRenderbuffer(target, attachment, renderbufferTarget, renderbuffer);
    }
    void framebufferTexture2D(GLenum target, GLenum attachment, GLenum texTarget, GLuint texture,
                              GLint level) override
    {
        glFramebufferTexture2D(target, attachment, texTarget, texture, level);
    }
    void frontFace(GLenum mode) override { glFrontFace(mode); }
    void genBuffers(GLsizei n, GLuint* buffers) override { glGenBuffers(n, buffers); }
    void genFramebuffers(GLsizei n, GLuint* framebuffers) override
    {
        glGenFramebuffers(n, framebuffers);
    }
    void genTextures(GLsizei n, GLuint* textures) override { glGenTextures(n, textures); }
    void getActiveAttrib(GLuint program, GLuint index, GLsizei bufSize, GLsizei* length,
                         GLint* size, GLenum* type, GLchar* name) override
    {
        glGetActiveAttrib(program, index, bufSize, length, size, type, name);
    }
    void getActiveUniform(GLuint program, GLuint index, GLsizei bufSize, GLsizei* length,
                          GLint* size, GLenum* type, GLchar* name) override
    {
        glGetActiveUniform(program, index, bufSize, length, size, type, name);
    }
    // The result is -1 when the name is not an active attribute of the linked program, which
    // includes attributes the shader compiler dropped as unused.
    GLint getAttribLocation(GLuint program, const GLchar* name) override
    {
        return glGetAttribLocation(program, name);
    }
    void getBooleanv(GLenum pname, GLboolean* data) override { glGetBooleanv(pname, data); }
    // Each call returns and clears one recorded error flag, so draining all errors takes a loop
    // until GL_NO_ERROR.
    GLenum getError() override { return glGetError(); }
    void getIntegerv(GLenum pname, GLint* data) override { glGetIntegerv(pname, data); }
    void getProgramInfoLog(GLuint program, GLsizei bufSize, GLsizei* length,
                           GLchar* infoLog) override
    {
        glGetProgramInfoLog(program, bufSize, length, infoLog);
    }
    void getProgramiv(GLuint program, GLenum pname, GLint* params) override
    {
        glGetProgramiv(program, pname, params);
    }
    void getShaderInfoLog(GLuint shader, GLsizei bufSize, GLsizei* length, GLchar* infoLog) override
    {
        glGetShaderInfoLog(shader, bufSize, length, infoLog);
    }
    void getShaderiv(GLuint shader, GLenum pname, GLint* params) override
    {
        glGetShaderiv(shader, pname, params);
    }
    // The string belongs to GL and must not be freed; it is null when the name is not a valid
    // enum.
    const GLubyte* getString(GLenum name) override { return glGetString(name); }
    // -1 means no active uniform has that name; GL ignores uniform calls made with location -1, so
    // a missing uniform is silent.
    GLint getUniformLocation(GLuint program, const GLchar* name) override
    {
        return glGetUniformLocation(program, name);
    }
    GLboolean isEnabled(GLenum cap) override { return glIsEnabled(cap); }
    void linkProgram(GLuint program) override { glLinkProgram(program); }
    // With the default unpack alignment of 4, each row of a 5-pixel RGB image (15 bytes) is read
    // as 16 bytes; an alignment of 1 is needed for tightly packed rows.
    void pixelStorei(GLenum pname, GLint param) override { glPixelStorei(pname, param); }
    // A null lengths array tells GL that every string ends with a null character.
    void shaderSource(GLuint shader, GLsizei count, const GLchar* const* strings,
                      const GLint* lengths) override
    {
        glShaderSource(shader, count, strings, lengths);
    }
    void stencilFunc(GLenum func, GLint ref, GLuint mask) override
    {
        glStencilFunc(func, ref, mask);
    }
    void stencilMask(GLuint mask) override { glStencilMask(mask); }
    void stencilOp(GLenum fail, GLenum zfail, GLenum zpass) override
    {
        glStencilOp(fail, zfail, zpass);
    }
    // In GLES2 internalFormat has to equal format, for example GL_RGBA with GL_RGBA; GL does no
    // conversion between them.
    void texImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                    GLint border, GLenum format, GLenum type, const void* pixels) override
    {
        glTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
    }
    void texParameteri(GLenum target, GLenum pname, GLint param) override
    {
        glTexParameteri(target, pname, param);
    }
    void texSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height,
                       GLenum format, GLenum type, const void* pixels) override
    {
        glTexSubImage2D(target, level, x, y, width, height, format, type, pixels);
    }
    void uniform1i(GLint location, GLint v0) override { glUniform1i(location, v0); }
    void uniform1f(GLint location, GLfloat v0) override { glUniform1f(location, v0); }
    void uniform2f(GLint location, GLfloat v0, GLfloat v1) override
    {
        glUniform2f(location, v0, v1);
    }
    void uniform3f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2) override
    {
        glUniform3f(location, v0, v1, v2);
    }
    void uniform4f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3) override
    {
        glUniform4f(location, v0, v1, v2, v3);
    }
    void uniform1fv(GLint location, GLsizei count, const GLfloat* value) override
    {
        glUniform1fv(location, count, value);
    }
    void uniform2fv(GLint location, GLsizei count, const GLfloat* value) override
    {
        glUniform2fv(location, count, value);
    }
    void uniform3fv(GLint location, GLsizei count, const GLfloat* value) override
    {
        glUniform3fv(location, count, value);
    }
    void uniform4fv(GLint location, GLsizei count, const GLfloat* value) override
    {
        glUniform4fv(location, count, value);
    }
    // GLES2 accepts only GL_FALSE for transpose and raises GL_INVALID_VALUE otherwise, so matrices
    // must already be column-major.
    void uniformMatrix3fv(GLint location, GLsizei count, GLboolean transpose,
                          const GLfloat* value) override
    {
        glUniformMatrix3fv(location, count, transpose, value);
    }
    void uniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose,
                          const GLfloat* value) override
    {
        glUniformMatrix4fv(location, count, transpose, value);
    }
    void useProgram(GLuint program) override { glUseProgram(program); }
    // While a buffer is bound to GL_ARRAY_BUFFER, pointer is a byte offset into that buffer, not
    // an address in memory.
    void vertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized,
                             GLsizei stride, const void* pointer) override
    {
        glVertexAttribPointer(index, size, type, normalized, stride, pointer);
    }
    // x and y are the lower-left corner in window pixels, so y counts upward from the bottom.
    void viewport(GLint x, GLint y, GLsizei width, GLsizei height) override
    {
        glViewport(x, y, width, height);
    }
    // Without the extension the array names are left unwritten, so callers must not rely on them
    // having been filled.
    void genVertexArrays(GLsizei n, GLuint* arrays) override
    {
        auto fn = glExtensions().genVertexArraysOES;
        if (fn == nullptr) {
            return;
        }
        fn(n, arrays);
    }
    void bindVertexArray(GLuint array) override
    {
        auto fn = glExtensions().bindVertexArrayOES;
        if (fn == nullptr) {
            return;
        }
        fn(array);
    }
    void deleteVertexArrays(GLsizei n, const GLuint* arrays) override
    {
        auto fn = glExtensions().deleteVertexArraysOES;
        if (fn == nullptr) {
            return;
        }
        fn(n, arrays);
    }
    // A null result means either no extension or a failed map, and the caller must then update the
    // buffer some other way, such as bufferSubData.
    void* mapBuffer(GLenum target, GLenum access) override
    {
        auto fn = glExtensions().mapBufferOES;
        if (fn == nullptr) {
            return nullptr;
        }
        return fn(target, access);
    }
    // GL_FALSE is returned both when the extension is absent and when GL reports the buffer's
    // contents were lost while mapped.
    GLboolean unmapBuffer(GLenum target) override
    {
        auto fn = glExtensions().unmapBufferOES;
        if (fn == nullptr) {
            return GL_FALSE;
        }
        return fn(target);
    }
};

// Null means no implementation is installed, and gl() then falls back to the real one.
GLApi* currentApi = nullptr;  // weak: installed by a test or benchmark, which outlives its use

}  // namespace

// Built on the first call, so the real implementation exists only once something asks for it.
GLApi& realGLApi()
{
    static Lasting<RealGLApi> api;
    return *api;
}

// Read on every call, so installing another implementation affects every later gl() call at once.
GLApi& gl()
{
    return currentApi != nullptr ? *currentApi : realGLApi();
}

// When nothing is installed the real implementation's address is returned rather than null, so
// passing the result back to setGLApi installs the real one explicitly; passing null also restores
// the real one through gl()'s fallback.
GLApi* setGLApi(GLApi* api)
{
    GLApi* previous = currentApi != nullptr ? currentApi : &realGLApi();
    currentApi = api;
    return previous;
}

}  // namespace engine
