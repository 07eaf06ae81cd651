#pragma once

#include <memory>
#include <vector>

#include "engine/renderer/TrianglesCommand.h"

namespace engine {

// A triangles command over quads; all quad commands share one index array that grows as
// needed. Each command keeps the array it points at alive, so a replaced array outlives
// every command still using it.
class QuadCommand : public TrianglesCommand {
public:
    // 16-bit indices and six per quad: the most quads one command can hold.
    static constexpr int kMaxIndices = 65536;
    static constexpr int kMaxQuads = kMaxIndices / 6;

    QuadCommand();

    // Refuses (logs and leaves the command empty) more quads than the index array can address.
    bool init(float globalOrder, GLuint textureID, GLProgramState* programState,
              BlendFunc blendType, V3F_C4B_T2F_Quad* quads, int quadCount, const Mat4& modelView,
              uint32_t flags);
    bool init(float globalOrder, Texture2D* texture, GLProgramState* programState,
              BlendFunc blendType, V3F_C4B_T2F_Quad* quads, int quadCount, const Mat4& modelView,
              uint32_t flags);

    // Length of the shared index array (-1 before the first quad command).
    static int getSharedIndexCapacity();

private:
    void reIndex(int indices);

    int indexSize_ = -1;
    std::shared_ptr<std::vector<GLushort>> indices_;  // shared with the class-wide array
};

}  // namespace engine
