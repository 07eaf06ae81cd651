/*
 * A fake of the GL API for tests. It installs itself as the engine's GL backend for its lifetime
 * and turns each call into a text line such as "uniform4f 2" in calls, which count and matching
 * search by prefix. Queries are answered from public fields the test fills in beforehand: active
 * uniforms and attributes, uniform locations, compile and link status, info log, integers,
 * extensions and a queue of errors. It also mirrors enough state to check effects: enabled caps,
 * the depth write mask, the texture bound on each unit, copies of buffer data and, on request, the
 * pixels of 2D uploads. Names of every object kind come from one counter.
 */
#include "tests/gl/GLRecorder.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace gltest {

namespace {

long long asNumber(const void* pointer)
{
    // Pointer arguments, which are usually byte offsets into a bound buffer, are logged as plain
    // numbers. An offset of 12 records as 12, and null as 0.
    return static_cast<long long>(reinterpret_cast<intptr_t>(pointer));
}

void copyName(const std::string& text, GLsizei bufSize, GLsizei* length, GLchar* out)
{
    // With no room at all, nothing is written, not even the length.
    if (bufSize <= 0) {
        return;
    }
    // Truncates to leave room for the terminator, as GL does. Copying "u_color" into a buffer of 4
    // writes "u_c", a zero byte, and length 3.
    const size_t n = std::min(text.size(), static_cast<size_t>(bufSize - 1));
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    if (length != nullptr) {
        *length = static_cast<GLsizei>(n);
    }
}

// Bytes of one pixel of an uncompressed upload.
int bytesPerPixel(GLenum format, GLenum type)
{
    if (type != GL_UNSIGNED_BYTE) {
        return 2;  // the packed 16-bit types
    }
    switch (format) {
    case GL_RGBA:
        return 4;
    case GL_RGB:
        return 3;
    case GL_LUMINANCE_ALPHA:
        return 2;
    default:
        return 1;  // GL_ALPHA, GL_LUMINANCE
    }
}

}  // namespace

// Swaps itself in as the engine's GL backend and keeps the previous one for the destructor. A
// recorder must therefore not outlive one created after it, or the restore order breaks.
GLRecorder::GLRecorder() : previous_(engine::setGLApi(this))
{
    // Integer queries not preset here, or by the test, read back as 0.
    integers[GL_STENCIL_BITS] = 8;
    integers[GL_MAX_TEXTURE_SIZE] = 4096;
}

GLRecorder::~GLRecorder()
{
    engine::setGLApi(previous_);
}

int GLRecorder::count(const std::string& prefix) const
{
    return static_cast<int>(matching(prefix).size());
}

std::vector<std::string> GLRecorder::matching(const std::string& prefix) const
{
    std::vector<std::string> found;
    for (const std::string& call : calls) {
        // A prefix test, so "uniform1f 2" matches every call whose text starts with those
        // characters, whatever arguments follow.
        if (call.compare(0, prefix.size(), prefix) == 0) {
            found.push_back(call);
        }
    }
    return found;
}

// Builds the line as the name followed by each argument after a single space. A call with no
// arguments is just the name.
void GLRecorder::record(const char* name, std::initializer_list<long long> args)
{
    std::ostringstream text;
    text << name;
    for (long long arg : args) {
        text << ' ' << arg;
    }
    calls.push_back(text.str());
}

void GLRecorder::setEnabled(GLenum cap, bool on)
{
    if (on) {
        enabled.insert(cap);
    } else {
        enabled.erase(cap);
    }
}

