/*
 * Records one draw of a texture atlas and replays it later: init captures the program, blend
 * function, atlas, its texture name and the model-view matrix, and execute sets that GL state and
 * draws every quad of the atlas.
 */
#include "engine/renderer/BatchCommand.h"

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"

namespace engine {

BatchCommand::BatchCommand()
{
    type_ = Type::BATCH_COMMAND;
}

void BatchCommand::init(float globalZOrder, GLProgram* program, BlendFunc blendType,
                        TextureAtlas* textureAtlas, const Mat4& modelView, uint32_t flags)
{
    // The texture name is read once here, so a texture swapped into the atlas after init is not
    // bound; an atlas without a texture gives 0, which unbinds the 2D texture.
    RenderCommand::init(globalZOrder, modelView, flags);
    Texture2D* texture = textureAtlas != nullptr ? textureAtlas->getTexture() : nullptr;
    textureID_ = texture != nullptr ? texture->getName() : 0;
    program_ = program;
    blendType_ = blendType;
    textureAtlas_ = textureAtlas;
    modelView_ = modelView;
}

void BatchCommand::execute()
{
    // Nothing is drawn when init was never called or was given null pointers.
    if (program_ == nullptr || textureAtlas_ == nullptr) {
        return;
    }
    // The program must be current before the built-in uniforms are set, since GL uniform calls
    // apply to the program in use.
    program_->use();
    program_->setUniformsForBuiltins(modelView_);
    GL::bindTexture2D(textureID_);
    GL::blendFunc(blendType_.src, blendType_.dst);
    textureAtlas_->drawQuads();
}

}  // namespace engine
