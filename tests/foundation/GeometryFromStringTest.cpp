/*
 * Checks the text parsers for points, sizes and rects against tables of strings, each row giving
 * whether parsing should succeed and the numbers it should yield. Each row runs through the
 * low-level detail parsers, which fill an array and return success, and through the public
 * FromString wrappers, which must give the same numbers: zeros when the text is rejected.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/foundation/GeometryFromString.h"

namespace {

struct PairCase {
    const char* text;
    bool ok;
    float a, b;
};

// Text after a complete pair is accepted ("{3,4}trailing"), while a third number, a missing
// number, unbalanced or reversed braces and empty text are all rejected.
const PairCase kPairCases[] = {
    {"{3,4}", true, 3, 4},         {"{ 3 , 4 }", true, 3, 4}, {"{-1.5,2e2}", true, -1.5f, 200},
    {"{3,4}trailing", true, 3, 4}, {"{3,4,5}", false, 0, 0},  {"{3}", false, 0, 0},
    {"{,4}", false, 0, 0},         {"{3,}", false, 0, 0},     {"{}", false, 0, 0},
    {"3,4", false, 0, 0},          {"}3,4{", false, 0, 0},    {"{{3,4}", false, 0, 0},
    {"{3,4", false, 0, 0},         {"", false, 0, 0},
};

TEST(GeometryFromString, PairParserRejectsMalformedText)
{
    for (const PairCase& c : kPairCases) {
        SCOPED_TRACE(c.text);
        // Starting at 9 shows that a rejected parse writes zeros into the output rather than
        // leaving it as it was.
        std::array<float, 2> out{9, 9};
        EXPECT_EQ(engine::detail::parsePairText(c.text, out), c.ok);
        EXPECT_FLOAT_EQ(out[0], c.a);
        EXPECT_FLOAT_EQ(out[1], c.b);
        EXPECT_TRUE(engine::PointFromString(c.text).equals(engine::Vec2(c.a, c.b)));
        EXPECT_TRUE(engine::SizeFromString(c.text).equals(engine::Size(c.a, c.b)));
    }
}

TEST(GeometryFromString, SplitWithFormClearsPiecesOnFailure)
{
    std::vector<std::string> pieces{"stale"};
    // The spaces inside each piece are kept, only the braces and comma go, and the stale entry is
    // replaced rather than appended to.
    EXPECT_TRUE(engine::splitWithForm("{ a ,b}", pieces));
    EXPECT_EQ(pieces, (std::vector<std::string>{" a ", "b"}));
    EXPECT_FALSE(engine::splitWithForm("{a,b,c}", pieces));
    // A failed split leaves the vector empty, not holding the previous pieces.
    EXPECT_TRUE(pieces.empty());
}

struct RectCase {
    const char* text;
    bool ok;
    std::array<float, 4> rect;
};

// Two brace pairs joined by a comma inside an outer pair; a missing comma between the pairs, a
// missing outer brace or a pair with three numbers is rejected.
const RectCase kRectCases[] = {
    {"{{1,2},{3,4}}", true, {1, 2, 3, 4}},
    {"{{ 1.5 , -2 } , { 30 , 40 }}", true, {1.5f, -2, 30, 40}},
    {"{{1,2},{3,4}", false, {}},
    {"{{1,2}{3,4}}", false, {}},
    {"{{1,2,0},{3,4}}", false, {}},
    {"{{1,2},{3}}", false, {}},
    {"{{,2},{3,4}}", false, {}},
    {"{1,2},{3,4}}", false, {}},
    {"}}}{", false, {}},
    {"{}}}", false, {}},
    {"", false, {}},
};

TEST(GeometryFromString, RectParserRejectsMalformedText)
{
    for (const RectCase& c : kRectCases) {
        SCOPED_TRACE(c.text);
        std::array<float, 4> out{9, 9, 9, 9};
        EXPECT_EQ(engine::detail::parseRectText(c.text, out), c.ok);
        EXPECT_EQ(out, c.rect);
        EXPECT_TRUE(engine::RectFromString(c.text).equals(
            engine::Rect(c.rect[0], c.rect[1], c.rect[2], c.rect[3])));
    }
}

}  // namespace
