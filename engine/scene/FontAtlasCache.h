#pragma once

#include "engine/scene/TTFConfig.h"

#include <string>

namespace engine {

class FontAtlas;

// Shares font atlases between labels, keyed by font file and the settings that change the
// glyph images. The cache holds each atlas' first reference.
class FontAtlasCache {
public:
    static FontAtlas* getFontAtlasTTF(const TTFConfig& config);
    static bool releaseFontAtlas(FontAtlas* atlas);
    // Drops every cached atlas; atlases that labels still hold are reset and announced first.
    static void purgeCachedData();

    // The cache key of a TrueType request (full path resolved by the caller).
    static std::string makeTTFKey(const TTFConfig& config, const std::string& fullPath);
};

}  // namespace engine
