#pragma once

#include <GLES2/gl2.h>

#include "engine/foundation/Color.h"
#include "engine/foundation/Vec2.h"
#include "engine/foundation/Vec3.h"

namespace engine {

// Texture coordinate pair (u, v).
struct Tex2F {
    GLfloat u = 0.0f;
    GLfloat v = 0.0f;
};

// The vertex of all batched drawing: 24 bytes, attribute locations 0 (position), 1 (colour,
// normalised bytes) and 2 (texture coordinates).
struct V3F_C4B_T2F {
    Vec3 vertices;
    Color4B colors;
    Tex2F texCoords;
};

// Four corners in the order top-left, bottom-left, top-right, bottom-right; drawn as the
// triangles (0, 1, 2) and (3, 2, 1).
struct V3F_C4B_T2F_Quad {
    V3F_C4B_T2F tl;
    V3F_C4B_T2F bl;
    V3F_C4B_T2F tr;
    V3F_C4B_T2F br;
};

// The draw node's vertex: 2D position, byte colour, texture coordinate.
struct V2F_C4B_T2F {
    Vec2 vertices;
    Color4B colors;
    Tex2F texCoords;
};

// Source and destination blend factors; (GL_ONE, GL_ZERO) means blending off.
struct BlendFunc {
    GLenum src = GL_ONE;
    GLenum dst = GL_ZERO;

    static const BlendFunc DISABLE;
    static const BlendFunc ALPHA_PREMULTIPLIED;
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
    static const BlendFunc ADDITIVE;

    bool operator==(const BlendFunc& other) const { return src == other.src && dst == other.dst; }
    bool operator!=(const BlendFunc& other) const { return !(*this == other); }
};

// Bits of the vertex attribute flag word used by the drawing code.
enum : uint32_t {
    VERTEX_ATTRIB_FLAG_NONE = 0,
    VERTEX_ATTRIB_FLAG_POSITION = 1 << 0,
    VERTEX_ATTRIB_FLAG_COLOR = 1 << 1,
    VERTEX_ATTRIB_FLAG_TEX_COORD = 1 << 2,
    VERTEX_ATTRIB_FLAG_POS_COLOR_TEX =
        VERTEX_ATTRIB_FLAG_POSITION | VERTEX_ATTRIB_FLAG_COLOR | VERTEX_ATTRIB_FLAG_TEX_COORD,
};

// Writes the indices of `quads` quads, 6 each: quad i gets 4i, 4i+1, 4i+2, 4i+3, 4i+2, 4i+1
// (triangles (0, 1, 2) and (3, 2, 1) of its corners).
void fillQuadIndices(GLushort* indices, int quads);

// Points attributes 0 (position), 1 (colour) and 2 (texture coordinates) at V3F_C4B_T2F data
// in the bound array buffer.
void setBatchVertexAttribPointers();

}  // namespace engine
