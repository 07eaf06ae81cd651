#include "engine/renderer/RenderCommand.h"

#include "engine/renderer/RenderHost.h"

namespace engine {

void RenderCommand::init(float globalZOrder, const Mat4& modelView, uint32_t flags)
{
    globalOrder_ = globalZOrder;
    if ((flags & FLAGS_RENDER_AS_3D) != 0) {
        is3D_ = true;
        float depth = 0.0f;
        depth_ = renderHost().getDepthInVisitingCamera(modelView, &depth) ? depth : 0.0f;
    } else {
        is3D_ = false;
        depth_ = 0.0f;
    }
}

}  // namespace engine
