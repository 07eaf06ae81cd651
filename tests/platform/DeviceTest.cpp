/*
 * Tests the Linux text-to-bitmap path reached through Device::getTextureDataForText, and
 * TextRenderer and FontLibrary directly. It covers bitmap size, font-name mapping, fallback faces,
 * alignment, premultiplied colour, stroke, wrapping, shrinking, empty results, the texture size
 * limit and the font folder. inkOf finds the box around every pixel with nonzero alpha, and the
 * tests compare those boxes.
 */
#include "engine/platform/Device.h"
#include "engine/platform/linux/FontLibrary.h"
#include "engine/platform/linux/TextRenderer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace engine;

namespace {

// Starts with left and top very large and right and bottom at -1, so the first inked pixel sets
// all four, and any() stays false when nothing was drawn. A single pixel at x = 5 gives left 5,
// right 6 and centerX 5.5.
struct Ink {
    int left = 1 << 30;
    int top = 1 << 30;
    int right = -1;  // exclusive
    int bottom = -1;
    long total = 0;  // summed alpha
    bool any() const { return right >= 0; }
    float centerX() const { return (left + right) / 2.0f; }
    float centerY() const { return (top + bottom) / 2.0f; }
};

Ink inkOf(const Data& data, int width, int height)
{
    Ink ink;
    const unsigned char* px = data.getBytes();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Pixels are RGBA, four bytes each, with alpha in byte 3; the index is computed in
            // size_t.
            const unsigned char a = px[(static_cast<size_t>(y) * width + x) * 4 + 3];
            if (a == 0) {
                continue;
            }
            ink.total += a;
            ink.left = std::min(ink.left, x);
            ink.top = std::min(ink.top, y);
            ink.right = std::max(ink.right, x + 1);
            ink.bottom = std::max(ink.bottom, y + 1);
        }
    }
    return ink;
}

FontDefinition definition(const char* font, int size, float width = 0, float height = 0)
{
    FontDefinition d;
    d.fontName = font;
    d.fontSize = size;
    d.dimensions = Size(width, height);
    return d;
}

struct Rendered {
    Data data;
    int width = -1;
    int height = -1;
    bool premultiplied = false;
};

// The default 0x11 puts the text at the top left, going by the alignment table below.
Rendered render(const char* text, const FontDefinition& d, unsigned alignment = 0x11)
{
    Rendered r;
    r.data =
        Device::getTextureDataForText(text, d, alignment, &r.width, &r.height, &r.premultiplied);
    return r;
}

}  // namespace

TEST(Device, DensityOfTheSimulatedDevices)
{
    EXPECT_EQ(326, Device::dpiForPlatform(4));
    EXPECT_EQ(264, Device::dpiForPlatform(5));
    EXPECT_EQ(Device::getDPI(), Device::getDPI());
}

// "abc" in Liberation Sans at 20 px: advances 1139 + 1139 + 1024 of 2048 units (32.2 px); line
// height ascender + descender + gap = 2355 of 2048 units (23.0 px).
TEST(Device, BitmapIsTheMeasuredTextRoundedUp)
{
    const Rendered r = render("abc", definition("Helvetica", 20));
    ASSERT_FALSE(r.data.isNull());
    EXPECT_EQ(33, r.width);
    EXPECT_EQ(23, r.height);
    EXPECT_TRUE(r.premultiplied);
    // Four bytes per pixel, so the data size must equal width × height × 4.
    EXPECT_EQ(static_cast<int64_t>(r.width) * r.height * 4, r.data.getSize());
}

TEST(Device, FontNamesMapToFaces)
{
    const int regular = render("Moves 42", definition("Helvetica", 30)).width;
    // The bold face makes the same text wider than the regular one.
    EXPECT_GT(render("Moves 42", definition("Helvetica-Bold", 30)).width, regular);
    // Unknown names fall back to the default face; folders and extensions are ignored.
    EXPECT_EQ(regular, render("Moves 42", definition("NoSuchFont", 30)).width);
    EXPECT_EQ(regular, render("Moves 42", definition("fonts/Helvetica.ttf", 30)).width);
    EXPECT_EQ("ThaiBold", FontLibrary::baseName("font/ThaiBold.ttf"));
    EXPECT_EQ("LiberationSans-Bold.ttf", FontLibrary::mappedFileName("Helvetica-Bold"));
}

TEST(Device, ScriptsWithoutGlyphsInTheNamedFaceUseStandIns)
{
    // Holds the library's own mutex while fallbackFor is called directly and the returned face is
    // used.
    std::lock_guard<std::mutex> lock(FontLibrary::getInstance().mutex());
    struct Case {
        char32_t c;
        FontLibrary::CjkVariant variant;
        const char* file;
    };
    // Each character must get a face whose path contains the listed name; the Thai letter is asked
    // for with the Chinese variant and still expects a Thai face.
    const Case cases[] = {{U'ส', FontLibrary::CjkVariant::kChinese, "Loma"},
                          {U'語', FontLibrary::CjkVariant::kJapanese, "NotoSansCJK"},
                          {U'한', FontLibrary::CjkVariant::kKorean, "NotoSansCJK"}};
    for (const Case& c : cases) {
        FontFace* face = FontLibrary::getInstance().fallbackFor(c.c, false, c.variant);
        ASSERT_NE(nullptr, face);
        EXPECT_NE(std::string::npos, face->path().find(c.file)) << face->path();
    }
}

