/*
 * Checks LabelLayout against a fake atlas whose glyphs are 10 points wide and advance 10. wrap
 * breaks a UTF-32 string into lines and fills letters, lineWidths, numberOfLines and the content
 * size. computeAlignmentOffset then derives line and letter offsets from the alignments, and
 * placeQuads hands each visible letter to a callback whose return value becomes that letter's
 * atlasIndex; the tests always run wrap before the other two. The last tests cover turning
 * ill-formed UTF-8 into replacement characters and the length cap on shown text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/LabelLayout.h"
#include "tests/text/FakeAtlas.h"

using engine::LabelLayout;
using engine::TextHAlignment;
using engine::TextVAlignment;

namespace {

struct WrapCase {
    const char* name;
    std::u32string text;
    float maxLineWidth;
    std::vector<float> lineWidths;
    std::vector<int> lineOfLetter;  // line index per letter, -1 for placeholders
};

// Glyphs are 10 points wide and advance 10; see FakeAtlas.
const WrapCase kWrapCases[] = {
    {"line feed keeps trailing spaces", U"ab  \ncd", 0, {40, 20}, {0, 0, 0, 0, -1, 1, 1}},
    {"no width: one line", U"ab cd", 0, {50}, {0, 0, 0, 0, 0}},
    {"word moves whole", U"aa bb cc", 45, {20, 20, 20}, {0, 0, 0, 1, 1, 1, 2, 2}},
    {"long word cut at the width", U"aaaaaaa", 45, {40, 30}, {0, 0, 0, 0, 1, 1, 1}},
    {"space past the width stays and is not counted", U"aaaa a", 45, {40, 10},
     {0, 0, 0, 0, 0, 1}},
    {"CJK breaks between any two", U"一二三四", 25, {20, 20}, {0, 0, 1, 1}},
    {"missing glyph takes no space", U"a?b", 0, {20}, {0, -1, 0}},
};

class LabelLayoutTest : public testing::Test {
protected:
    // The layout reads glyph metrics through a raw pointer to the fixture's atlas; atlas is
    // declared first, so it outlives layout.
    LabelLayoutTest()
    {
        layout.atlas = atlas.get();
        layout.lineHeight = texttest::kLineHeight;
    }
    texttest::FakeAtlas atlas;
    LabelLayout layout;
};

TEST_F(LabelLayoutTest, WrapsByWordCharacterAndLineFeed)
{
    for (const WrapCase& c : kWrapCases) {
        SCOPED_TRACE(c.name);
        // Worked numbers at width 45: in "aa bb cc", "bb" would take the first line to 50, so it
        // moves, and the space left at the wrap is not counted, so each width is 20; spaces before
        // a line feed do count, giving 40 for "ab  ". Seven a's fill four (40) and carry three
        // (30).
        layout.maxLineWidth = c.maxLineWidth;
        // A width of 0 for both leaves the whole text on one line unless a line feed breaks it.
        layout.labelWidth = c.maxLineWidth;
        layout.wrap(c.text);
        EXPECT_EQ(layout.lineWidths, c.lineWidths);
        EXPECT_EQ(layout.numberOfLines, static_cast<int>(c.lineWidths.size()));
        // letters may hold more entries than a case lists, so only the listed ones are checked.
        ASSERT_GE(layout.letters.size(), c.lineOfLetter.size());
        for (size_t i = 0; i < c.lineOfLetter.size(); ++i) {
            const engine::LabelLetterInfo& info = layout.letters[i];
            // Placeholders such as a line feed or a missing glyph are marked not valid and have no
            // line to check.
            if (c.lineOfLetter[i] < 0) {
                EXPECT_FALSE(info.valid) << "letter " << i;
                continue;
            }
            EXPECT_EQ(info.lineIndex, c.lineOfLetter[i]) << "letter " << i;
            // Each line is one line height below the previous one.
            EXPECT_FLOAT_EQ(info.positionY, -texttest::kLineHeight * info.lineIndex)
                << "letter " << i;
        }
    }
}

TEST_F(LabelLayoutTest, MissingGlyphAndBackspaceDoNotAdvanceThePen)
{
    layout.wrap(U"a?b");
    // a sits at 0 and the missing glyph adds nothing, so b sits at 10.
    EXPECT_FLOAT_EQ(layout.letters[2].positionX, 10);
    // After a backspace the next letter overlaps the one after it.
    layout.wrap(U"a\bbc");
    // In "a\bbc", letters 2 and 3, b and c, both sit at 10.
    EXPECT_FLOAT_EQ(layout.letters[2].positionX, 10);
    EXPECT_FLOAT_EQ(layout.letters[3].positionX, 10);
}

TEST_F(LabelLayoutTest, ContentSizeFollowsTheTextWithoutDimensions)
{
    // The widest line, "abc", gives width 30; two lines give twice the line height.
    layout.wrap(U"abc\nd");
    EXPECT_FLOAT_EQ(layout.contentSize.width, 30);
    EXPECT_FLOAT_EQ(layout.contentSize.height, 2 * texttest::kLineHeight);
    // An empty string still counts as one line, zero wide and one line height tall.
    layout.wrap(U"");
    EXPECT_EQ(layout.numberOfLines, 1);
    EXPECT_FLOAT_EQ(layout.contentSize.width, 0);
    EXPECT_FLOAT_EQ(layout.textDesiredHeight, texttest::kLineHeight);
}

struct AlignCase {
    TextHAlignment h;
    TextVAlignment v;
    float offsetX;        // of the 20-point line in a 100-point label
    float letterOffsetY;  // of one 20-point line in a 60-point label
};

// offsetX is the free width of 100 − 20 = 80 times 0, 1/2 or 1, giving 0, 40 and 80; letterOffsetY
// is where the text's top lands: 60 for TOP, (60 + 20) / 2 = 40 for CENTER and 20 for BOTTOM.
const AlignCase kAlignCases[] = {
    {TextHAlignment::LEFT, TextVAlignment::TOP, 0, 60},
    {TextHAlignment::CENTER, TextVAlignment::CENTER, 40, 40},
    {TextHAlignment::RIGHT, TextVAlignment::BOTTOM, 80, 20},
    {TextHAlignment::RIGHT, TextVAlignment::TOP, 80, 60},
    {TextHAlignment::CENTER, TextVAlignment::BOTTOM, 40, 20},
    {TextHAlignment::LEFT, TextVAlignment::CENTER, 0, 40},
};

TEST_F(LabelLayoutTest, EveryAlignmentPlacesTheLine)
{
    layout.labelWidth = 100;
    layout.labelHeight = 60;
    layout.maxLineWidth = 100;
    for (const AlignCase& c : kAlignCases) {
        SCOPED_TRACE(testing::Message() << int(c.h) << "/" << int(c.v));
        layout.hAlignment = c.h;
        layout.vAlignment = c.v;
        layout.wrap(U"ab");
        // Offsets come from the lines of the latest wrap, so this call must follow it.
        layout.computeAlignmentOffset();
        ASSERT_EQ(layout.lineOffsetsX.size(), 1u);
        EXPECT_FLOAT_EQ(layout.lineOffsetsX[0], c.offsetX);
        EXPECT_FLOAT_EQ(layout.letterOffsetY, c.letterOffsetY);
    }
}

struct Placed {
    int letter;
    engine::Rect rect;
    engine::Vec2 position;
};

TEST_F(LabelLayoutTest, ClampHidesLettersOutsideAndCutsAtTheBottom)
{
    layout.labelWidth = 24;
    layout.labelHeight = 30;
    layout.enableWrap = false;
    layout.overflow = engine::LabelOverflow::CLAMP;
    layout.wrap(U"abc\nd");
    layout.computeAlignmentOffset();
    std::vector<Placed> placed;
    // The callback returns the index it gave the quad, which the layout stores as atlasIndex: d
    // gets 2, while c is never placed and keeps −1.
    ASSERT_TRUE(layout.placeQuads([&](int letter, int, const engine::Rect& rect,
                                      const engine::Vec2& position) {
        placed.push_back({letter, rect, position});
        return static_cast<int>(placed.size()) - 1;
    }));
    // "c" is centred at 25, past the 24-point width, so it is hidden.
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[0].letter, 0);
    EXPECT_EQ(placed[1].letter, 1);
    // The second line starts 20 below the top of a 30-point label: 10 points remain.
    EXPECT_EQ(placed[2].letter, 4);
    EXPECT_FLOAT_EQ(placed[2].rect.size.height, 10);
    EXPECT_FLOAT_EQ(placed[2].position.y, 10);
    EXPECT_EQ(layout.letters[4].atlasIndex, 2);
    EXPECT_EQ(layout.letters[2].atlasIndex, -1);
}

TEST_F(LabelLayoutTest, ClampTestsForShrinking)
{
    layout.labelWidth = 25;
    layout.labelHeight = 15;
    layout.maxLineWidth = 25;
    layout.wrap(U"ab");
    // "ab" fits the 25-point width at 20 points, but its one line is taller than the 15-point
    // label, so it clamps only vertically.
    EXPECT_TRUE(layout.isVerticalClamp());
    EXPECT_FALSE(layout.isHorizontalClamp());
    layout.labelHeight = 40;
    layout.wrap(U"ab");
    EXPECT_FALSE(layout.isVerticalClamp());
    // Without wrapping a line longer than the label passes its right edge.
    layout.enableWrap = false;
    layout.maxLineWidth = 0;
    layout.wrap(U"abcd");
    // With wrapping off, "abcd" runs 40 points into a 25-point label.
    EXPECT_TRUE(layout.isHorizontalClamp());
    // A SHRINK label refuses to place letters outside its width.
    layout.overflow = engine::LabelOverflow::SHRINK;
    layout.computeAlignmentOffset();
    EXPECT_FALSE(layout.placeQuads([](int, int, const engine::Rect&, const engine::Vec2&) {
        return 0;
    }));
}

struct TextCase {
    const char* name;
    std::string utf8;
    std::u32string utf32;
    std::string stored;
};

// Each ill-formed byte in these cases becomes its own U+FFFD, stored as the three bytes EF BF BD,
// so the truncated pair gives two and the surrogate three.
const TextCase kTextCases[] = {
    {"plain", "ab", U"ab", "ab"},
    {"two-byte", "\xC3\xA9", U"\u00E9", "\xC3\xA9"},
    {"stray continuation", "a\x80z", U"a\uFFFDz", "a\xEF\xBF\xBDz"},
    {"truncated sequence", "a\xE4\xB8", U"a\uFFFD\uFFFD", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"overlong", "\xC0\xAF", U"\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
};

TEST(LabelText, IllFormedUTF8BecomesReplacementInStoredAndShownText)
{
    for (const TextCase& c : kTextCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::labelTextToUTF32(c.utf8), c.utf32);
        EXPECT_EQ(engine::labelTextSanitized(c.utf8), c.stored);
        // Decoding the sanitised text must give the same code points as decoding the raw text, so
        // sanitising changes nothing further on a second pass.
        EXPECT_EQ(engine::labelTextToUTF32(engine::labelTextSanitized(c.utf8)), c.utf32);
    }
}

TEST(LabelText, ShownTextIsCutAtTheCap)
{
    // One character past kLabelMaxStringLength; the shown UTF-32 text is cut to exactly the cap.
    const std::string text(engine::kLabelMaxStringLength + 1, 'x');
    EXPECT_EQ(engine::labelTextToUTF32(text).size(),
              static_cast<size_t>(engine::kLabelMaxStringLength));
}

}  // namespace
