#pragma once

namespace engine {

class Sprite;

namespace utils {

// A sprite on a texture of its own, decoded from a base64 image with nearest-neighbour
// filtering; null when the text is not an image.
Sprite* createSpriteFromBase64(const char* base64);
// The same, but the texture is kept in the texture cache under key and reused next time.
Sprite* createSpriteFromBase64Cached(const char* base64, const char* key);

}  // namespace utils
}  // namespace engine
