#pragma once

#include <GLES2/gl2.h>

#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/Types.h"

namespace engine {

class GLProgram;
class TextureAtlas;

// Draws a whole texture atlas with its program, texture and blend function.
class BatchCommand : public RenderCommand {
public:
    BatchCommand();

    void init(float globalZOrder, GLProgram* program, BlendFunc blendType,
              TextureAtlas* textureAtlas, const Mat4& modelView, uint32_t flags);
    void execute();

private:
    GLuint textureID_ = 0;
    GLProgram* program_ = nullptr;  // weak: the node keeps it
    BlendFunc blendType_ = BlendFunc::DISABLE;
    TextureAtlas* textureAtlas_ = nullptr;  // weak: the node keeps it
    Mat4 modelView_;
};

}  // namespace engine
