#pragma once

#include "engine/renderer/Types.h"

#include <cstdint>

namespace engine {

class Texture2D;
class TextureAtlas;

// What the nodes that draw from one texture atlas (AtlasNode, SpriteBatchNode) share about
// that atlas's texture.
namespace atlastexture {

// Makes a new atlas on texture with room for capacity quads and puts it into the slot, releasing
// the one it held. On failure the slot is left as it was and false comes back.
bool replaceAtlas(TextureAtlas*& slot, Texture2D* texture, int64_t capacity);
// The atlas's texture; null before initialisation made an atlas.
Texture2D* textureOf(const TextureAtlas* atlas);
// Puts texture into the atlas. A null texture is refused with one log line naming operation;
// without an atlas nothing happens. True when the texture was put in.
bool replaceTexture(TextureAtlas* atlas, Texture2D* texture, const char* operation);
// Premultiplied-alpha blending unless the texture is known to carry straight alpha.
BlendFunc blendFuncFor(const Texture2D* texture);

}  // namespace atlastexture
}  // namespace engine
