// A driver that gives less, preloaded into the game over Mesa by the desktop edge tests. Each
// refusal is asked for through the environment:
//   PARVOLUX_SHIM_SWAPS_BEFORE_LOSS=N   the swap after N good ones fails with EGL_CONTEXT_LOST,
//                                       and so does every one after it
//   PARVOLUX_SHIM_REFUSE_SHADERS=1      every shader fails to compile
//   PARVOLUX_SHIM_REFUSE_TEXTURES_OVER=N  a texture upload wider or higher than N pixels is
//                                       refused with GL_OUT_OF_MEMORY
// SDL finds the EGL functions with dlsym on its own handle of libEGL, which a preloaded
// definition does not reach, so dlsym itself is wrapped for those two names.
#define _GNU_SOURCE
#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

static void* (*realDlsym)(void*, const char*);

static void* lookUp(const char* name)
{
    if (realDlsym == NULL) {
        realDlsym = (void* (*)(void*, const char*))dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.34");
        if (realDlsym == NULL) {
            realDlsym = (void* (*)(void*, const char*))dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.2.5");
        }
    }
    return realDlsym(RTLD_NEXT, name);
}

static long setting(const char* name)
{
    const char* value = getenv(name);
    return value != NULL && *value != '\0' ? strtol(value, NULL, 10) : -1;
}

static long gSwaps = 0;
static int gContextLost = 0;
static EGLint gPendingEglError = EGL_SUCCESS;
static GLenum gPendingGlError = GL_NO_ERROR;

static EGLBoolean shimSwapBuffers(EGLDisplay display, EGLSurface surface)
{
    const long before = setting("PARVOLUX_SHIM_SWAPS_BEFORE_LOSS");
    if (gContextLost || (before >= 0 && gSwaps >= before)) {
        gContextLost = 1;
        gPendingEglError = EGL_CONTEXT_LOST;
        return EGL_FALSE;
    }
    ++gSwaps;
    EGLBoolean (*real)(EGLDisplay, EGLSurface) =
        (EGLBoolean(*)(EGLDisplay, EGLSurface))lookUp("eglSwapBuffers");
    return real(display, surface);
}

static EGLint shimGetError(void)
{
    EGLint (*real)(void) = (EGLint(*)(void))lookUp("eglGetError");
    const EGLint error = real();
    if (gPendingEglError != EGL_SUCCESS) {
        const EGLint pending = gPendingEglError;
        gPendingEglError = EGL_SUCCESS;
        return pending;
    }
    return error;
}

void* dlsym(void* handle, const char* name)
{
    if (name != NULL && strcmp(name, "eglSwapBuffers") == 0) {
        return (void*)&shimSwapBuffers;
    }
    if (name != NULL && strcmp(name, "eglGetError") == 0) {
        return (void*)&shimGetError;
    }
    if (realDlsym == NULL) {
        lookUp("dlsym");
    }
    return realDlsym(handle, name);
}

EGLBoolean eglSwapBuffers(EGLDisplay display, EGLSurface surface)
{
    return shimSwapBuffers(display, surface);
}

EGLint eglGetError(void)
{
    return shimGetError();
}

void glGetShaderiv(GLuint shader, GLenum pname, GLint* params)
{
    void (*real)(GLuint, GLenum, GLint*) = (void (*)(GLuint, GLenum, GLint*))lookUp("glGetShaderiv");
    real(shader, pname, params);
    if (pname == GL_COMPILE_STATUS && setting("PARVOLUX_SHIM_REFUSE_SHADERS") == 1) {
        *params = GL_FALSE;
    }
}

void glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                  GLsizei height, GLint border, GLenum format, GLenum type, const void* pixels)
{
    const long over = setting("PARVOLUX_SHIM_REFUSE_TEXTURES_OVER");
    if (over >= 0 && (width > over || height > over)) {
        gPendingGlError = GL_OUT_OF_MEMORY;
        return;
    }
    void (*real)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*) =
        (void (*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum,
                  const void*))lookUp("glTexImage2D");
    real(target, level, internalFormat, width, height, border, format, type, pixels);
}

GLenum glGetError(void)
{
    GLenum (*real)(void) = (GLenum(*)(void))lookUp("glGetError");
    const GLenum error = real();
    if (gPendingGlError != GL_NO_ERROR) {
        const GLenum pending = gPendingGlError;
        gPendingGlError = GL_NO_ERROR;
        return pending;
    }
    return error;
}
