// Han characters are drawn with the glyph forms of the language the game is in: the Japanese,
// Korean, Simplified and Traditional Chinese faces of Noto Sans CJK draw many of them
// differently (今, 直, 次), and a reader sees the wrong ones as foreign.
#include "engine/platform/Device.h"
#include "engine/platform/FontDefinition.h"
#include "engine/platform/linux/TextRenderer.h"
#include "game/data/LocalizeManager.h"
#include "tests/texts/GameLocalisation.h"
#include "tests/texts/ShippedTexts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace textstest;

namespace {

constexpr int kPixels = 64;
const char* const kCollection = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
// The faces of Debian's collection, in its order.
const char* const kRegions[] = {"JP", "KR", "SC", "TC"};
constexpr int kRegionCount = 4;
// Glyphs farther apart than this are different forms, not the same one moved.
constexpr double kApart = 0.1;

// A glyph's coverage, cut to the rows and columns that hold ink.
struct Ink {
    int width = 0;
    int height = 0;
    std::vector<int> alpha;
    int at(int x, int y) const
    {
        return x < width && y < height ? alpha[static_cast<size_t>(y * width + x)] : 0;
    }
};

// Coverage of a width x height image whose pixel (x, y) is read by value(x, y).
template <class Value>
Ink cropped(int width, int height, Value value)
{
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (value(x, y) > 32) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    Ink ink;
    if (right < left) {
        return ink;
    }
    ink.width = right - left + 1;
    ink.height = bottom - top + 1;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            ink.alpha.push_back(value(x, y));
        }
    }
    return ink;
}

// How far apart two glyph images are: the coverage that differs, as a share of their ink.
double distance(const Ink& a, const Ink& b)
{
    const int width = std::max(a.width, b.width);
    const int height = std::max(a.height, b.height);
    long long differing = 0;
    long long ink = 1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            differing += std::abs(a.at(x, y) - b.at(x, y));
            ink += std::max(a.at(x, y), b.at(x, y));
        }
    }
    return static_cast<double>(differing) / static_cast<double>(ink);
}

// Debian's collection opened with FreeType itself: each regional face draws a character as
// the game's renderer does (unhinted), moved by a fraction of a pixel, since the renderer
// places glyphs at fractional positions.
class Collection {
public:
    Collection()
    {
        if (FT_Init_FreeType(&library_) != 0) {
            library_ = nullptr;
            return;
        }
        for (int r = 0; r < kRegionCount; ++r) {
            if (FT_New_Face(library_, kCollection, r, &faces_[r]) != 0 ||
                FT_Set_Pixel_Sizes(faces_[r], 0, kPixels) != 0) {
                faces_[r] = nullptr;
            }
        }
    }
    ~Collection()
    {
        for (FT_Face face : faces_) {
            if (face != nullptr) {
                FT_Done_Face(face);
            }
        }
        if (library_ != nullptr) {
            FT_Done_FreeType(library_);
        }
    }
    Collection(const Collection&) = delete;
    Collection& operator=(const Collection&) = delete;

    bool open() const
    {
        for (FT_Face face : faces_) {
            if (face == nullptr) {
                return false;
            }
        }
        return library_ != nullptr;
    }

    // dx, dy in 1/64 pixel.
    Ink draw(int region, char32_t c, int dx, int dy) const
    {
        FT_Face face = faces_[region];
        if (face == nullptr || FT_Load_Char(face, c, FT_LOAD_NO_HINTING) != 0 ||
            face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
            return Ink();
        }
        FT_Outline_Translate(&face->glyph->outline, dx, dy);
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
            return Ink();
        }
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        return cropped(static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows),
                       [&](int x, int y) { return bitmap.buffer[y * bitmap.pitch + x]; });
    }

    // The distance of an image to the region's glyph at the fraction of a pixel that fits it
    // best.
    double nearest(const Ink& image, int region, char32_t c) const
    {
        double best = 1e9;
        for (int dy = 0; dy < 64; dy += 16) {
            for (int dx = 0; dx < 64; dx += 16) {
                best = std::min(best, distance(image, draw(region, c, dx, dy)));
            }
        }
        return best;
    }

