#include "engine/renderer/Renderer.h"

namespace engine {

Renderer::Renderer() = default;

Renderer::~Renderer() = default;

void Renderer::initGLView()
{
    glViewAssigned_ = true;
}

void Renderer::clear()
{
    // The GL clear (colour and depth) belongs to the render queue's GL path.
}

void Renderer::render()
{
    // Nothing is queued without render commands; the GL path sorts and draws them here.
}

}  // namespace engine
