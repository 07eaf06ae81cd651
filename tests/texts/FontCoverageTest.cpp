// Every character the game can show has a glyph in the fonts the bundle ships.
#include "engine/platform/linux/FontLibrary.h"
#include "engine/platform/linux/TextRenderer.h"
#include "tests/texts/ShippedTexts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

using namespace textstest;
using engine::FontFace;
using engine::FontLibrary;

namespace {

std::string fontDir()
{
    return bundleDir() + "/font";
}

bool inBundle(const FontFace* face)
{
    return face != nullptr && face->path().rfind(fontDir() + "/", 0) == 0;
}

std::string hex(char32_t c)
{
    std::ostringstream out;
    out << "U+" << std::hex << std::uppercase << static_cast<unsigned>(c);
    return out.str();
}

// Characters that are laid out without a glyph of their own.
bool drawsNothing(char32_t c)
{
    return c < 0x20 || c == ' ' || c == 0x3000 || (c >= 0x2000 && c <= 0x200B);
}

FontLibrary::CjkVariant variantOf(const std::u32string& text)
{
    for (char32_t c : text) {
        if ((c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF)) {
            return FontLibrary::CjkVariant::kJapanese;
        }
        if ((c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF) ||
            (c >= 0x3130 && c <= 0x318F)) {
            return FontLibrary::CjkVariant::kKorean;
        }
    }
    return FontLibrary::CjkVariant::kChinese;
}

// The system font stand-ins of the bundle, as the device text renderer uses them.
class BundleFonts : public ::testing::Test {
protected:
    void SetUp() override { engine::TextRenderer::setFontDirectory(fontDir()); }
    void TearDown() override { engine::TextRenderer::setFontDirectory(""); }

    // The characters of the text that neither the named face nor a stand-in of the bundle has.
    static std::string missing(const std::string& text, const char* fontName)
    {
        FontLibrary& library = FontLibrary::getInstance();
        std::lock_guard<std::mutex> lock(library.mutex());
        FontFace* primary = library.faceForName(fontName);
        if (!inBundle(primary)) {
            return std::string("no bundle face for ") + fontName;
        }
        const bool bold = std::strstr(fontName, "Bold") != nullptr;
        const std::u32string characters = codePoints(text);
        const FontLibrary::CjkVariant variant = variantOf(characters);
        std::string result;
        for (char32_t c : characters) {
            if (drawsNothing(c) || primary->hasGlyph(c)) {
                continue;
            }
            if (!inBundle(library.fallbackFor(c, bold, variant))) {
                result += hex(c) + " ";
            }
        }
        return result;
    }

    static engine::TextBitmap draw(const std::string& text)
    {
        engine::TextStyle style;
        style.fontName = "Helvetica-Bold";
        style.fontSize = 36.0f;  // the language menu's 18 pt on a 2x screen
        engine::TextBitmap bitmap;
        engine::TextRenderer::render(text.c_str(), style, &bitmap);
        return bitmap;
    }
};

bool hasInk(const engine::TextBitmap& bitmap)
{
    const unsigned char* pixels = bitmap.pixels.getBytes();
    for (int64_t i = 3; i < bitmap.pixels.getSize(); i += 4) {
        if (pixels[i] > 128) {
            return true;
        }
    }
    return false;
}

bool samePixels(const engine::TextBitmap& a, const engine::TextBitmap& b)
{
    return a.width == b.width && a.height == b.height &&
           a.pixels.getSize() == b.pixels.getSize() &&
           std::memcmp(a.pixels.getBytes(), b.pixels.getBytes(),
                       static_cast<size_t>(a.pixels.getSize())) == 0;
}

}  // namespace

// The language menu writes each language's own name in "Helvetica-Bold" with a plain label,
// whatever the current language: every name must draw from the bundle's fonts.
TEST_F(BundleFonts, EveryLanguageNameDrawsWithoutAMissingGlyph)
{
    ASSERT_FALSE(shippedLanguages().empty());
    const engine::TextBitmap missingGlyph = draw("\u0378");  // unassigned: the empty box
    for (const ShippedLanguage& language : shippedLanguages()) {
        SCOPED_TRACE(language.name);
        EXPECT_EQ(missing(language.name, "Helvetica-Bold"), "");
        const engine::TextBitmap whole = draw(language.name);
        EXPECT_TRUE(hasInk(whole));
        EXPECT_GT(whole.width, whole.height) << "a name is wider than it is tall";
        for (char32_t c : codePoints(language.name)) {
            if (drawsNothing(c)) {
                continue;
            }
            const engine::TextBitmap glyph = draw(utf8(c));
            EXPECT_TRUE(hasInk(glyph)) << hex(c);
            EXPECT_FALSE(samePixels(glyph, missingGlyph)) << hex(c) << " draws the empty box";
        }
    }
}

// Labels draw in "Helvetica" or "Helvetica-Bold" with the bundle's stand-ins for other scripts.
TEST_F(BundleFonts, EveryTextDrawsWithTheBundleFonts)
{
    for (const ShippedLanguage& language : shippedLanguages()) {
        if (language.suffix == "th") {
            continue;  // labels switch to the Thai font, checked below
        }
        SCOPED_TRACE(language.fileName);
        for (const auto& [key, text] : language.texts) {
            EXPECT_EQ(missing(text, "Helvetica-Bold"), "") << key;
            EXPECT_EQ(missing(text, "Helvetica"), "") << key;
        }
    }
}

// With Thai current every label switches to "font/ThaiBold.ttf", which has no stand-ins, so
// that face alone must hold every character of the Thai table. The splash line is drawn in
// the system font instead.
TEST_F(BundleFonts, ThaiTextsDrawWithTheThaiFontAlone)
{
    const ShippedLanguage* thai = shippedLanguage("th");
    ASSERT_NE(thai, nullptr);
    FontLibrary& library = FontLibrary::getInstance();
    std::lock_guard<std::mutex> lock(library.mutex());
    FontFace* face = library.faceForName("font/ThaiBold.ttf");
    ASSERT_TRUE(inBundle(face));
    for (const auto& [key, text] : thai->texts) {
        std::string absent;
        for (char32_t c : codePoints(text)) {
            if (!drawsNothing(c) && !face->hasGlyph(c)) {
                absent += hex(c) + " ";
            }
        }
        EXPECT_EQ(absent, "") << key;
    }
}

// Bold labels (most of the game's) draw their CJK and Hangul text in a bold face too, so a
// title does not change weight in the middle.
TEST_F(BundleFonts, BoldLabelsDrawEveryScriptInABoldFace)
{
    FontLibrary& library = FontLibrary::getInstance();
    std::lock_guard<std::mutex> lock(library.mutex());
    FontFace* primary = library.faceForName("Helvetica-Bold");
    ASSERT_TRUE(inBundle(primary));
    for (const ShippedLanguage& language : shippedLanguages()) {
        SCOPED_TRACE(language.fileName);
        for (const auto& [key, text] : language.texts) {
            const std::u32string characters = codePoints(text);
            std::string light;
            for (char32_t c : characters) {
                if (drawsNothing(c) || primary->hasGlyph(c)) {
                    continue;
                }
                const FontFace* face = library.fallbackFor(c, true, variantOf(characters));
                if (face == nullptr || (face->ftFace()->style_flags & FT_STYLE_FLAG_BOLD) == 0) {
                    light += hex(c) + " ";
                }
            }
            EXPECT_EQ(light, "") << key;
        }
    }
}
