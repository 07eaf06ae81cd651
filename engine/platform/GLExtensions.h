#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace engine {

// Entry points of the GL ES 2 extensions the renderer uses. They are not exported by every
// GLES library, so the platform layer fills this table from its loader once a context exists
// (see engine/platform/linux/GLExtensionLoader). Null entries mean the extension is absent.
struct GLExtensions {
    PFNGLGENVERTEXARRAYSOESPROC genVertexArraysOES = nullptr;
    PFNGLBINDVERTEXARRAYOESPROC bindVertexArrayOES = nullptr;
    PFNGLDELETEVERTEXARRAYSOESPROC deleteVertexArraysOES = nullptr;
    PFNGLISVERTEXARRAYOESPROC isVertexArrayOES = nullptr;
    PFNGLMAPBUFFEROESPROC mapBufferOES = nullptr;
    PFNGLUNMAPBUFFEROESPROC unmapBufferOES = nullptr;
    PFNGLGETBUFFERPOINTERVOESPROC getBufferPointervOES = nullptr;
    PFNGLDISCARDFRAMEBUFFEREXTPROC discardFramebufferEXT = nullptr;

    bool hasVertexArrays() const
    {
        return genVertexArraysOES != nullptr && bindVertexArrayOES != nullptr &&
               deleteVertexArraysOES != nullptr;
    }
    bool hasMapBuffer() const { return mapBufferOES != nullptr && unmapBufferOES != nullptr; }
};

// The process-wide table (main thread).
GLExtensions& glExtensions();

// Fills the table through the given lookup (for example eglGetProcAddress); returns whether
// every entry was found.
using GLProcLookup = void* (*)(const char* name);
bool loadGLExtensions(GLProcLookup lookup);

}  // namespace engine
