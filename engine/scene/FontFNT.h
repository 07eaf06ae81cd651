#pragma once

#include "engine/foundation/Vec2.h"
#include "engine/scene/Font.h"

#include <string>

namespace engine {

class BMFontConfiguration;

// A bitmap font: glyph rectangles of one page image, described by a .fnt file.
class FontFNT : public Font {
public:
    // imageOffset in pixels; null when the description or its page image cannot be had.
    static FontFNT* create(const std::string& fntFile, const Vec2& imageOffset = Vec2());
    // Drops every parsed description (the director's reset).
    static void purgeCachedData();

    FontAtlas* createFontAtlas() override;
    std::unique_ptr<int[]> getHorizontalKerningForTextUTF32(const std::u32string& text,
                                                            int& outCount) const override;

    // The size the description declares, in pixels.
    int getDeclaredFontSize() const;
    const BMFontConfiguration* getConfiguration() const { return configuration_; }

private:
    FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset);
    ~FontFNT() override;

    BMFontConfiguration* configuration_;  // retained
    Vec2 imageOffset_;                    // points
    float fontSize_;                      // pixels, the description's own
};

}  // namespace engine
