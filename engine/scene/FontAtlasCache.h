#pragma once

#include "engine/foundation/Vec2.h"
#include "engine/scene/TTFConfig.h"

#include <string>

namespace engine {

class FontAtlas;
class Texture2D;

// Shares font atlases between labels, keyed by font file and the settings that change the
// glyph images. The cache holds each atlas' first reference.
class FontAtlasCache {
public:
    static FontAtlas* getFontAtlasTTF(const TTFConfig& config);
    // imageOffset in pixels.
    static FontAtlas* getFontAtlasFNT(const std::string& fntFile, const Vec2& imageOffset = Vec2());
    static FontAtlas* getFontAtlasCharMap(const std::string& plistFile);
    static FontAtlas* getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight,
                                          int startCharMap);
    static FontAtlas* getFontAtlasCharMap(const std::string& charMapFile, int itemWidth,
                                          int itemHeight, int startCharMap);
    // Gives back a reference to an atlas the cache handed out, also one a purge has since
    // dropped while labels held it (the last reference given back frees it); false for an
    // atlas the cache never had.
    static bool releaseFontAtlas(FontAtlas* atlas);
    // Drops every cached atlas; atlases that labels still hold are reset and announced first,
    // and stay theirs until they give them back.
    static void purgeCachedData();

    // The cache key of a TrueType request (full path resolved by the caller).
    static std::string makeTTFKey(const TTFConfig& config, const std::string& fullPath);
};

}  // namespace engine
