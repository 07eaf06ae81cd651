/*
 * Implements engine::GLApi with no GL context so tests can check the GL calls made by the code
 * above it. Each override appends its call text to calls through record, and the query overrides
 * answer from the public fields, which a test fills before running the code under test. Some calls
 * also keep state that later calls read back: enable and disable feed isEnabled, and depthMask
 * feeds the depth write mask. The texture binds kept per unit, together with the active unit,
 * decide which texture texImage2D and texSubImage2D store into texImages. Tests usually call
 * clear() after setup so that the log holds only the calls under check.
 */
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/renderer/GLApi.h"

namespace gltest {

// A GL table with no context behind it: it records every call as "name arg arg ..." (enums and
// names in decimal), hands out increasing object names and answers queries from settable
// tables, so the logic above GL can be checked call by call.
class GLRecorder : public engine::GLApi {
public:
    GLRecorder();
    ~GLRecorder() override;

    // One entry per call, oldest first, in the text that record builds; tests compare it whole
    // against an expected list or search it with count and matching.
    std::vector<std::string> calls;
    // Empties only the log: the answer fields and the handed-out names stay. Do not confuse it
    // with clear(GLbitfield) below, which records GL's own clear.
    void clear() { calls.clear(); }
    // Calls whose text starts with the prefix.
    int count(const std::string& prefix) const;
    // Uses the same prefix rule as count but returns the texts themselves. The match is on plain
    // text, so the prefix "useProgram 5" also matches "useProgram 50"; give the full argument list
    // when that matters.
    std::vector<std::string> matching(const std::string& prefix) const;

    // Answers.
    std::map<GLenum, GLint> integers;    // getIntegerv
    std::set<GLenum> enabled;            // isEnabled, kept by enable/disable
    GLboolean depthWriteMask = GL_TRUE;  // getBooleanv(GL_DEPTH_WRITEMASK), kept by depthMask
    // Answers for the shader and program status queries. Both start as GL_TRUE, so compiling and
    // linking succeed unless a test sets GL_FALSE.
    GLint compileStatus = GL_TRUE;
    GLint linkStatus = GL_TRUE;
    std::string infoLog;
    std::string extensions;
    // One entry per active attribute or uniform, answered by index, with its name, array size and
    // GL type, e.g. {"u_first", 1, GL_FLOAT}.
    struct Active {
        std::string name;
        GLint size;
        GLenum type;
    };
    std::vector<Active> activeAttribs;
    std::vector<Active> activeUniforms;
    std::map<std::string, GLint> uniformLocations;  // others answer -1
    std::vector<GLenum> errors;                     // getError pops from the front
    std::vector<unsigned char> arrayBufferData;     // last data given to GL_ARRAY_BUFFER
    std::vector<unsigned char> elementBufferData;   // last data given to GL_ELEMENT_ARRAY_BUFFER
    // While set, texImage2D fails as GL does when it runs out of memory: nothing is stored and
    // the next getError answers GL_OUT_OF_MEMORY.
    bool refuseTexImages = false;
    // While set, what each 2D texture holds at level 0 after texImage2D and texSubImage2D is
    // kept in texImages, by name, until the texture is deleted.
    bool keepTexImages = false;
    // Level-0 contents of one texture as texImage2D and texSubImage2D left them; width, height and
    // bytesPerPixel describe how pixels is laid out.
    struct TexImage {
        int width = 0;
        int height = 0;
        int bytesPerPixel = 0;
        std::vector<unsigned char> pixels;
    };
    std::map<GLuint, TexImage> texImages;

