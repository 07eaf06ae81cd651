// A GPU that holds smaller textures than this machine's, for the program under test: preloaded
// over Mesa (LD_PRELOAD), it answers GL_MAX_TEXTURE_SIZE (and the render buffer's limit) with
// PARVOLUX_SHIM_MAX_TEXTURE_SIZE pixels, and refuses what such a driver refuses: a texture or a
// render buffer larger than that is not made, and glGetError says GL_INVALID_VALUE.
#include <GLES2/gl2.h>
#include <dlfcn.h>

#include <cstdlib>

namespace {

GLint limit()
{
    static const GLint value = [] {
        const char* text = std::getenv("PARVOLUX_SHIM_MAX_TEXTURE_SIZE");
        return text != nullptr ? static_cast<GLint>(std::atoi(text)) : 0;
    }();
    return value;
}

bool tooLarge(GLsizei width, GLsizei height)
{
    return limit() > 0 && (width > limit() || height > limit());
}

// The error a refusal leaves for the next glGetError, as the driver's own would be.
GLenum refused = GL_NO_ERROR;

template <typename Function>
Function next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

void glGetIntegerv(GLenum name, GLint* data)
{
    static auto real = next<void (*)(GLenum, GLint*)>("glGetIntegerv");
    real(name, data);
    if ((name == GL_MAX_TEXTURE_SIZE || name == GL_MAX_RENDERBUFFER_SIZE ||
         name == GL_MAX_CUBE_MAP_TEXTURE_SIZE) &&
        limit() > 0 && data != nullptr && *data > limit()) {
        *data = limit();
    }
}

GLenum glGetError(void)
{
    static auto real = next<GLenum (*)()>("glGetError");
    if (refused != GL_NO_ERROR) {
        const GLenum error = refused;
        refused = GL_NO_ERROR;
        return error;
    }
    return real();
}

void glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                  GLsizei height, GLint border, GLenum format, GLenum type, const void* pixels)
{
    static auto real = next<void (*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum,
                                     GLenum, const void*)>("glTexImage2D");
    if (tooLarge(width, height)) {
        refused = GL_INVALID_VALUE;
        return;
    }
    real(target, level, internalFormat, width, height, border, format, type, pixels);
}

void glCompressedTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLsizei width,
                            GLsizei height, GLint border, GLsizei size, const void* data)
{
    static auto real = next<void (*)(GLenum, GLint, GLenum, GLsizei, GLsizei, GLint, GLsizei,
                                     const void*)>("glCompressedTexImage2D");
    if (tooLarge(width, height)) {
        refused = GL_INVALID_VALUE;
        return;
    }
    real(target, level, internalFormat, width, height, border, size, data);
}

void glRenderbufferStorage(GLenum target, GLenum internalFormat, GLsizei width, GLsizei height)
{
    static auto real =
        next<void (*)(GLenum, GLenum, GLsizei, GLsizei)>("glRenderbufferStorage");
    if (tooLarge(width, height)) {
        refused = GL_INVALID_VALUE;
        return;
    }
    real(target, internalFormat, width, height);
}

}  // extern "C"