private:
    FT_Library library_ = nullptr;
    FT_Face faces_[kRegionCount] = {};
};

// The character as a bold label draws it: through the device's text renderer.
Ink fromLabel(const std::string& text)
{
    engine::FontDefinition definition;
    definition.fontName = "Helvetica-Bold";
    definition.fontSize = kPixels;
    int width = 0;
    int height = 0;
    bool premultiplied = false;
    const engine::Data data = engine::Device::getTextureDataForText(
        text.c_str(), definition, 0x11, &width, &height, &premultiplied);
    if (data.isNull()) {
        return Ink();
    }
    const unsigned char* pixels = data.getBytes();
    return cropped(width, height, [&](int x, int y) { return pixels[(y * width + x) * 4 + 3]; });
}

// The game's languages over the built bundle and its fonts.
class CjkForms : public GameLocalisation {
protected:
    void SetUp() override
    {
        GameLocalisation::SetUp();
        engine::TextRenderer::setFontDirectory(bundleDir() + "/font");
    }

    void TearDown() override
    {
        engine::TextRenderer::setFontDirectory("");
        engine::TextRenderer::setTextLanguage("");
        GameLocalisation::TearDown();
    }
};

}  // namespace

// With the game in each CJK language, every Han character of that language's table whose
// regional faces differ is drawn from the language's own face: it is nearer to that face's
// glyph, as FreeType draws it from Debian's collection, than to any other region's.
TEST_F(CjkForms, HanCharactersTakeTheFormsOfTheGamesLanguage)
{
    struct Case {
        const char* suffix;
        int region;   // index into kRegions and the collection's faces
        int atLeast;  // characters of its table, at least, that tell its face apart
    };
    // Korean is written in hangul: only the characters named above are Han, and of them
    // only 次 has a Korean form of its own.
    const Case cases[] = {{"zh-Hans", 2, 30}, {"zh-Hant", 3, 80}, {"ja", 0, 10}, {"ko", 1, 1}};
    const Collection collection;
    ASSERT_TRUE(collection.open()) << kCollection;
    LocalizeManager* texts = LocalizeManager::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suffix);
        const ShippedLanguage* shipped = shippedLanguage(c.suffix);
        ASSERT_NE(shipped, nullptr);
        texts->setLanguage(shipped->id);
        ASSERT_EQ(texts->getCurrentLanguageId(), shipped->id);
        // The characters named by the readers first, then the table's own Han characters.
        std::u32string characters = U"今直次";
        for (const auto& [key, text] : shipped->texts) {
            for (char32_t ch : codePoints(text)) {
                if (ch >= 0x4E00 && ch <= 0x9FFF &&
                    characters.find(ch) == std::u32string::npos) {
                    characters += ch;
                }
            }
        }
        int differing = 0;
        std::string wrong;
        for (char32_t ch : characters) {
            // Only characters whose own form is told apart from every other region's, at
            // whatever fraction of a pixel.
            bool distinct = collection.draw(c.region, ch, 0, 0).width > 0;
            for (int r = 0; r < kRegionCount && distinct; ++r) {
                distinct = r == c.region ||
                           collection.nearest(collection.draw(r, ch, 0, 0), c.region, ch) > kApart;
            }
            if (!distinct) {
                continue;
            }
            ++differing;
            const Ink drawn = fromLabel(utf8(ch));
            const double own = collection.nearest(drawn, c.region, ch);
            for (int r = 0; r < kRegionCount; ++r) {
                if (r != c.region && collection.nearest(drawn, r, ch) <= own) {
                    wrong += utf8(ch) + " (" + kRegions[r] + ") ";
                    break;
                }
            }
        }
        EXPECT_GE(differing, c.atLeast) << "too few characters tell the faces apart";
        EXPECT_EQ(wrong, "") << "drawn in another region's forms";
    }
}