    void activeTexture(GLenum texture) override;
    void attachShader(GLuint program, GLuint shader) override;
    void bindAttribLocation(GLuint program, GLuint index, const GLchar* name) override;
    void bindBuffer(GLenum target, GLuint buffer) override;
    void bindFramebuffer(GLenum target, GLuint framebuffer) override;
    void bindTexture(GLenum target, GLuint texture) override;
    void blendFunc(GLenum src, GLenum dst) override;
    void bufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) override;
    void bufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) override;
    // GL's clear, recorded with its mask like any other call; it leaves the log itself untouched.
    void clear(GLbitfield mask) override;
    void clearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) override;
    void clearDepthf(GLfloat depth) override;
    void clearStencil(GLint s) override;
    void compileShader(GLuint shader) override;
    void compressedTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLsizei width,
                              GLsizei height, GLint border, GLsizei imageSize,
                              const void* data) override;
    GLuint createProgram() override;
    GLuint createShader(GLenum type) override;
    void cullFace(GLenum mode) override;
    void deleteBuffers(GLsizei n, const GLuint* buffers) override;
    void deleteFramebuffers(GLsizei n, const GLuint* framebuffers) override;
    void deleteProgram(GLuint program) override;
    void deleteShader(GLuint shader) override;
    void deleteTextures(GLsizei n, const GLuint* textures) override;
    void depthFunc(GLenum func) override;
    void depthMask(GLboolean flag) override;
    void disable(GLenum cap) override;
    void disableVertexAttribArray(GLuint index) override;
    void drawArrays(GLenum mode, GLint first, GLsizei count) override;
    void drawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) override;
    void enable(GLenum cap) override;
    void enableVertexAttribArray(GLuint index) override;
    void framebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbufferTarget,
                                 GLuint renderbuffer) override;
    void framebufferTexture2D(GLenum target, GLenum attachment, GLenum texTarget, GLuint texture,
                              GLint level) override;
    void frontFace(GLenum mode) override;
    void genBuffers(GLsizei n, GLuint* buffers) override;
    void genFramebuffers(GLsizei n, GLuint* framebuffers) override;
    void genTextures(GLsizei n, GLuint* textures) override;
    void getActiveAttrib(GLuint program, GLuint index, GLsizei bufSize, GLsizei* length,
                         GLint* size, GLenum* type, GLchar* name) override;
    void getActiveUniform(GLuint program, GLuint index, GLsizei bufSize, GLsizei* length,
                          GLint* size, GLenum* type, GLchar* name) override;
    GLint getAttribLocation(GLuint program, const GLchar* name) override;
    void getBooleanv(GLenum pname, GLboolean* data) override;
    GLenum getError() override;
    void getIntegerv(GLenum pname, GLint* data) override;
    void getProgramInfoLog(GLuint program, GLsizei bufSize, GLsizei* length,
                           GLchar* infoLog) override;
    void getProgramiv(GLuint program, GLenum pname, GLint* params) override;
    void getShaderInfoLog(GLuint shader, GLsizei bufSize, GLsizei* length,
                          GLchar* infoLog) override;
    void getShaderiv(GLuint shader, GLenum pname, GLint* params) override;
    const GLubyte* getString(GLenum name) override;
    GLint getUniformLocation(GLuint program, const GLchar* name) override;
    GLboolean isEnabled(GLenum cap) override;
    void linkProgram(GLuint program) override;
    void pixelStorei(GLenum pname, GLint param) override;
    void shaderSource(GLuint shader, GLsizei count, const GLchar* const* strings,
                      const GLint* lengths) override;
    void stencilFunc(GLenum func, GLint ref, GLuint mask) override;
    void stencilMask(GLuint mask) override;
    void stencilOp(GLenum fail, GLenum zfail, GLenum zpass) override;
    void texImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                    GLint border, GLenum format, GLenum type, const void* pixels) override;
    void texParameteri(GLenum target, GLenum pname, GLint param) override;
    void texSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height,
                       GLenum format, GLenum type, const void* pixels) override;
    void uniform1i(GLint location, GLint v0) override;
    void uniform1f(GLint location, GLfloat v0) override;
    void uniform2f(GLint location, GLfloat v0, GLfloat v1) override;
    void uniform3f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2) override;
    void uniform4f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3) override;
    void uniform1fv(GLint location, GLsizei count, const GLfloat* value) override;
    void uniform2fv(GLint location, GLsizei count, const GLfloat* value) override;
    void uniform3fv(GLint location, GLsizei count, const GLfloat* value) override;
    void uniform4fv(GLint location, GLsizei count, const GLfloat* value) override;
    void uniformMatrix3fv(GLint location, GLsizei count, GLboolean transpose,
                          const GLfloat* value) override;
    void uniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose,
                          const GLfloat* value) override;
    void useProgram(GLuint program) override;
    void vertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized,
                             GLsizei stride, const void* pointer) override;
    void viewport(GLint x, GLint y, GLsizei width, GLsizei height) override;
    void genVertexArrays(GLsizei n, GLuint* arrays) override;
    void bindVertexArray(GLuint array) override;
    void deleteVertexArrays(GLsizei n, const GLuint* arrays) override;
    void* mapBuffer(GLenum target, GLenum access) override;
    GLboolean unmapBuffer(GLenum target) override;

private:
    // Builds the entry from the name and the arguments, each written in decimal after a space, and
    // appends it to calls. The arguments are widened to long long so that every GL integer type
    // fits and signed values such as a -1 location keep their sign; for example,
    // record("bindTexture", {GL_TEXTURE_2D, 7}) logs the name, the decimal value of GL_TEXTURE_2D,
    // and then 7.
    void record(const char* name, std::initializer_list<long long> args = {});
    // Shared by enable and disable so that both keep the same set, which lets isEnabled read back
    // exactly what the code under test switched.
    void setEnabled(GLenum cap, bool on);

    engine::GLApi* previous_;
    // Starting at 1 keeps 0, which GL reserves for "no object", out of the names handed out.
    GLuint nextName_ = 1;
    // GL_TEXTURE0 is GL's starting active unit, so texture binds made before any activeTexture
    // call land on unit 0.
    GLenum activeUnit_ = GL_TEXTURE0;
    std::map<GLenum, GLuint> boundTextures_;  // GL_TEXTURE_2D, by texture unit
    std::vector<unsigned char> mapped_;
};

}  // namespace gltest
