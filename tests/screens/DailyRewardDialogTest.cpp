#include "game/screens/DailyRewardDialog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FormatCase {
    const char* format;
    bool accepted;
};

const FormatCase kFormats[] = {
    {"Continue to play Parvolux for %d more\nday%s to claim all your hints", true},
    {"%d day%s left, 100%% sure", true},
    {"%s then %d", false},        // arguments in the wrong order would crash the formatter
    {"%d more days", false},      // no suffix slot
    {"%d%s%s", false},            // one argument too many
    {"%n%d%s", false},            // a write conversion
    {"%d day%s left %", false},   // a dangling percent
    {"no conversions at all", false},
};

TEST(DailyRewardText, FormatMustTakeDaysThenSuffix)
{
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(c.accepted, DailyRewardDialog::isDayFormat(c.format));
    }
}

TEST(DailyRewardText, DaysLeftAndPluralByLanguage)
{
    const std::string format = "%d more day%s";
    const std::string complete = "all claimed";
    struct Case {
        int index;
        bool pluralLanguage;
        const char* expected;
    };
    const Case cases[] = {{0, true, "4 more days"},  {1, true, "3 more days"},
                          {2, true, "2 more days"},  {3, true, "1 more day"},
                          {4, true, "all claimed"},  {0, false, "4 more day"},
                          {3, false, "1 more day"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(c.expected, DailyRewardDialog::messageFor(c.index, format, complete,
                                                            c.pluralLanguage));
    }
}

TEST(DailyRewardText, BadTranslationFallsBackToEnglishFormat)
{
    const std::string text = DailyRewardDialog::messageFor(1, "%s%s%s%s", "done", true);
    EXPECT_EQ("Continue to play Parvolux for 3 more\ndays to claim all your hints", text);
}

TEST(DailyRewardText, LongTextIsCutAtWholeCharacters)
{
    // 254 ASCII bytes followed by a three-byte character: the character does not fit whole.
    std::string text(254, 'a');
    text += "\xE3\x81\x82";  // HIRAGANA LETTER A
    text += "tail";
    const std::string cut = DailyRewardDialog::cutAtCodePoint(text, 255);
    EXPECT_EQ(std::string(254, 'a'), cut);

    std::string fits(252, 'b');
    fits += "\xE3\x81\x82";
    EXPECT_EQ(fits, DailyRewardDialog::cutAtCodePoint(fits + "zz", 255));
    EXPECT_EQ("short", DailyRewardDialog::cutAtCodePoint("short", 255));

    const std::string message = DailyRewardDialog::messageFor(4, "%d%s", text, true);
    EXPECT_LE(message.size(), DailyRewardDialog::kMessageLimit);
    EXPECT_EQ(std::string(254, 'a'), message);
}

}  // namespace
