#include "engine/renderer/RenderCommand.h"

#include "engine/renderer/RenderHost.h"
#include "engine/renderer/Renderer.h"

namespace engine {

RenderCommand::~RenderCommand()
{
    // Its node may go while the frame is drawn: the render in progress must not reach it.
    Renderer::forgetCommand(this);
}

void RenderCommand::initDepth(const Mat4& modelView)
{
    is3D_ = true;
    float depth = 0.0f;
    depth_ = renderHost().getDepthInVisitingCamera(modelView, &depth) ? depth : 0.0f;
}

}  // namespace engine
