/*
 * Builds triangle commands over quads, each four vertices and six indices, using one class-wide
 * index array. init refuses more than kMaxQuads quads. It grows the shared array through reIndex
 * when this command or the array is too small. It also holds a shared_ptr to the array it hands
 * on, keeping that array alive for the command.
 */
#include "engine/renderer/QuadCommand.h"

#include <algorithm>

#include "engine/foundation/Log.h"
#include "engine/renderer/Texture2D.h"

namespace engine {

namespace {

// The first array covers at least this many indices; later growth adds a quarter.
constexpr int kInitialIndices = 2048;
constexpr float kGrowth = 1.25f;

std::shared_ptr<std::vector<GLushort>> sharedIndices;
// -1 marks that no array has been built yet.
int sharedCapacity = -1;

}  // namespace

QuadCommand::QuadCommand() = default;

int QuadCommand::getSharedIndexCapacity()
{
    return sharedCapacity;
}

void QuadCommand::reIndex(int indices)
{
    if (sharedCapacity == -1) {
        indices = std::max(indices, kInitialIndices);
    }
    if (indices > sharedCapacity) {
        // Growth adds a quarter, capped at 65536. A first request of 60 indices is raised to 2048,
        // then grown to 2560, and 426 quads are filled (2556 indices). The last four entries keep
        // the vector's zero.
        indices = std::min(static_cast<int>(indices * kGrowth), kMaxIndices);
        auto grown = std::make_shared<std::vector<GLushort>>(static_cast<size_t>(indices));
        fillQuadIndices(grown->data(), indices / 6);
        // Commands still holding the old array keep it alive through their indices_.
        sharedIndices = grown;
        sharedCapacity = indices;
    }
    indexSize_ = indices;
}

bool QuadCommand::init(float globalOrder, GLuint textureID, GLProgramState* programState,
                       BlendFunc blendType, V3F_C4B_T2F_Quad* quads, int quadCount,
                       const Mat4& modelView, uint32_t flags)
{
    Triangles triangles;
    if (quadCount < 0 || quadCount > kMaxQuads) {
        log("QuadCommand::init: %d quads, at most %d fit the index array", quadCount, kMaxQuads);
        // Dropping the array and passing empty triangles leaves nothing from an earlier init to
        // draw.
        indices_.reset();
        initWithTextureName(globalOrder, textureID, programState, blendType, triangles, modelView,
                            flags);
        return false;
    }
    if (indexSize_ < quadCount * 6 || sharedCapacity < quadCount * 6) {
        reIndex(quadCount * 6);
    }
    indices_ = sharedIndices;
    // Each quad is four consecutive vertices, so the quads read as one flat vertex array.
    triangles.verts = reinterpret_cast<V3F_C4B_T2F*>(quads);
    triangles.indices = indices_->data();
    triangles.vertCount = quadCount * 4;
    triangles.indexCount = quadCount * 6;
    initWithTextureName(globalOrder, textureID, programState, blendType, triangles, modelView,
                        flags);
    return true;
}

bool QuadCommand::init(float globalOrder, Texture2D* texture, GLProgramState* programState,
                       BlendFunc blendType, V3F_C4B_T2F_Quad* quads, int quadCount,
                       const Mat4& modelView, uint32_t flags)
{
    const bool accepted = init(globalOrder, texture != nullptr ? texture->getName() : 0,
                               programState, blendType, quads, quadCount, modelView, flags);
    alphaTextureID_ = texture != nullptr ? texture->getAlphaTextureName() : 0;
    return accepted;
}

}  // namespace engine
