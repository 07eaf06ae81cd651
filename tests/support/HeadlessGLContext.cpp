/*
 * Sets up a surfaceless Mesa EGL display, an ES 2 context and a pbuffer of the requested size, and
 * makes them current. valid_ becomes true only after every step has succeeded; each failing step
 * records its reason in error_ and returns early. The destructor releases whatever was created, in
 * reverse order, and resets the engine's extension table. pixel reads single pixels back from the
 * current framebuffer.
 */
#include "tests/support/HeadlessGLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include "engine/platform/GLExtensions.h"
#include "engine/platform/linux/GLExtensionLoader.h"

namespace testsupport {

struct HeadlessGLContext::Native {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
};

HeadlessGLContext::HeadlessGLContext(int width, int height)
    : native_(new Native()), width_(width), height_(height)
{
    // eglGetPlatformDisplayEXT is an extension entry point, so it has to be fetched at run time; a
    // null result means the EGL library does not offer it.
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        error_ = "no eglGetPlatformDisplayEXT";
        return;
    }
    native_->display =
        getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0;
    EGLint minor = 0;
    if (native_->display == EGL_NO_DISPLAY ||
        eglInitialize(native_->display, &major, &minor) != EGL_TRUE) {
        error_ = "no surfaceless EGL display";
        return;
    }
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES2_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_DEPTH_SIZE,
                                       24,
                                       EGL_STENCIL_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    // Only one config is asked for. eglChooseConfig can succeed and still find none, so configs is
    // checked as well.
    if (eglChooseConfig(native_->display, configAttributes, &config, 1, &configs) != EGL_TRUE ||
        configs < 1) {
        error_ = "no RGBA8 depth24 stencil8 pbuffer config";
        return;
    }
    // The ES API has to be bound before eglCreateContext, or the context could be created for
    // another client API.
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    native_->context =
        eglCreateContext(native_->display, config, EGL_NO_CONTEXT, contextAttributes);
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    native_->surface = eglCreatePbufferSurface(native_->display, config, surfaceAttributes);
    if (native_->context == EGL_NO_CONTEXT || native_->surface == EGL_NO_SURFACE ||
        eglMakeCurrent(native_->display, native_->surface, native_->surface, native_->context) !=
            EGL_TRUE) {
        error_ = "cannot make an ES 2 context current";
        return;
    }
    // Extensions are loaded only after the context is current, because GL queries need a current
    // context.
    engine::loadGLExtensionsFromEGL();
    // The viewport is set to cover the whole pbuffer.
    glViewport(0, 0, width, height);
    valid_ = true;
}

HeadlessGLContext::~HeadlessGLContext()
{
    if (native_->display == EGL_NO_DISPLAY) {
        return;
    }
    // The context is released before the surface and context are destroyed, so nothing remains
    // current on the terminated display.
    eglMakeCurrent(native_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (native_->surface != EGL_NO_SURFACE) {
        eglDestroySurface(native_->display, native_->surface);
    }
    if (native_->context != EGL_NO_CONTEXT) {
        eglDestroyContext(native_->display, native_->context);
    }
    eglTerminate(native_->display);
    // The extension table is reset to its default, so a later test does not see the capabilities
    // of this context after it is gone.
    engine::glExtensions() = engine::GLExtensions();
}

uint32_t HeadlessGLContext::pixel(int x, int y) const
{
    unsigned char rgba[4] = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Packs the bytes as 0xRRGGBBAA: opaque red reads as 0xFF0000FF.
    return static_cast<uint32_t>(rgba[0]) << 24 | static_cast<uint32_t>(rgba[1]) << 16 |
           static_cast<uint32_t>(rgba[2]) << 8 | rgba[3];
}

}  // namespace testsupport
