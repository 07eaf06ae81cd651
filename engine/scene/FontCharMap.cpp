/*
 * Builds a bitmap font from an image cut into a grid of equal cells, reached from a property list,
 * an image file or a loaded texture; the overloads funnel into the texture one, which checks the
 * cell size and count. createFontAtlas then gives every cell one letter definition on texture 0,
 * with codes counted row by row from the first character.
 */
#include "engine/scene/FontCharMap.h"

#include "engine/foundation/Log.h"
#include "engine/foundation/Value.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/FontAtlas.h"
#include "engine/scene/TextServices.h"

#include <new>

namespace engine {

namespace {

// A missing key gives 0, which the texture overload then refuses as a cell size.
int intFrom(const ValueMap& dict, const char* key)
{
    auto found = dict.find(key);
    return found == dict.end() ? 0 : found->second.asInt();
}

}  // namespace

FontCharMap* FontCharMap::create(const std::string& plistFile)
{
    const std::string fullPath = TextServices::fullPathForFilename(plistFile);
    const size_t slash = fullPath.find_last_of('/');
    // The texture name in the list is taken relative to the list's own folder, so
    // "fonts/digits.plist" naming "digits.png" loads "fonts/digits.png".
    const std::string folder = slash == std::string::npos ? "" : fullPath.substr(0, slash + 1);
    ValueMap dict = TextServices::getValueMapFromFile(fullPath);
    auto name = dict.find("textureFilename");
    const std::string textureFile =
        folder + (name == dict.end() ? std::string() : name->second.asString());
    return create(textureFile, intFrom(dict, "itemWidth"), intFrom(dict, "itemHeight"),
                  intFrom(dict, "firstChar"));
}

FontCharMap* FontCharMap::create(const std::string& charMapFile, int itemWidth, int itemHeight,
                                 int firstChar)
{
    Texture2D* texture = TextServices::addImage(charMapFile);
    if (texture == nullptr) {
        log("FontCharMap::create: cannot load %s", charMapFile.c_str());
        return nullptr;
    }
    return create(texture, itemWidth, itemHeight, firstChar);
}

FontCharMap* FontCharMap::create(Texture2D* texture, int itemWidth, int itemHeight, int firstChar)
{
    if (texture == nullptr) return nullptr;
    // A cell without area would divide the image into no rows or columns at all.
    if (itemWidth <= 0 || itemHeight <= 0) {
        log("FontCharMap::create: refusing cells of %d x %d pixels", itemWidth, itemHeight);
        return nullptr;
    }
    const Size& pixels = texture->getContentSizeInPixels();
    // Partial cells are dropped by truncation: a 260 x 256 image of 16 x 16 cells gives 16 x 16 =
    // 256 cells. The product is 64-bit so large grids cannot wrap before the limit check.
    const int64_t cells = int64_t(pixels.width / static_cast<float>(itemWidth)) *
                          int64_t(pixels.height / static_cast<float>(itemHeight));
    if (cells > kMaxCells) {
        log("FontCharMap::create: refusing %lld cells of %d x %d pixels, over the %lld a map "
            "may have", static_cast<long long>(cells), itemWidth, itemHeight,
            static_cast<long long>(kMaxCells));
        return nullptr;
    }
    auto* font = new (std::nothrow) FontCharMap(texture, itemWidth, itemHeight, firstChar);
    if (font == nullptr) return nullptr;
    // The caller gets an autoreleased object and must retain it to keep it.
    font->autorelease();
    return font;
}

FontCharMap::FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int firstChar)
    : texture_(texture), firstChar_(firstChar), itemWidth_(itemWidth), itemHeight_(itemHeight)
{
}

std::unique_ptr<int[]> FontCharMap::getHorizontalKerningForTextUTF32(const std::u32string& text,
                                                                     int& outCount) const
{
    // Cells carry no kerning: the count is the text length and no array is returned.
    outCount = static_cast<int>(text.size());
    return nullptr;
}

FontAtlas* FontCharMap::createFontAtlas()
{
    auto* atlas = new (std::nothrow) FontAtlas(*this);
    if (atlas == nullptr) return nullptr;

    const Size& pixels = texture_->getContentSizeInPixels();
    // The same truncating division as in create, so the definitions made here never exceed the
    // count checked there.
    const int rows = static_cast<int>(pixels.height / static_cast<float>(itemHeight_));
    const int columns = static_cast<int>(pixels.width / static_cast<float>(itemWidth_));
    const float scale = TextServices::getContentScaleFactor();
    atlas->setLineHeight(static_cast<float>(itemHeight_));

    FontLetterDefinition definition;
    // Size and texture coordinates are divided by the content scale, so they are in points, while
    // the advance below stays in pixels.
    definition.width = static_cast<float>(itemWidth_) / scale;
    definition.height = static_cast<float>(itemHeight_) / scale;
    definition.textureID = 0;
    definition.validDefinition = true;
    // One definition is reused for all cells; only U and V change per cell before each copy is
    // added.
    definition.xAdvance = itemWidth_;
    // Unsigned: a first code near the top of int runs on without overflowing.
    uint32_t code = static_cast<uint32_t>(firstChar_);
    for (int row = 0; row < rows; ++row) {
        // Codes go row-major: with firstChar 32 and 16 columns, row 1 column 0 gets code 48.
        for (int column = 0; column < columns; ++column) {
            definition.U = static_cast<float>(itemWidth_ * column) / scale;
            definition.V = static_cast<float>(itemHeight_ * row) / scale;
            atlas->addLetterDefinition(static_cast<char32_t>(code), definition);
            code += 1;
        }
    }
    // Every definition refers to texture 0, so the grid image is registered under that id.
    atlas->addTexture(texture_, 0);
    return atlas;
}

}  // namespace engine
