/*
 * Keeps one process-wide table of GL ES extension entry points and fills it through a lookup
 * function the caller supplies. loadGLExtensions clears the table before the lookup, so a null
 * lookup or a failed reload leaves every entry null rather than keeping entries from an earlier
 * context.
 */
#include "engine/platform/GLExtensions.h"

#include "engine/foundation/Lasting.h"

namespace engine {

GLExtensions& glExtensions()
{
    static Lasting<GLExtensions> table;
    return *table;
}

bool loadGLExtensions(GLProcLookup lookup)
{
    GLExtensions& table = glExtensions();
    table = GLExtensions();
    if (lookup == nullptr) {
        return false;
    }
    table.genVertexArraysOES =
        reinterpret_cast<PFNGLGENVERTEXARRAYSOESPROC>(lookup("glGenVertexArraysOES"));
    table.bindVertexArrayOES =
        reinterpret_cast<PFNGLBINDVERTEXARRAYOESPROC>(lookup("glBindVertexArrayOES"));
    table.deleteVertexArraysOES =
        reinterpret_cast<PFNGLDELETEVERTEXARRAYSOESPROC>(lookup("glDeleteVertexArraysOES"));
    table.isVertexArrayOES =
        reinterpret_cast<PFNGLISVERTEXARRAYOESPROC>(lookup("glIsVertexArrayOES"));
    table.mapBufferOES = reinterpret_cast<PFNGLMAPBUFFEROESPROC>(lookup("glMapBufferOES"));
    table.unmapBufferOES = reinterpret_cast<PFNGLUNMAPBUFFEROESPROC>(lookup("glUnmapBufferOES"));
    table.getBufferPointervOES =
        reinterpret_cast<PFNGLGETBUFFERPOINTERVOESPROC>(lookup("glGetBufferPointervOES"));
    table.discardFramebufferEXT =
        reinterpret_cast<PFNGLDISCARDFRAMEBUFFEREXTPROC>(lookup("glDiscardFramebufferEXT"));
    // Success needs only the vertex-array set and the map/unmap pair; isVertexArrayOES,
    // getBufferPointervOES and discardFramebufferEXT may still be null when this returns true.
    return table.hasVertexArrays() && table.hasMapBuffer();
}

}  // namespace engine
