/*
 * Defines the preset blend functions and checks at compile time that the batch vertex has no
 * padding. It also provides two helpers that describe that layout to GL: quad index generation and
 * attribute pointers.
 */
#include "engine/renderer/Types.h"

#include <cstddef>

#include "engine/renderer/GLApi.h"

namespace engine {

const BlendFunc BlendFunc::DISABLE = {GL_ONE, GL_ZERO};
const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
const BlendFunc BlendFunc::ADDITIVE = {GL_SRC_ALPHA, GL_ONE};

// 12 bytes of position, 4 of colour and 8 of texture coordinates; the stride and offsets below
// depend on there being no padding.
static_assert(sizeof(V3F_C4B_T2F) == 24, "batched vertices are 24 bytes");
static_assert(sizeof(V3F_C4B_T2F_Quad) == 96, "a quad is four batched vertices");

void fillQuadIndices(GLushort* indices, int quads)
{
    for (int i = 0; i < quads; ++i) {
        GLushort* quad = indices + i * 6;
        // The base is 16 bits, so quads past 16383 wrap to 0; quad 2 gives 8, 9, 10, 11, 10, 9.
        // The array must hold 6 * quads entries.
        const auto base = static_cast<GLushort>(i * 4);
        quad[0] = base;
        quad[1] = base + 1;
        quad[2] = base + 2;
        quad[3] = base + 3;
        quad[4] = base + 2;
        quad[5] = base + 1;
    }
}

void setBatchVertexAttribPointers()
{
    constexpr GLsizei stride = sizeof(V3F_C4B_T2F);
    gl().vertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                             reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, vertices)));
    // GL_TRUE maps colour bytes 0 to 255 onto 0.0 to 1.0 in the shader.
    gl().vertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                             reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, colors)));
    gl().vertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                             reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, texCoords)));
}

}  // namespace engine
