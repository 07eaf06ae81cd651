/*
 * Provides the atlas and texture handling shared by atlas-drawing nodes, working on an atlas
 * pointer owned by the caller.
 */
#include "engine/scene/AtlasTexture.h"

#include "engine/foundation/Log.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"

#include <new>

namespace engine {
namespace atlastexture {

bool replaceAtlas(TextureAtlas*& slot, Texture2D* texture, int64_t capacity)
{
    auto* atlas = new (std::nothrow) TextureAtlas();
    if (atlas == nullptr) {
        return false;
    }
    // The new atlas is built in full before the old one is released, so a failure leaves the slot
    // untouched.
    if (!atlas->initWithTexture(texture, capacity)) {
        atlas->release();
        return false;
    }
    if (slot != nullptr) {
        slot->release();
    }
    slot = atlas;
    return true;
}

Texture2D* textureOf(const TextureAtlas* atlas)
{
    return atlas != nullptr ? atlas->getTexture() : nullptr;
}

bool replaceTexture(TextureAtlas* atlas, Texture2D* texture, const char* operation)
{
    // Checked before the atlas, so a null texture is logged even when there is no atlas yet.
    if (texture == nullptr) {
        log("%s: refused a null texture", operation);
        return false;
    }
    if (atlas == nullptr) {
        return false;
    }
    atlas->setTexture(texture);
    return true;
}

BlendFunc blendFuncFor(const Texture2D* texture)
{
    // Without a texture, premultiplied blending is the default.
    const bool premultiplied = texture == nullptr || texture->hasPremultipliedAlpha();
    return premultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

}  // namespace atlastexture
}  // namespace engine
