/*
 * Tests the colour types. The conversion from a float component to a byte truncates and clamps;
 * scaledByOpacity truncates. The conversions and mixed comparisons between Color3B, Color4B and
 * Color4F are covered, along with byte-to-float round trips and whether the named constants agree
 * across the three kinds.
 */
#include "engine/foundation/Color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using engine::Color3B;
using engine::Color4B;
using engine::Color4F;

struct ByteCase {
    float in;
    // Truncation of in * 255: 0.5 gives 127.5, stored as 127, and 0.999 gives 254.745, stored as
    // 254.
    int expected;
};
// Truncation toward zero, clamped to 0..255 at both ends (never wrapped).
const ByteCase kByteCases[] = {
    {1.0f, 255},
    {0.999f, 254},
    {0.5f, 127},
    {0.0f, 0},
    {-0.0f, 0},
    {0.003f, 0},
    {1.0f / 255.0f, 1},
    {1.5f, 255},
    {2.0f, 255},
    {-0.5f, 0},
    {-1.0f, 0},
    {std::numeric_limits<float>::infinity(), 255},
    {-std::numeric_limits<float>::infinity(), 0},
    {std::numeric_limits<float>::quiet_NaN(), 0},
    {1e30f, 255},
};

TEST(Color, FloatToByteTruncatesAndClamps)
{
    for (const ByteCase& c : kByteCases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(engine::colorFloatToByte(c.in), c.expected);
        // The same rule must hold when a Color4F becomes a Color4B or a Color3B, in any channel.
        const Color4B four(Color4F(c.in, 0.0f, 1.0f, c.in));
        EXPECT_EQ(four.r, c.expected);
        EXPECT_EQ(four.a, c.expected);
        EXPECT_EQ(Color3B(Color4F(0.0f, c.in, 0.0f, 1.0f)).g, c.expected);
    }
}

// Opacity scaling truncates each component's share: no rounding up, full opacity keeps the
// colour, none makes it black.
TEST(Color, ScaledByOpacityTruncates)
{
    const Color3B colour(255, 128, 1);
    EXPECT_EQ(scaledByOpacity(colour, 255), colour);
    // Each channel becomes channel * 128 / 255, truncated: 128 * 128 / 255 is about 64.25, giving
    // 64, and 1 * 128 / 255 gives 0.
    EXPECT_EQ(scaledByOpacity(colour, 128), Color3B(128, 64, 0));
    EXPECT_EQ(scaledByOpacity(colour, 0), Color3B(0, 0, 0));
}

TEST(Color, ConversionsBetweenKinds)
{
    const Color4B fromFloat(Color4F(1.0f, 0.5f, 0.999f, 0.0f));
    // The float side of Color4B(Color4F) must match these bytes, truncated.
    EXPECT_FALSE(fromFloat != Color4B(255, 127, 254, 0));
    // This holds only if the float colour counts as its converted bytes, 0.5 as 127 and 0.999 as
    // 254.
    EXPECT_FALSE(fromFloat != Color4F(1.0f, 0.5f, 0.999f, 0.0f));
    EXPECT_TRUE(fromFloat != Color4F(1.0f, 0.5f, 0.999f, 0.01f));

    const Color4F half(Color3B(255, 0, 127), 0.5f);
    // Byte-to-float conversion divides by 255, so 255 becomes exactly 1.0.
    EXPECT_EQ(half.r, 1.0f);
    EXPECT_EQ(half.g, 0.0f);
    EXPECT_FLOAT_EQ(half.b, 127.0f / 255.0f);
    EXPECT_EQ(half.a, 0.5f);
    EXPECT_TRUE(half != Color4B(255, 0, 127, 255));  // the alpha differs

    // Dropping alpha keeps r, g and b as they are.
    EXPECT_TRUE(Color3B(Color4B(1, 2, 3, 4)) == Color3B(1, 2, 3));
    EXPECT_FALSE(Color3B(1, 2, 3) == Color3B(1, 2, 4));
    EXPECT_TRUE(Color4B(1, 2, 3, 4) != Color4B(1, 2, 3, 5));
    EXPECT_FALSE(Color4B(Color3B(1, 2, 3), 4) != Color4B(1, 2, 3, 4));
}

// Byte to float and back is lossless, and the exact comparison agrees with the conversion.
TEST(Color, EveryByteSurvivesTheFloatRoundTrip)
{
    for (int value = 0; value <= 255; ++value) {
        SCOPED_TRACE(value);
        // Blue runs opposite to green so that both ends of the range are tried in every step.
        const Color3B byte(uint8_t(value), 0, uint8_t(255 - value));
        const Color4F asFloat(byte, 1.0f);
        EXPECT_FALSE(asFloat != Color4B(byte, 255));
        EXPECT_TRUE(Color3B(asFloat) == byte);
    }
}

TEST(Color, NamedConstantsAgreeAcrossKindsExceptFloatOrangeAndGray)
{
    struct Named {
        Color3B b3;
        Color4B b4;
        Color4F f4;
    };
    // For each named colour, the three kinds must agree once alpha 255 is added to Color3B.
    const Named named[] = {
        {Color3B::WHITE, Color4B::WHITE, Color4F::WHITE},
        {Color3B::YELLOW, Color4B::YELLOW, Color4F::YELLOW},
        {Color3B::GREEN, Color4B::GREEN, Color4F::GREEN},
        {Color3B::BLUE, Color4B::BLUE, Color4F::BLUE},
        {Color3B::RED, Color4B::RED, Color4F::RED},
        {Color3B::MAGENTA, Color4B::MAGENTA, Color4F::MAGENTA},
        {Color3B::BLACK, Color4B::BLACK, Color4F::BLACK},
    };
    for (const Named& n : named) {
        EXPECT_FALSE(n.b4 != Color4B(n.b3, 255));
        EXPECT_FALSE(n.f4 != n.b4);
    }
    EXPECT_TRUE(Color3B::ORANGE == Color3B(255, 127, 0));
    EXPECT_FALSE(Color4B::ORANGE != Color4B(Color3B::ORANGE, 255));
    // The byte gray is 166 in each channel.
    EXPECT_TRUE(Color3B::GRAY == Color3B(166, 166, 166));
    EXPECT_FALSE(Color4B::GRAY != Color4B(Color3B::GRAY, 255));
    // Float orange has g 0.5, which is not 127 / 255, and float gray has r 0.65. 0.65 * 255 is
    // 165.75, so truncation gives 165, not 166.
    EXPECT_EQ(Color4F::ORANGE.g, 0.5f);
    EXPECT_EQ(Color4F::GRAY.r, 0.65f);
    EXPECT_TRUE(Color4F::ORANGE != Color4B::ORANGE);
    EXPECT_TRUE(Color4F::GRAY != Color4B::GRAY);
}

}  // namespace
