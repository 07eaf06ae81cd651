#include "engine/platform/GLView.h"

#include "engine/foundation/Mat4.h"
#include "engine/scene/Scene.h"

namespace engine {

GLView::GLView() = default;

GLView::~GLView() = default;

void GLView::renderScene(Scene* scene, Renderer* renderer)
{
    if (scene != nullptr && renderer != nullptr) {
        scene->render(renderer, Mat4::IDENTITY, nullptr);
    }
}

}  // namespace engine
