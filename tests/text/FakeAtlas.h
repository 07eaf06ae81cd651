#pragma once

#include <string>

#include "engine/scene/Font.h"
#include "engine/scene/FontAtlas.h"

namespace texttest {

// Fixed metrics in pixels at content scale 1: every glyph is 10 wide and 20 high, advances 10
// and sits on the pen; the line height is 20.
constexpr float kGlyphWidth = 10;
constexpr float kGlyphHeight = 20;
constexpr float kLineHeight = 20;

class FakeFont : public engine::Font {
public:
    engine::FontAtlas* createFontAtlas() override { return nullptr; }
    std::unique_ptr<int[]> getHorizontalKerningForTextUTF32(const std::u32string& text,
                                                            int& outCount) const override
    {
        outCount = static_cast<int>(text.size());
        return nullptr;
    }
};

// An atlas of a-z, A-Z, the space and four ideographs with the fixed metrics, owned by the
// holder.
class FakeAtlas {
public:
    FakeAtlas() : font_(new FakeFont()), atlas_(new engine::FontAtlas(*font_))
    {
        font_->release();  // the atlas holds it
        atlas_->setLineHeight(kLineHeight);
        std::u32string letters = U"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ 一二三四";
        int cell = 0;
        for (char32_t c : letters) {
            engine::FontLetterDefinition def;
            def.U = static_cast<float>((cell % 40) * 12);
            def.V = static_cast<float>((cell / 40) * 22);
            def.width = c == U' ' ? 0 : kGlyphWidth;
            def.height = c == U' ' ? 0 : kGlyphHeight;
            def.validDefinition = true;
            def.xAdvance = static_cast<int>(kGlyphWidth);
            atlas_->addLetterDefinition(c, def);
            cell += 1;
        }
    }
    ~FakeAtlas() { atlas_->release(); }
    FakeAtlas(const FakeAtlas&) = delete;
    FakeAtlas& operator=(const FakeAtlas&) = delete;

    engine::FontAtlas* get() const { return atlas_; }

private:
    FakeFont* font_;            // weak after construction: the atlas holds it
    engine::FontAtlas* atlas_;  // owned
};

}  // namespace texttest
