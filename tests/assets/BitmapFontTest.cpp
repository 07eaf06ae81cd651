/*
 * Checks the sample bitmap font at both scales. The .fnt text is read into a Fnt, then its size,
 * line height, page name and every printable ASCII glyph are checked against the page image.
 * readFnt keeps only lines it recognises by their leading words, and valueAfter pulls the number
 * after a key.
 */
#include "AssetTestSupport.h"

#include "tools/assetcommon/PngImage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

using namespace assettest;

namespace {

struct FntGlyph {
    Rect rect;
    int xadvance = 0;
};

struct Fnt {
    int size = 0;
    int lineHeight = 0;
    std::string page;
    std::map<unsigned, FntGlyph> glyphs;
    bool endsWithLineFeed = false;
};

int valueAfter(const std::string& line, const std::string& key)
{
    // The key is searched with a leading space and a trailing '=', so "x" does not match
    // "xadvance". An absent key gives -1; in "char id=65 x=10", the key "x" gives 10.
    const std::size_t at = line.find(" " + key + "=");
    return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + key.size() + 2);
}

Fnt readFnt(const std::string& path)
{
    Fnt fnt;
    const std::string text = readText(path);
    // Whether the text ends in a newline is recorded here, before line splitting loses it.
    fnt.endsWithLineFeed = !text.empty() && text.back() == '\n';
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("info face", 0) == 0) {
            fnt.size = valueAfter(line, "size");
        } else if (line.rfind("common lineHeight", 0) == 0) {
            fnt.lineHeight = valueAfter(line, "lineHeight");
        } else if (line.rfind("page id", 0) == 0) {
            const std::size_t open = line.find('"');
            // The page name is the text between the first pair of double quotes.
            fnt.page = line.substr(open + 1, line.find('"', open + 1) - open - 1);
        } else if (line.rfind("char id", 0) == 0) {
            FntGlyph glyph{{valueAfter(line, "x"), valueAfter(line, "y"), valueAfter(line, "width"),
                            valueAfter(line, "height")},
                           valueAfter(line, "xadvance")};
            // Glyphs are keyed by id, and a repeated id keeps the later line.
            fnt.glyphs[static_cast<unsigned>(valueAfter(line, "id"))] = glyph;
        }
    }
    return fnt;
}

}  // namespace

TEST(BitmapFont, SampleFontDescribesEveryPrintableCharacterAtBothScales)
{
    struct Scale {
        const char* folder;
        int factor;
    };
    const Scale scales[] = {{"images/hd", 2}, {"images/ipad", 4}};
    const int kPoints = 20;
    for (const Scale& scale : scales) {
        SCOPED_TRACE(scale.folder);
        const std::string folder = std::string(PARVOLUX_TEST_SAMPLE_BUNDLE_DIR) + "/" + scale.folder;
        const Fnt fnt = readFnt(folder + "/sample-font.fnt");
        EXPECT_TRUE(fnt.endsWithLineFeed);  // the reader drops an unterminated last line
        // The size is points times scale: 20 × 2 = 40 in hd and 20 × 4 = 80 in ipad.
        EXPECT_EQ(fnt.size, kPoints * scale.factor);
        EXPECT_GE(fnt.lineHeight, fnt.size);
        ASSERT_EQ(fnt.page, "sample-font.png");
        tools::Image page;
        ASSERT_TRUE(tools::readPng(folder + "/" + fnt.page, &page));
        for (unsigned c = 0x20; c <= 0x7e; ++c) {
            SCOPED_TRACE(c);
            ASSERT_EQ(fnt.glyphs.count(c), 1u);
            const FntGlyph& g = fnt.glyphs.at(c);
            EXPECT_GT(g.xadvance, 0);
            EXPECT_LE(g.rect.x + g.rect.width, page.width);
            EXPECT_LE(g.rect.y + g.rect.height, page.height);
            // The space may have an empty rectangle; every other character needs a visible one.
            if (c != 0x20) {
                EXPECT_GT(g.rect.width, 0);
            }
            // Each pair is checked once, since d starts just after c.
            for (unsigned d = c + 1; d <= 0x7e; ++d) {
                const Rect& a = g.rect;
                const Rect& b = fnt.glyphs.at(d).rect;
                // A zero-width rectangle never collides. Otherwise two glyphs are apart when one
                // lies wholly left of, right of, above or below the other, and touching edges
                // count as apart.
                const bool apart = a.width == 0 || b.width == 0 || a.x + a.width <= b.x ||
                                   b.x + b.width <= a.x || a.y + a.height <= b.y ||
                                   b.y + b.height <= a.y;
                EXPECT_TRUE(apart) << d;
            }
        }
    }
}
