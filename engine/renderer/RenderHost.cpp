/*
 * Gives drawing code a single host to ask: an installed host first, otherwise the default host,
 * otherwise a standalone base host. The base host keeps its own matrix stacks and never reports a
 * visiting camera. Its GPU capabilities are filled in only when gatherCapabilities runs against a
 * current context.
 */
#include "engine/renderer/RenderHost.h"

#include <cstring>

#include "engine/foundation/Lasting.h"
#include "engine/platform/GLExtensions.h"
#include "engine/renderer/GLApi.h"

namespace engine {

namespace {

RenderHost* currentHost = nullptr;  // weak: installed by its owner, which outlives its use
RenderHost* defaultHost = nullptr;  // weak: lives until exit

bool hasExtension(const char* extensions, const char* name)
{
    // A null extension string counts as having no extensions.
    return extensions != nullptr && std::strstr(extensions, name) != nullptr;
}

}  // namespace

void RenderHost::resetMatrixStack()
{
    modelView_.assign(1, Mat4());
    projection_.assign(1, Mat4());
}

const Mat4& RenderHost::getProjectionMatrix(size_t index) const
{
    (void)index;
    // The index is ignored: the base host has one projection stack.
    return projection_.back();
}

void RenderHost::pushIdentityMatrices()
{
    modelView_.push_back(Mat4());
    projection_.push_back(Mat4());
}

void RenderHost::popMatrices()
{
    // Each stack keeps at least one matrix so back() stays valid.
    if (modelView_.size() > 1) {
        modelView_.pop_back();
    }
    if (projection_.size() > 1) {
        projection_.pop_back();
    }
}

void RenderHost::addCustomEventListener(const std::string& name, std::function<void()> callback)
{
    (void)name;
    (void)callback;
}

bool RenderHost::getDepthInVisitingCamera(const Mat4& transform, float* depth) const
{
    (void)transform;
    (void)depth;
    return false;
}

Vec2 RenderHost::projectWithVisitingCamera(const Vec3& point) const
{
    return Vec2(point.x, point.y);
}

void RenderHost::gatherCapabilities()
{
    const char* extensions = reinterpret_cast<const char*>(gl().getString(GL_EXTENSIONS));
    // VAOs need both the advertised extension and loaded entry points.
    supportsVAO_ =
        hasExtension(extensions, "GL_OES_vertex_array_object") && glExtensions().hasVertexArrays();
    supportsPVRTC_ = hasExtension(extensions, "GL_IMG_texture_compression_pvrtc");
    supportsATITC_ = hasExtension(extensions, "GL_AMD_compressed_ATC_texture");
    GLint maxSize = 0;
    gl().getIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // maxSize starts at 0, so a failed query leaves 0.
    maxTextureSize_ = maxSize;
}

RenderHost& renderHost()
{
    static Lasting<RenderHost> standaloneHost;
    if (currentHost != nullptr) {
        return *currentHost;
    }
    return defaultHost != nullptr ? *defaultHost : *standaloneHost;
}

void setDefaultRenderHost(RenderHost* host)
{
    defaultHost = host;
}

RenderHost* setRenderHost(RenderHost* host)
{
    // The returned host is the resolved one, default or standalone included, so passing it back
    // installs that host outright instead of restoring the fallback.
    RenderHost* previous = &renderHost();
    currentHost = host;
    return previous;
}

}  // namespace engine