TEST(Device, ThaiAndCjkTextDraws)
{
    for (const char* text : {"สวัสดีครับ", "日本語のテキスト", "中文", "안녕하세요", "Привет"}) {
        SCOPED_TRACE(text);
        const Rendered r = render(text, definition("Helvetica", 24));
        ASSERT_FALSE(r.data.isNull());
        // Only checks that some ink appears, not the shapes drawn.
        EXPECT_TRUE(inkOf(r.data, r.width, r.height).any());
    }
}

TEST(Device, AlignmentCodesPlaceTheText)
{
    struct Case {
        unsigned code;
        float x;  // expected ink centre, in the 200 x 100 bitmap
        float y;
    };
    // The text block is about 33 x 23: left 16, centre 100, right 184; top 11, middle 50,
    // bottom 88 (ink sits a little above the block's centre, over the descender).
    const Case cases[] = {{0x11, 16, 11},  {0x33, 100, 50}, {0x22, 184, 88},
                          {0x13, 100, 11}, {0x31, 16, 50},  {0x12, 184, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        // With fixed 200 × 100 dimensions, the bitmap has the box's size whatever the alignment,
        // and only the ink moves.
        const Rendered r = render("abc", definition("Helvetica", 20, 200, 100), c.code);
        ASSERT_EQ(200, r.width);
        ASSERT_EQ(100, r.height);
        const Ink ink = inkOf(r.data, r.width, r.height);
        EXPECT_NEAR(c.x, ink.centerX(), 3.0f);
        EXPECT_NEAR(c.y, ink.centerY(), 4.0f);
    }
}

TEST(Device, PixelsArePremultiplied)
{
    FontDefinition d = definition("Helvetica-Bold", 40);
    // With fill (255, 128, 0) at alpha 128, the premultiplied red is 255·128/255 = 128 and the
    // green is 128·128/255 ≈ 64. No channel may exceed alpha, even at antialiased edges.
    d.fillColor = Color3B(255, 128, 0);
    d.fillAlpha = 128;
    const Rendered r = render("Hi!", d);
    ASSERT_FALSE(r.data.isNull());
    const unsigned char* px = r.data.getBytes();
    int maxAlpha = 0;
    for (int i = 0; i < r.width * r.height; ++i) {
        const unsigned char* p = px + i * 4;
        ASSERT_LE(p[0], p[3]);
        ASSERT_LE(p[1], p[3]);
        EXPECT_EQ(0, p[2]);
        maxAlpha = std::max<int>(maxAlpha, p[3]);
        if (p[3] == 128) {
            EXPECT_EQ(128, p[0]);
            EXPECT_EQ(64, p[1]);
        }
    }
    // The greatest alpha equals fillAlpha, so the fill alpha scales the glyph alpha and isn't
    // ignored.
    EXPECT_EQ(128, maxAlpha);
}

TEST(Device, StrokeWidensTheInk)
{
    FontDefinition plain = definition("Helvetica", 40, 200, 80);
    FontDefinition stroked = plain;
    stroked.stroke.enabled = true;
    stroked.stroke.size = 6.0f;
    stroked.stroke.color = Color3B::RED;
    const Rendered a = render("Ol", plain, 0x33);
    const Rendered b = render("Ol", stroked, 0x33);
    const Ink inkA = inkOf(a.data, a.width, a.height);
    const Ink inkB = inkOf(b.data, b.width, b.height);
    // A 6 px stroke must widen the ink by at least 4 px across and down.
    EXPECT_GE(inkB.right - inkB.left, inkA.right - inkA.left + 4);
    EXPECT_GE(inkB.bottom - inkB.top, inkA.bottom - inkA.top + 4);
    // The stroke shows its own colour around white fill.
    bool red = false;
    const unsigned char* px = b.data.getBytes();
    for (int i = 0; i < b.width * b.height && !red; ++i) {
        // At alpha 255 the premultiplied colour equals the raw one, so a stroke pixel reads
        // exactly R 255, G 0.
        red = px[i * 4 + 3] == 255 && px[i * 4] == 255 && px[i * 4 + 1] == 0;
    }
    EXPECT_TRUE(red);
}

TEST(Device, WrapsAtTheWidthAndSpacesLines)
{
    const char* text = "The quick brown fox jumps over the lazy dog";
    const Rendered one = render("The", definition("Helvetica", 20));
    const Rendered wrapped = render(text, definition("Helvetica", 20, 120, 0));
    ASSERT_EQ(120, wrapped.width);
    // The number of lines is the wrapped height divided by one line's height; the sentence must
    // take at least three lines at 120 px, with no ink past the width.
    const int lines = wrapped.height / one.height;
    EXPECT_GE(lines, 3);
    const Ink ink = inkOf(wrapped.data, wrapped.width, wrapped.height);
    EXPECT_LE(ink.right, 120);

    FontDefinition spaced = definition("Helvetica", 20);
    const Rendered two = render("one\ntwo", spaced);
    spaced.lineSpacing = 10.0f;
    // Two lines have one gap between them, so lineSpacing 10 adds exactly 10 px.
    EXPECT_EQ(two.height + 10, render("one\ntwo", spaced).height);
    // A final line feed opens no empty line.
    EXPECT_EQ(one.height, render("The\n", definition("Helvetica", 20)).height);
}

TEST(Device, ShrinkLowersTheSizeUntilTheTextFits)
{
    FontDefinition d = definition("Helvetica", 40, 120, 30);
    // Overflow 2 without wrapping: a 40 px line that can't fit 120 × 30 is drawn smaller, centred
    // and inside the box.
    d.overflow = 2;
    d.enableWrap = false;
    const Rendered r = render("A long line of text", d, 0x33);
    ASSERT_EQ(120, r.width);
    ASSERT_EQ(30, r.height);
    const Ink ink = inkOf(r.data, r.width, r.height);
    EXPECT_GT(ink.left, 0);
    EXPECT_LT(ink.right, 120);
    EXPECT_LT(ink.bottom - ink.top, 20);  // far smaller than 40 px capitals

    // With wrapping the width breaks lines, so the size drops less.
    FontDefinition wrapping = definition("Helvetica", 40, 120, 80);
    wrapping.overflow = 2;
    const Rendered w = render("A long line of text", wrapping, 0x33);
    const Ink wrappedInk = inkOf(w.data, w.width, w.height);
    // Wrapping spreads the words over lines, so the shrunken ink stays taller than the single-line
    // case.
    EXPECT_GT(wrappedInk.bottom - wrappedInk.top, ink.bottom - ink.top);
    EXPECT_LT(wrappedInk.right, 120);
}

TEST(Device, NothingToDrawGivesEmptyDataAndKeepsOutputs)
{
    // A 1 × 1 box leaves no size at which the text fits; a zero font size has a stroke turned on
    // as well.
    FontDefinition shrinkToNothing = definition("Helvetica", 20, 1, 1);
    shrinkToNothing.overflow = 2;
    FontDefinition zeroSize = definition("Helvetica", 0);
    zeroSize.stroke.enabled = true;
    zeroSize.stroke.size = 2.0f;
    struct Case {
        const char* text;
        FontDefinition d;
    };
    const Case cases[] = {{nullptr, definition("Helvetica", 20)},
                          {"", definition("Helvetica", 20)},
                          {"\xC3\x28", definition("Helvetica", 20)},  // broken UTF-8
                          {"abc", zeroSize},
                          {"abc", shrinkToNothing}};
    for (const Case& c : cases) {
        const Rendered r = render(c.text, c.d);
        EXPECT_TRUE(r.data.isNull());
        // The outputs keep the -1 and false that render set, so a failed draw leaves them
        // untouched.
        EXPECT_EQ(-1, r.width);
        EXPECT_EQ(-1, r.height);
        EXPECT_FALSE(r.premultiplied);
    }
}

TEST(Device, BitmapNeverExceedsTheTextureLimit)
{
    TextStyle style;
    style.fontName = "Helvetica";
    style.fontSize = 20.0f;
    style.width = 5000;
    style.height = 3000;
    // maxSize caps both sides at 256 even though 5000 × 3000 was asked for, and the pixel data
    // matches the capped size.
    style.maxSize = 256;
    TextBitmap bitmap;
    ASSERT_TRUE(TextRenderer::render("abc", style, &bitmap));
    EXPECT_EQ(256u, bitmap.width);
    EXPECT_EQ(256u, bitmap.height);
    EXPECT_EQ(256 * 256 * 4, bitmap.pixels.getSize());
}

TEST(Device, TheFontFolderComesBeforeTheSystemFonts)
{
    // mkdtemp replaces the X's to make a unique folder. A different face is copied in under the
    // regular face's file name, so a changed width shows that the folder is searched first.
    char folder[] = "/tmp/parvolux-fonts-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    const std::string stand = std::string(folder) + "/LiberationSans-Regular.ttf";
    {
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        std::ofstream out(stand, std::ios::binary);
        out << in.rdbuf();
    }
    const int system = render("Moves 42", definition("Helvetica", 30)).width;
    TextRenderer::setFontDirectory(folder);
    const int bundled = render("Moves 42", definition("Helvetica", 30)).width;
    // An empty directory turns the folder off again, and the last check shows the width returning
    // to the system font's.
    TextRenderer::setFontDirectory("");
    std::remove(stand.c_str());
    rmdir(folder);
    EXPECT_NE(system, bundled);  // DejaVu Sans is wider than Liberation Sans
    EXPECT_EQ(system, render("Moves 42", definition("Helvetica", 30)).width);
}
