/*
 * Tests StringUtils::format for lengths from zero up to 100000 and for encoding failure,
 * UTF8ToUTF32 and the lower-level ConvertUTF8toUTF32 on valid and malformed input, and the Unicode
 * class predicates. format returns an empty string and logs once when it cannot encode.
 * UTF8ToUTF32 either replaces the whole output or leaves it untouched.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/foundation/StringUtils.h"
#include "tests/support/LogCapture.h"

namespace StringUtils = engine::StringUtils;

namespace {

TEST(StringUtils, FormatAnyLength)
{
    for (size_t length : {0u, 1u, 511u, 512u, 513u, 4096u, 100000u}) {
        SCOPED_TRACE(length);
        const std::string text(length, 'q');
        EXPECT_EQ(StringUtils::format("%s", text.c_str()), text);
        // Several arguments survive the second pass over the same list.
        EXPECT_EQ(StringUtils::format("%d|%s|%.1f", 5, text.c_str(), 2.5), "5|" + text + "|2.5");
    }
    EXPECT_EQ(StringUtils::format("%d-%02d", 5, 7), "5-07");
}

TEST(StringUtils, FormatThatCannotEncodeGivesUpAndLogs)
{
    // In the C locale a non-ASCII wide character has no multibyte form.
    testsupport::LogCapture capture;
    // Failure returns an empty string rather than partial text and logs exactly one message naming
    // format.
    EXPECT_EQ(StringUtils::format("%ls", L"\u00e9"), "");
    EXPECT_EQ(capture.count("StringUtils::format"), 1);
}

struct Utf8Case {
    const char* name;
    std::string bytes;
    bool ok;
    std::u32string expected;
};

// Failure cases include overlong forms, surrogates, values above the Unicode range, lone or bad
// continuation bytes and sequences cut short at the end. Any one of them fails the whole string.
const Utf8Case kUtf8Cases[] = {
    {"ascii", "Az", true, U"Az"},
    {"two-byte e acute", "\xC3\xA9", true, U"\u00E9"},
    {"three-byte euro", "\xE2\x82\xAC", true, U"\u20AC"},
    {"four-byte emoji", "\xF0\x9F\x98\x80", true, U"\U0001F600"},
    {"largest code point", "\xF4\x8F\xBF\xBF", true, U"\U0010FFFF"},
    {"just below surrogates", "\xED\x9F\xBF", true, U"\uD7FF"},
    {"overlong NUL", std::string("\xC0\x80", 2), false, U""},
    {"overlong slash C1", "\xC1\xAF", false, U""},
    {"overlong three-byte", "\xE0\x80\xAF", false, U""},
    {"overlong four-byte", "\xF0\x80\x80\xAF", false, U""},
    {"high surrogate", "\xED\xA0\x80", false, U""},
    {"low surrogate", "\xED\xBF\xBF", false, U""},
    {"above U+10FFFF", "\xF4\x90\x80\x80", false, U""},
    {"lead F5", "\xF5\x80\x80\x80", false, U""},
    {"five-byte form", "\xF8\x88\x80\x80\x80", false, U""},
    {"lone continuation", "\x80", false, U""},
    {"truncated lead at end", "ab\xE2", false, U""},
    {"truncated after one trail", "\xE2\x82", false, U""},
    {"bad trail byte", "\xC3\x28", false, U""},
};

TEST(StringUtils, UTF8DecodingTable)
{
    for (const Utf8Case& c : kUtf8Cases) {
        SCOPED_TRACE(c.name);
        // The preset text shows that a failed decode leaves the output untouched while a
        // successful one replaces it entirely.
        std::u32string out = U"kept";
        EXPECT_EQ(StringUtils::UTF8ToUTF32(c.bytes, out), c.ok);
        EXPECT_EQ(out, c.ok ? c.expected : U"kept");
    }
    std::u32string out = U"old";
    // Empty input succeeds and clears the old contents.
    EXPECT_TRUE(StringUtils::UTF8ToUTF32("", out));
    EXPECT_TRUE(out.empty());
}

TEST(StringUtils, DecoderStopsOnTheOffendingSequence)
{
    // One ASCII byte, a two-byte sequence, and then a lead byte with no trail bytes after it.
    const std::string text = "a\xC3\xA9\xE2";
    const char* source = text.data();
    char32_t target[8];
    char32_t* cursor = target;
    EXPECT_EQ(engine::ConvertUTF8toUTF32(&source, text.data() + text.size(), &cursor, target + 8,
                                         engine::strictConversion),
              engine::sourceExhausted);
    // The source stops at the start of the cut-short sequence, offset 3, after two code points
    // were written.
    EXPECT_EQ(source, text.data() + 3);
    EXPECT_EQ(cursor - target, 2);

    source = text.data();
    cursor = target;
    EXPECT_EQ(engine::ConvertUTF8toUTF32(&source, text.data() + text.size(), &cursor, target + 1,
                                         engine::strictConversion),
              engine::targetExhausted);
    // With room for one code point the converter stops after the first byte and reports the target
    // as full.
    EXPECT_EQ(source, text.data() + 1);
}

struct ClassCase {
    char32_t c;
    bool space;
    bool cjk;
    bool nonBreaking;
};

// Values just inside and just outside each range check the predicate limits. Space and
// non-breaking are independent flags, and one value counts as both a space and CJK.
const ClassCase kClassCases[] = {
    {U'\t', true, false, false},   {U'\r', true, false, false},   {U' ', true, false, false},
    {0x00A0, true, false, true},   {0x2007, true, false, true},   {0x200B, false, false, false},
    {0x2060, false, false, true},  {0x3000, true, true, false},   {U'a', false, false, false},
    {0x2E7F, false, false, false}, {0x2E80, false, true, false},  {0x2FE0, false, false, false},
    {0x4E2D, false, true, false},  {0xAC00, false, true, false},  {0xD7B0, false, false, false},
    {0x1F004, false, true, false}, {0x1F682, false, true, false}, {0x1F683, false, false, false},
};

TEST(StringUtils, CharacterClasses)
{
    for (const ClassCase& c : kClassCases) {
        SCOPED_TRACE(testing::Message() << std::hex << static_cast<uint32_t>(c.c));
        EXPECT_EQ(StringUtils::isUnicodeSpace(c.c), c.space);
        EXPECT_EQ(StringUtils::isCJKUnicode(c.c), c.cjk);
        EXPECT_EQ(StringUtils::isUnicodeNonBreaking(c.c), c.nonBreaking);
    }
}

}  // namespace
