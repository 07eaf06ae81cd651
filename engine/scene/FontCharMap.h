#pragma once

#include "engine/scene/Font.h"

#include <cstdint>
#include <string>

namespace engine {

class Texture2D;

// A font cut from an image as a grid of equal cells holding consecutive character codes.
class FontCharMap : public Font {
public:
    // A property list with "textureFilename", "itemWidth", "itemHeight" and "firstChar".
    static FontCharMap* create(const std::string& plistFile);
    static FontCharMap* create(const std::string& charMapFile, int itemWidth, int itemHeight,
                               int firstChar);
    // Cells in pixels; a cell with no width or height is refused, and so is a cut into more
    // than kMaxCells cells (each is a glyph definition kept while the font lives), with one log
    // line. Codes run on from firstChar as unsigned 32-bit values.
    static FontCharMap* create(Texture2D* texture, int itemWidth, int itemHeight, int firstChar);

    static constexpr int64_t kMaxCells = 65536;

    FontAtlas* createFontAtlas() override;
    std::unique_ptr<int[]> getHorizontalKerningForTextUTF32(const std::u32string& text,
                                                            int& outCount) const override;

private:
    FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int firstChar);

    Texture2D* texture_;  // weak: the texture cache holds it
    int firstChar_;
    int itemWidth_;  // pixels
    int itemHeight_;
};

}  // namespace engine