void GLRecorder::activeTexture(GLenum texture)
{
    record("activeTexture", {texture});
    // Remembered so later texture binds and uploads are filed under the active unit.
    activeUnit_ = texture;
}
void GLRecorder::attachShader(GLuint program, GLuint shader)
{
    record("attachShader", {program, shader});
}
void GLRecorder::bindAttribLocation(GLuint program, GLuint index, const GLchar* name)
{
    // Written by hand because the attribute name is text and record takes only numbers. The line
    // reads "bindAttribLocation <program> <index> <name>".
    calls.push_back("bindAttribLocation " + std::to_string(program) + " " + std::to_string(index) +
                    " " + name);
}
void GLRecorder::bindBuffer(GLenum target, GLuint buffer)
{
    record("bindBuffer", {target, buffer});
}
void GLRecorder::bindFramebuffer(GLenum target, GLuint framebuffer)
{
    record("bindFramebuffer", {target, framebuffer});
}
void GLRecorder::bindTexture(GLenum target, GLuint texture)
{
    record("bindTexture", {target, texture});
    // Only 2D binds are tracked, because only 2D uploads are kept as images.
    if (target == GL_TEXTURE_2D) {
        boundTextures_[activeUnit_] = texture;
    }
}
void GLRecorder::blendFunc(GLenum src, GLenum dst)
{
    record("blendFunc", {src, dst});
}
void GLRecorder::bufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
{
    // Logs whether data was given instead of the pointer, so recordings do not depend on
    // addresses.
    record("bufferData", {target, static_cast<long long>(size), data != nullptr, usage});
    std::vector<unsigned char>& store =
        target == GL_ARRAY_BUFFER ? arrayBufferData : elementBufferData;
    // Resizes to exactly size bytes, zero-filled when no data is given, so later mapBuffer and
    // bufferSubData calls see the allocated length.
    store.assign(static_cast<size_t>(size), 0);
    if (data != nullptr && size > 0) {
        std::memcpy(store.data(), data, static_cast<size_t>(size));
    }
}
void GLRecorder::bufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data)
{
    record("bufferSubData", {target, static_cast<long long>(offset), static_cast<long long>(size)});
    std::vector<unsigned char>& store =
        target == GL_ARRAY_BUFFER ? arrayBufferData : elementBufferData;
    // Grows the copy to fit the write. A 16-byte store written at offset 12 with 8 bytes becomes
    // 20 bytes long.
    if (store.size() < static_cast<size_t>(offset + size)) {
        store.resize(static_cast<size_t>(offset + size));
    }
    std::memcpy(store.data() + offset, data, static_cast<size_t>(size));
}
void GLRecorder::clear(GLbitfield mask)
{
    record("clear", {mask});
}
void GLRecorder::clearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    // Channels are logged as integers scaled to 0..255 and truncated, so 0.5 records as 127.
    record("clearColor", {static_cast<long long>(r * 255), static_cast<long long>(g * 255),
                          static_cast<long long>(b * 255), static_cast<long long>(a * 255)});
}
void GLRecorder::clearDepthf(GLfloat)
{
    // The depth value is not logged, only that the call happened.
    record("clearDepthf");
}
void GLRecorder::clearStencil(GLint s)
{
    record("clearStencil", {s});
}
void GLRecorder::compileShader(GLuint shader)
{
    record("compileShader", {shader});
}
void GLRecorder::compressedTexImage2D(GLenum, GLint level, GLenum internalFormat, GLsizei width,
                                      GLsizei height, GLint, GLsizei imageSize, const void*)
{
    record("compressedTexImage2D", {level, internalFormat, width, height, imageSize});
}
GLuint GLRecorder::createProgram()
{
    record("createProgram");
    // Programs, shaders, buffers, framebuffers, textures and vertex arrays all draw from this one
    // counter, so names never repeat across kinds within a recorder.
    return nextName_++;
}
GLuint GLRecorder::createShader(GLenum type)
{
    record("createShader", {type});
    return nextName_++;
}
void GLRecorder::cullFace(GLenum mode)
{
    record("cullFace", {mode});
}
void GLRecorder::deleteBuffers(GLsizei n, const GLuint*)
{
    record("deleteBuffers", {n});
}
void GLRecorder::deleteFramebuffers(GLsizei n, const GLuint*)
{
    record("deleteFramebuffers", {n});
}
void GLRecorder::deleteProgram(GLuint program)
{
    record("deleteProgram", {program});
}
void GLRecorder::deleteShader(GLuint shader)
{
    record("deleteShader", {shader});
}
void GLRecorder::deleteTextures(GLsizei n, const GLuint* textures)
{
    // Only the count and the first name are logged.
    record("deleteTextures", {n, textures[0]});
    for (GLsizei i = 0; i < n; ++i) {
        // Dropping kept images lets a later texture that reuses the name start without stale
        // pixels.
        texImages.erase(textures[i]);
    }
}
void GLRecorder::depthFunc(GLenum func)
{
    record("depthFunc", {func});
}
void GLRecorder::depthMask(GLboolean flag)
{
    record("depthMask", {flag});
    // Kept so getBooleanv(GL_DEPTH_WRITEMASK) reports the last value set.
    depthWriteMask = flag;
}
void GLRecorder::disable(GLenum cap)
{
    record("disable", {cap});
    setEnabled(cap, false);
}
void GLRecorder::disableVertexAttribArray(GLuint index)
{
    record("disableVertexAttribArray", {index});
}
void GLRecorder::drawArrays(GLenum mode, GLint first, GLsizei count)
{
    record("drawArrays", {mode, first, count});
}
void GLRecorder::drawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    record("drawElements", {mode, count, type, asNumber(indices)});
}
void GLRecorder::enable(GLenum cap)
{
    record("enable", {cap});
    setEnabled(cap, true);
}
void GLRecorder::enableVertexAttribArray(GLuint index)
{
    record("enableVertexAttribArray", {index});
}
void GLRecorder::framebufferRenderbuffer(GLenum, GLenum attachment, GLenum, GLuint renderbuffer)
{
    record("framebufferRenderbuffer", {attachment, renderbuffer});
}
void GLRecorder::framebufferTexture2D(GLenum, GLenum attachment, GLenum, GLuint texture, GLint)
{
    record("framebufferTexture2D", {attachment, texture});
}
void GLRecorder::frontFace(GLenum mode)
{
    record("frontFace", {mode});
}
void GLRecorder::genBuffers(GLsizei n, GLuint* buffers)
{
    record("genBuffers", {n});
    for (GLsizei i = 0; i < n; ++i) {
        buffers[i] = nextName_++;
    }
}
void GLRecorder::genFramebuffers(GLsizei n, GLuint* framebuffers)
{
    record("genFramebuffers", {n});
    for (GLsizei i = 0; i < n; ++i) {
        framebuffers[i] = nextName_++;
    }
}
void GLRecorder::genTextures(GLsizei n, GLuint* textures)
{
    record("genTextures", {n});
    for (GLsizei i = 0; i < n; ++i) {
        textures[i] = nextName_++;
    }
}
void GLRecorder::getActiveAttrib(GLuint, GLuint index, GLsizei bufSize, GLsizei* length,
                                 GLint* size, GLenum* type, GLchar* name)
{
    // at() throws for an index past the list the test set, rather than reading beyond it.
    const Active& active = activeAttribs.at(index);
    *size = active.size;
    *type = active.type;
    copyName(active.name, bufSize, length, name);
}
void GLRecorder::getActiveUniform(GLuint, GLuint index, GLsizei bufSize, GLsizei* length,
                                  GLint* size, GLenum* type, GLchar* name)
{
    const Active& active = activeUniforms.at(index);
    *size = active.size;
    *type = active.type;
    copyName(active.name, bufSize, length, name);
}
GLint GLRecorder::getAttribLocation(GLuint, const GLchar* name)
{
    for (size_t i = 0; i < activeAttribs.size(); ++i) {
        // An attribute's location is its position in activeAttribs, or -1 when the name is absent.
        if (activeAttribs[i].name == name) {
            return static_cast<GLint>(i);
        }
    }
    return -1;
}
void GLRecorder::getBooleanv(GLenum pname, GLboolean* data)
{
    *data = pname == GL_DEPTH_WRITEMASK ? depthWriteMask : GL_FALSE;
}
GLenum GLRecorder::getError()
{
    // Errors come out first in, first out, and each call consumes one. An empty queue reports
    // GL_NO_ERROR.
    if (errors.empty()) {
        return GL_NO_ERROR;
    }
    const GLenum error = errors.front();
    errors.erase(errors.begin());
    return error;
}
void GLRecorder::getIntegerv(GLenum pname, GLint* data)
{
    auto it = integers.find(pname);
    *data = it == integers.end() ? 0 : it->second;
}
void GLRecorder::getProgramInfoLog(GLuint, GLsizei bufSize, GLsizei* length, GLchar* out)
{
    copyName(infoLog, bufSize, length, out);
}
void GLRecorder::getProgramiv(GLuint, GLenum pname, GLint* params)
{
    switch (pname) {
        case GL_LINK_STATUS:
            *params = linkStatus;
            break;
        case GL_INFO_LOG_LENGTH:
            *params = static_cast<GLint>(infoLog.size() + 1);
            break;
        case GL_ACTIVE_ATTRIBUTES:
            *params = static_cast<GLint>(activeAttribs.size());
            break;
        case GL_ACTIVE_UNIFORMS:
            *params = static_cast<GLint>(activeUniforms.size());
            break;
        case GL_ACTIVE_ATTRIBUTE_MAX_LENGTH:
        case GL_ACTIVE_UNIFORM_MAX_LENGTH: {
            // The longest name plus its terminator. "u_palette[0]" is 12 characters and gives 13,
            // and an empty list gives 0.
            const auto& list =
                pname == GL_ACTIVE_ATTRIBUTE_MAX_LENGTH ? activeAttribs : activeUniforms;
            size_t longest = 0;
            for (const Active& active : list) {
                longest = std::max(longest, active.name.size() + 1);
            }
            *params = static_cast<GLint>(longest);
            break;
        }
        default:
            *params = 0;
    }
}
void GLRecorder::getShaderInfoLog(GLuint, GLsizei bufSize, GLsizei* length, GLchar* out)
{
    copyName(infoLog, bufSize, length, out);
}
void GLRecorder::getShaderiv(GLuint, GLenum pname, GLint* params)
{
    *params = pname == GL_COMPILE_STATUS ? compileStatus : static_cast<GLint>(infoLog.size() + 1);
}
const GLubyte* GLRecorder::getString(GLenum name)
{
    // Only the extension string is answered; every other string query gets an empty string.
    return reinterpret_cast<const GLubyte*>(name == GL_EXTENSIONS ? extensions.c_str() : "");
}
GLint GLRecorder::getUniformLocation(GLuint, const GLchar* name)
{
    auto it = uniformLocations.find(name);
    // Names the test did not map report -1, which the engine treats as no uniform.
    return it == uniformLocations.end() ? -1 : it->second;
}
GLboolean GLRecorder::isEnabled(GLenum cap)
{
    // Reflects the enable and disable calls seen so far. Nothing starts enabled.
    return enabled.count(cap) != 0 ? GL_TRUE : GL_FALSE;
}
void GLRecorder::linkProgram(GLuint program)
{
    record("linkProgram", {program});
}
void GLRecorder::pixelStorei(GLenum pname, GLint param)
{
    record("pixelStorei", {pname, param});
}
void GLRecorder::shaderSource(GLuint shader, GLsizei count, const GLchar* const* strings,
                              const GLint*)
{
    // Joins the pieces without using the length array, which needs each piece to be
    // zero-terminated. The whole text goes into one line so tests can search it for headers and
    // user code.
    std::string text;
    for (GLsizei i = 0; i < count; ++i) {
        text += strings[i];
    }
    calls.push_back("shaderSource " + std::to_string(shader) + " " + text);
}
void GLRecorder::stencilFunc(GLenum func, GLint ref, GLuint mask)
{
    record("stencilFunc", {func, ref, mask});
}
void GLRecorder::stencilMask(GLuint mask)
{
    record("stencilMask", {mask});
}
void GLRecorder::stencilOp(GLenum fail, GLenum zfail, GLenum zpass)
{
    record("stencilOp", {fail, zfail, zpass});
}
void GLRecorder::texImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                            GLsizei height, GLint, GLenum format, GLenum type, const void* data)
{
    record("texImage2D", {level, internalFormat, width, height, format, type});
    // Logs the upload, then puts GL_OUT_OF_MEMORY at the front of the queue so the next getError
    // reports it before any error already waiting.
    if (refuseTexImages) {
        errors.insert(errors.begin(), GL_OUT_OF_MEMORY);
        return;
    }
    // Pixels are kept only when asked for, and only for level 0 of a 2D texture.
    if (!keepTexImages || target != GL_TEXTURE_2D || level != 0) {
        return;
    }
    // The image is filed under the texture bound on the active unit, and a re-upload replaces it.
    TexImage& image = texImages[boundTextures_[activeUnit_]];
    image.width = width;
    image.height = height;
    image.bytesPerPixel = bytesPerPixel(format, type);
    // Sized from the format: a 2x3 GL_RGB upload of unsigned bytes keeps 2 * 3 * 3 = 18 bytes, all
    // zero when no data is given.
    image.pixels.assign(static_cast<size_t>(width) * height * image.bytesPerPixel, 0);
    if (data != nullptr) {
        std::memcpy(image.pixels.data(), data, image.pixels.size());
    }
}
void GLRecorder::texParameteri(GLenum, GLenum pname, GLint param)
{
    record("texParameteri", {pname, param});
}
void GLRecorder::texSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width,
                               GLsizei height, GLenum format, GLenum type, const void* data)
{
    record("texSubImage2D", {level, x, y, width, height, format, type});
    auto found = texImages.find(boundTextures_[activeUnit_]);
    // Updates only a kept level-0 2D image that has data. Anything else is logged and ignored.
    if (target != GL_TEXTURE_2D || level != 0 || data == nullptr || found == texImages.end()) {
        return;
    }
    // Rows are packed as given (the engine sets the unpack alignment to fit them).
    TexImage& image = found->second;
    const int bpp = bytesPerPixel(format, type);
    // A region with a different pixel size, or one that does not fit inside the kept image, is
    // ignored rather than clipped.
    if (bpp != image.bytesPerPixel || x < 0 || y < 0 || x + width > image.width ||
        y + height > image.height) {
        return;
    }
    const auto* source = static_cast<const unsigned char*>(data);
    for (int row = 0; row < height; ++row) {
        // Each source row lands at the matching row of the image. In an image 4 pixels wide with 4
        // bytes each, x = 1 and y = 2 start at byte (2 * 4 + 1) * 4 = 36.
        std::memcpy(image.pixels.data() + (static_cast<size_t>(y + row) * image.width + x) * bpp,
                    source + static_cast<size_t>(row) * width * bpp,
                    static_cast<size_t>(width) * bpp);
    }
}
void GLRecorder::uniform1i(GLint location, GLint v0)
{
    record("uniform1i", {location, v0});
}
void GLRecorder::uniform1f(GLint location, GLfloat)
{
    // Float uniform calls log only the location, plus the count for arrays, so tests count sends
    // rather than compare values.
    record("uniform1f", {location});
}
void GLRecorder::uniform2f(GLint location, GLfloat, GLfloat)
{
    record("uniform2f", {location});
}
void GLRecorder::uniform3f(GLint location, GLfloat, GLfloat, GLfloat)
{
    record("uniform3f", {location});
}
void GLRecorder::uniform4f(GLint location, GLfloat, GLfloat, GLfloat, GLfloat)
{
    record("uniform4f", {location});
}
void GLRecorder::uniform1fv(GLint location, GLsizei count, const GLfloat*)
{
    record("uniform1fv", {location, count});
}
void GLRecorder::uniform2fv(GLint location, GLsizei count, const GLfloat*)
{
    record("uniform2fv", {location, count});
}
void GLRecorder::uniform3fv(GLint location, GLsizei count, const GLfloat*)
{
    record("uniform3fv", {location, count});
}
void GLRecorder::uniform4fv(GLint location, GLsizei count, const GLfloat*)
{
    record("uniform4fv", {location, count});
}
void GLRecorder::uniformMatrix3fv(GLint location, GLsizei count, GLboolean, const GLfloat*)
{
    record("uniformMatrix3fv", {location, count});
}
void GLRecorder::uniformMatrix4fv(GLint location, GLsizei count, GLboolean, const GLfloat*)
{
    record("uniformMatrix4fv", {location, count});
}
void GLRecorder::useProgram(GLuint program)
{
    record("useProgram", {program});
}
void GLRecorder::vertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized,
                                     GLsizei stride, const void* pointer)
{
    record("vertexAttribPointer", {index, size, type, normalized, stride, asNumber(pointer)});
}
void GLRecorder::viewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    record("viewport", {x, y, width, height});
}
void GLRecorder::genVertexArrays(GLsizei n, GLuint* arrays)
{
    record("genVertexArrays", {n});
    for (GLsizei i = 0; i < n; ++i) {
        arrays[i] = nextName_++;
    }
}
void GLRecorder::bindVertexArray(GLuint array)
{
    record("bindVertexArray", {array});
}
void GLRecorder::deleteVertexArrays(GLsizei n, const GLuint*)
{
    record("deleteVertexArrays", {n});
}
void* GLRecorder::mapBuffer(GLenum target, GLenum)
{
    record("mapBuffer", {target});
    std::vector<unsigned char>& store =
        target == GL_ARRAY_BUFFER ? arrayBufferData : elementBufferData;
    // Hands out the stored copy itself, so writes through the mapping change arrayBufferData or
    // elementBufferData. With no data yet it returns null.
    return store.empty() ? nullptr : store.data();
}
GLboolean GLRecorder::unmapBuffer(GLenum target)
{
    record("unmapBuffer", {target});
    // Unmapping never reports a lost buffer.
    return GL_TRUE;
}

}  // namespace gltest
