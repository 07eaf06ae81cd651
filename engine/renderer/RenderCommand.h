#pragma once

#include <cstdint>

#include "engine/foundation/Mat4.h"

namespace engine {

// What a node hands to the renderer during the visit: what to draw and its place in the order.
// Nodes own their commands; the renderer keeps pointers only until the frame is rendered.
class RenderCommand {
public:
    enum class Type {
        UNKNOWN_COMMAND = 0,
        CUSTOM_COMMAND = 2,
        BATCH_COMMAND = 3,
        GROUP_COMMAND = 4,
        MESH_COMMAND = 5,
        PRIMITIVE_COMMAND = 6,
        TRIANGLES_COMMAND = 7,
    };

    // Visit flag: the command is drawn as 3D (depth-sorted when transparent).
    static constexpr uint32_t FLAGS_RENDER_AS_3D = 8;

    virtual ~RenderCommand();

    // Every queued command is initialised once per frame, hence the 2D case inline.
    void init(float globalZOrder, const Mat4& modelView, uint32_t flags)
    {
        globalOrder_ = globalZOrder;
        if ((flags & FLAGS_RENDER_AS_3D) != 0) {
            initDepth(modelView);
        } else {
            is3D_ = false;
            depth_ = 0.0f;
        }
    }

    Type getType() const { return type_; }
    float getGlobalOrder() const { return globalOrder_; }
    bool isTransparent() const { return isTransparent_; }
    void setTransparent(bool transparent) { isTransparent_ = transparent; }
    bool isSkipBatching() const { return skipBatching_; }
    void setSkipBatching(bool skip) { skipBatching_ = skip; }
    bool is3D() const { return is3D_; }
    void set3D(bool value) { is3D_ = value; }
    float getDepth() const { return depth_; }

protected:
    RenderCommand() = default;

    // Drawn as 3D, at the depth of the modelView's origin in the visiting camera's view.
    void initDepth(const Mat4& modelView);

    Type type_ = Type::UNKNOWN_COMMAND;
    float globalOrder_ = 0.0f;
    bool isTransparent_ = true;
    bool skipBatching_ = false;
    bool is3D_ = false;
    float depth_ = 0.0f;  // distance in the view of the camera visiting at init
};

}  // namespace engine
