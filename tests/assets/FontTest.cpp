/*
 * Checks the bundled fonts with FreeType. Each font and licence file must be present and larger
 * than 1000 bytes, and the Latin and Thai faces must have glyphs for sample text. Every CJK subset
 * must cover each code point at or above U+3000 from the string tables, lack one unused character,
 * and stay under a million bytes.
 */
#include "AssetTestSupport.h"

#include "tools/assetcommon/Utf8.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>
#include <string>
#include <vector>

using namespace assettest;

namespace {

const std::string kFonts = std::string(PARVOLUX_TEST_BUNDLE_DIR) + "/font/";

// Which of the code points the font file has no glyph for.
std::vector<char32_t> missingGlyphs(const std::string& path, const std::vector<char32_t>& wanted)
{
    std::vector<char32_t> missing;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        // If FreeType or the face fails to load, every wanted code point is reported missing, so
        // the check fails instead of passing on an unreadable file.
        return wanted;
    }
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        FT_Done_FreeType(library);
        return wanted;
    }
    for (char32_t c : wanted) {
        // Glyph index 0 is FreeType's missing-glyph slot, so it marks a code point the face can't
        // draw.
        if (FT_Get_Char_Index(face, c) == 0) {
            missing.push_back(c);
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return missing;
}

std::vector<char32_t> codePoints(const std::string& text)
{
    std::vector<char32_t> points;
    tools::decodeUtf8(text, &points);
    return points;
}

}  // namespace

TEST(Font, BundleFontsSitBesideTheirLicences)
{
    const char* const files[] = {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf",
                                 "LiberationSans-LICENSE.txt", "ThaiBold.ttf",
                                 "ThaiBold-LICENSE.txt", "NotoSansCJK-JP-Subset.otf",
                                 "NotoSansCJK-KR-Subset.otf", "NotoSansCJK-SC-Subset.otf",
                                 "NotoSansCJK-TC-Subset.otf", "NotoSansCJK-JP-Bold-Subset.otf",
                                 "NotoSansCJK-KR-Bold-Subset.otf", "NotoSansCJK-SC-Bold-Subset.otf",
                                 "NotoSansCJK-TC-Bold-Subset.otf", "NotoSansCJK-LICENSE.txt"};
    for (const char* file : files) {
        EXPECT_GT(std::filesystem::file_size(kFonts + file), 1000u) << file;
    }
}

TEST(Font, FacesHoldTheCharactersTheyStandFor)
{
    struct Case {
        const char* file;
        std::string characters;
    };
    const Case cases[] = {
        {"LiberationSans-Regular.ttf", "AZaz09.,%:/ ÀéüßΩЖ"},
        {"LiberationSans-Bold.ttf", "AZaz09.,%:/ ÀéüßΩЖ"},
        {"ThaiBold.ttf", "0123456789.,:;!?%/()-+ กขคภาษาไทย"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_TRUE(missingGlyphs(kFonts + c.file, codePoints(c.characters)).empty());
    }
}

TEST(Font, CjkSubsetHoldsEveryCharacterOfTheTablesAndLittleElse)
{
    const std::vector<char32_t> used = codePoints(readText(PARVOLUX_TEST_STRING_CHARACTERS));
    std::vector<char32_t> cjk;
    for (char32_t c : used) {
        // Only code points from U+3000 up are checked against the subsets; lower ones are not.
        if (c >= 0x3000) {
            cjk.push_back(c);
        }
    }
    ASSERT_FALSE(cjk.empty());
    // One subset of each regional face, regular and bold.
    for (const char* region : {"JP", "KR", "SC", "TC"}) {
        for (const char* weight : {"", "-Bold"}) {
            const std::string file =
                kFonts + "NotoSansCJK-" + region + weight + "-Subset.otf";
            SCOPED_TRACE(file);
            EXPECT_TRUE(missingGlyphs(file, cjk).empty());
            // A character no table uses was cut away.
            EXPECT_EQ(missingGlyphs(file, {U'鬱'}).size(), 1u);
            EXPECT_LT(std::filesystem::file_size(file), 1000000u);
        }
    }
}
