#include "engine/renderer/RenderCommand.h"

#include "engine/renderer/RenderHost.h"

namespace engine {

void RenderCommand::initDepth(const Mat4& modelView)
{
    is3D_ = true;
    float depth = 0.0f;
    depth_ = renderHost().getDepthInVisitingCamera(modelView, &depth) ? depth : 0.0f;
}

}  // namespace engine
