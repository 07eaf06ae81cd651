/*
 * Builds a render command for indexed triangles drawn with one material: a texture, an optional
 * alpha texture, a blend function and a program state. Both init methods go through
 * initWithTextureName. It stores the geometry and model-view matrix, and recomputes materialID_
 * only when the texture, blend or program state differs from what the command already held. The
 * renderer compares that ID to batch neighbours, and useMaterial binds the same state before the
 * batched draw.
 */
#include "engine/renderer/TrianglesCommand.h"

#include <xxhash.h>

#include <cstring>

#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2D.h"

namespace engine {

TrianglesCommand::TrianglesCommand()
{
    type_ = Type::TRIANGLES_COMMAND;
}

void TrianglesCommand::initWithTextureName(float globalOrder, GLuint textureID,
                                           GLProgramState* programState, BlendFunc blendType,
                                           const Triangles& triangles, const Mat4& modelView,
                                           uint32_t flags)
{
    RenderCommand::init(globalOrder, modelView, flags);
    triangles_ = triangles;
    // Drops a trailing partial triangle so the count is whole triangles: an index count of 8
    // becomes 6.
    if (triangles_.indexCount % 3 != 0) {
        triangles_.indexCount -= triangles_.indexCount % 3;
    }
    modelView_ = modelView;
    if (textureID_ != textureID || blendType_ != blendType || programState_ != programState) {
        textureID_ = textureID;
        blendType_ = blendType;
        programState_ = programState;
        generateMaterialID();
    }
}

void TrianglesCommand::init(float globalOrder, Texture2D* texture, GLProgramState* programState,
                            BlendFunc blendType, const Triangles& triangles, const Mat4& modelView,
                            uint32_t flags)
{
    initWithTextureName(globalOrder, texture != nullptr ? texture->getName() : 0, programState,
                        blendType, triangles, modelView, flags);
    // Set after the shared init; a null texture leaves both texture names at 0.
    alphaTextureID_ = texture != nullptr ? texture->getAlphaTextureName() : 0;
}

void TrianglesCommand::generateMaterialID()
{
    // Little-endian record: program state identity, texture, blend source and destination.
    uint8_t record[24] = {};
    const uint64_t state = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(programState_));
    const uint32_t fields[3] = {textureID_, blendType_.src, blendType_.dst};
    // Bytes are written one at a time from the low end, so the record and its hash are the same on
    // hosts of either byte order; bytes 20 to 23 stay zero.
    for (int i = 0; i < 8; ++i) {
        record[i] = static_cast<uint8_t>(state >> (8 * i));
    }
    for (int f = 0; f < 3; ++f) {
        for (int i = 0; i < 4; ++i) {
            record[8 + 4 * f + i] = static_cast<uint8_t>(fields[f] >> (8 * i));
        }
    }
    // Seed 0: equal pointer, texture and blend factors always give the same ID.
    materialID_ = XXH32(record, sizeof(record), 0);
}

void TrianglesCommand::useMaterial() const
{
    GL::bindTexture2D(textureID_);
    // Unit 1 is bound only for a nonzero alpha texture, while the main texture is bound even when
    // it is 0.
    if (alphaTextureID_ != 0) {
        GL::bindTexture2DN(1, alphaTextureID_);
    }
    GL::blendFunc(blendType_.src, blendType_.dst);
    if (programState_ != nullptr) {
        programState_->apply(modelView_);
    }
}

}  // namespace engine
