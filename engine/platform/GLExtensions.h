#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace engine {

// Entry points of the GL ES 2 extensions the engine uses. The platform fills them once a
// context exists; each stays null when the driver lacks it, so callers test before use.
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

// The process's entry points (all null before the first context).
GLExtensions& glExtensions();

}  // namespace engine
