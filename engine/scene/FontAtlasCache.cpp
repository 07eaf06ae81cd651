#include "engine/scene/FontAtlasCache.h"

#include "engine/foundation/Lasting.h"
#include "engine/foundation/StringUtils.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/FontAtlas.h"
#include "engine/scene/FontCharMap.h"
#include "engine/scene/FontFNT.h"
#include "engine/scene/FontFreeType.h"
#include "engine/scene/TextServices.h"

#include <map>
#include <set>
#include <utility>

namespace engine {

namespace {

std::map<std::string, FontAtlas*>& atlasMap()
{
    static Lasting<std::map<std::string, FontAtlas*>> atlases;
    return *atlases;
}

// Atlases a purge took out of the cache while labels still held them. No request finds them
// again, but their holders give their references back here as they would to the cache, and the
// last one given back frees the atlas: a bitmap-font or char-map label hears nothing of the purge
// and keeps its atlas, and so does a TrueType label that no longer hears the purge's events (the
// director's end removes every listener before it purges).
std::set<FontAtlas*>& retiredAtlases()
{
    static Lasting<std::set<FontAtlas*>> retired;
    return *retired;
}

// Gives back one reference to a retired atlas; the last one forgets it before freeing it.
bool releaseRetired(FontAtlas* atlas)
{
    auto entry = retiredAtlases().find(atlas);
    if (entry == retiredAtlases().end()) return false;
    if (atlas->getReferenceCount() == 1) retiredAtlases().erase(entry);
    atlas->release();
    return true;
}

// The cached atlas under key, or the atlas of the font that make() returns, stored under key.
template <typename MakeFont>
FontAtlas* findOrMake(const std::string& key, MakeFont make)
{
    auto found = atlasMap().find(key);
    if (found != atlasMap().end()) return found->second;
    Font* font = make();
    if (font == nullptr) return nullptr;
    FontAtlas* atlas = font->createFontAtlas();
    if (atlas == nullptr) return nullptr;
    atlasMap()[key] = atlas;
    return atlas;
}

bool useDistanceField(const TTFConfig& config)
{
    return config.distanceFieldEnabled && config.outlineSize < 1;
}

}  // namespace

std::string FontAtlasCache::makeTTFKey(const TTFConfig& config, const std::string& fullPath)
{
    // Built at full length: a long path must never make two fonts share one key.
    return StringUtils::format(useDistanceField(config) ? "df %.2f %d %s" : "%.2f %d %s",
                               config.fontSize, config.outlineSize, fullPath.c_str());
}

FontAtlas* FontAtlasCache::getFontAtlasTTF(const TTFConfig& config)
{
    const std::string fullPath = TextServices::fullPathForFilename(config.fontFilePath);
    return findOrMake(makeTTFKey(config, fullPath), [&]() -> Font* {
        return FontFreeType::create(fullPath, config.fontSize, config.glyphs, config.customGlyphs,
                                    useDistanceField(config),
                                    static_cast<float>(config.outlineSize));
    });
}

FontAtlas* FontAtlasCache::getFontAtlasFNT(const std::string& fntFile, const Vec2& imageOffset)
{
    const std::string fullPath = TextServices::fullPathForFilename(fntFile);
    const std::string key =
        StringUtils::format("%.2f %.2f %s", imageOffset.x, imageOffset.y, fullPath.c_str());
    return findOrMake(key, [&]() -> Font* { return FontFNT::create(fullPath, imageOffset); });
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& plistFile)
{
    return findOrMake(plistFile, [&]() -> Font* { return FontCharMap::create(plistFile); });
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight,
                                               int startCharMap)
{
    if (texture == nullptr) return nullptr;
    const std::string key = StringUtils::format("name:%u_%d_%d_%d", texture->getName(), itemWidth,
                                                itemHeight, startCharMap);
    return findOrMake(key, [&]() -> Font* {
        return FontCharMap::create(texture, itemWidth, itemHeight, startCharMap);
    });
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& charMapFile, int itemWidth,
                                               int itemHeight, int startCharMap)
{
    const std::string key = StringUtils::format("%d %d %d %s", itemWidth, itemHeight, startCharMap,
                                                charMapFile.c_str());
    return findOrMake(key, [&]() -> Font* {
        return FontCharMap::create(charMapFile, itemWidth, itemHeight, startCharMap);
    });
}

bool FontAtlasCache::releaseFontAtlas(FontAtlas* atlas)
{
    if (atlas == nullptr) return false;
    for (auto it = atlasMap().begin(); it != atlasMap().end(); ++it) {
        if (it->second != atlas) continue;
        if (atlas->getReferenceCount() == 1) atlasMap().erase(it);
        atlas->release();
        return true;
    }
    return releaseRetired(atlas);
}

void FontAtlasCache::purgeCachedData()
{
    // The cache starts empty before any event runs, so atlases that labels rebuild on the
    // reset event are cached afresh and kept, not dropped with the old ones.
    std::map<std::string, FontAtlas*> old;
    old.swap(atlasMap());
    for (auto& entry : old) {
        FontAtlas* atlas = entry.second;
        if (atlas->getReferenceCount() == 1) {
            atlas->release();
            continue;
        }
        // Retired before its events run, and the cache's reference is the purge's until they
        // are over: labels giving theirs back meanwhile never bring the count to zero.
        retiredAtlases().insert(atlas);
        atlas->purgeTexturesAtlas();
        releaseRetired(atlas);
    }
}

}  // namespace engine
