/*
 * Turns base64 text into sprites. decodeImage decodes the text to bytes and then to an Image. The
 * two creators wrap that image in a texture: createSpriteFromBase64 makes a private texture, and
 * createSpriteFromBase64Cached shares one through the director's texture cache under a key.
 */
#include "engine/scene/SpriteUtils.h"

#include "engine/foundation/Base64.h"
#include "engine/foundation/Director.h"
#include "engine/platform/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Sprite.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace engine {
namespace utils {

namespace {

// The image the base64 text holds, or null (the caller releases it).
Image* decodeImage(const char* base64)
{
    if (base64 == nullptr) {
        return nullptr;
    }
    unsigned char* bytes = nullptr;
    const int length = base64DecodeAlloc(reinterpret_cast<const unsigned char*>(base64),
                                         static_cast<unsigned int>(std::strlen(base64)), &bytes);
    // A null buffer and a non-positive length both mean nothing was decoded; free is called here
    // anyway, because free on null does nothing and a buffer returned with a bad length is still
    // released.
    if (bytes == nullptr || length <= 0) {
        std::free(bytes);
        return nullptr;
    }
    auto* image = new (std::nothrow) Image();
    // The image is built from the bytes before they are freed, and a failed allocation and a
    // failed decode share the cleanup below.
    const bool decoded = image != nullptr && image->initWithImageData(bytes, length);
    std::free(bytes);
    if (!decoded) {
        if (image != nullptr) {
            image->release();
        }
        return nullptr;
    }
    return image;
}

}  // namespace

Sprite* createSpriteFromBase64(const char* base64)
{
    Image* image = decodeImage(base64);
    if (image == nullptr) {
        return nullptr;
    }
    auto* texture = new (std::nothrow) Texture2D();
    Sprite* sprite = nullptr;
    // setAliasTexParameters gives the nearest-neighbour filtering; the sprite is made only when
    // the texture initialised from the image.
    if (texture != nullptr && texture->initWithImage(image)) {
        texture->setAliasTexParameters();
        sprite = Sprite::createWithTexture(texture);
    }
    // The references from creating the image and the texture are dropped on every path; after that
    // the texture lives only as far as the sprite keeps it.
    image->release();
    if (texture != nullptr) {
        texture->release();
    }
    return sprite;
}

Sprite* createSpriteFromBase64Cached(const char* base64, const char* key)
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    if (cache == nullptr || key == nullptr) {
        return nullptr;
    }
    // A cache hit skips decoding, so base64 is not read at all when key already names a texture,
    // even if the text differs from what was cached.
    Texture2D* texture = cache->getTextureForKey(key);
    if (texture == nullptr) {
        Image* image = decodeImage(base64);
        if (image == nullptr) {
            return nullptr;
        }
        // The cache takes the image under key; this function's own reference is dropped right
        // after.
        texture = cache->addImage(image, key);
        image->release();
    }
    return texture != nullptr ? Sprite::createWithTexture(texture) : nullptr;
}

}  // namespace utils
}  // namespace engine
