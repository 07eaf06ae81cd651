#pragma once

#include "engine/renderer/Types.h"

namespace engine {

class Texture2D;
class TextureAtlas;

// What the nodes that draw from one texture atlas (AtlasNode, SpriteBatchNode) share about
// that atlas's texture.
namespace atlastexture {

// The atlas's texture; null before initialisation made an atlas.
Texture2D* textureOf(const TextureAtlas* atlas);
// Puts texture into the atlas. A null texture is refused with one log line naming operation;
// without an atlas nothing happens. True when the texture was put in.
bool replaceTexture(TextureAtlas* atlas, Texture2D* texture, const char* operation);
// Premultiplied-alpha blending unless the texture is known to carry straight alpha.
BlendFunc blendFuncFor(const Texture2D* texture);

}  // namespace atlastexture
}  // namespace engine
