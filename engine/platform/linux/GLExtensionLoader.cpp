/*
 * Binds the renderer's extension loader to EGL, which resolves each entry point by name for the
 * current context.
 */
#include "engine/platform/linux/GLExtensionLoader.h"

#include <EGL/egl.h>

#include "engine/platform/GLExtensions.h"

namespace engine {

namespace {

void* lookupEGL(const char* name)
{
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

}  // namespace

bool loadGLExtensionsFromEGL()
{
    return loadGLExtensions(&lookupEGL);
}

}  // namespace engine
