/*
 * Tests utils::atof, nextPOT, the mapping from ISO language codes to LanguageType, and
 * getTimeInMilliseconds, each through a table of inputs and expected results.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/foundation/Utils.h"

namespace utils = engine::utils;
using engine::LanguageType;

namespace {

struct AtofCase {
    const char* text;
    double expected;
};

// The fraction is cut to seven digits before the exponent is applied: "1.23456789e3" becomes
// 1.2345678 times 1000, which is 1234.5678. Leading spaces are skipped and text with no number
// gives 0.
const AtofCase kAtofCases[] = {
    {"1.123456789", 1.1234567},
    {"3.14159265358", 3.1415926},
    {"  42", 42.0},
    {"abc", 0.0},
    {"-0.5", -0.5},
    {"12", 12.0},
    {"1.23456789e3", 1234.5678},
    {"2.5E-2", 0.025},
    {"7.123456789e-1", 0.71234567},
};

TEST(Utils, AtofKeepsSevenFractionDigitsAndTheExponent)
{
    for (const AtofCase& c : kAtofCases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(utils::atof(c.text), c.expected);
    }
    // A null pointer gives 0 rather than being read.
    EXPECT_EQ(utils::atof(nullptr), 0.0);
    // Only the first 255 characters are read; a longer text must not overrun.
    EXPECT_DOUBLE_EQ(utils::atof((std::string(300, '1') + ".5").c_str()),
                     std::stod(std::string(255, '1')));
}

TEST(Utils, NextPowerOfTwo)
{
    // Non-positive input gives 0, and so does any input whose next power of two does not fit in
    // int32: 1 << 30 stays as it is, while one more than that gives 0.
    const int32_t cases[][2] = {{1, 1},
                                {0, 0},
                                {2, 2},
                                {3, 4},
                                {64, 64},
                                {65, 128},
                                {1025, 2048},
                                {-5, 0},
                                {1 << 30, 1 << 30},
                                {(1 << 30) + 1, 0},
                                {INT32_MAX, 0},
                                {INT32_MIN, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        EXPECT_EQ(utils::nextPOT(c[0]), c[1]);
    }
}

TEST(Utils, LanguageFromIsoCode)
{
    // Codes are case-sensitive, "ZH" falls back to ENGLISH while "zh-Hans" maps to CHINESE. "nb"
    // maps but "no" does not. Single-letter, empty and null codes all give ENGLISH.
    const struct {
        const char* code;
        LanguageType language;
    } cases[] = {{"zh-Hans", LanguageType::CHINESE}, {"ZH", LanguageType::ENGLISH},
                 {"en", LanguageType::ENGLISH},      {"nb", LanguageType::NORWEGIAN},
                 {"no", LanguageType::ENGLISH},      {"ja", LanguageType::JAPANESE},
                 {"be", LanguageType::BELARUSIAN},   {"z", LanguageType::ENGLISH},
                 {"", LanguageType::ENGLISH},        {nullptr, LanguageType::ENGLISH}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code == nullptr ? "null" : c.code);
        EXPECT_EQ(utils::getLanguageTypeByISO2(c.code), c.language);
    }
}

TEST(Utils, TimeInMillisecondsIsEpochBased)
{
    // 2020-01-01 in milliseconds: any clock that is sane today is past it.
    constexpr int64_t kYear2020 = 1577836800000;
    // Only checks that the value is counted from the epoch in milliseconds, not its precision.
    EXPECT_GT(utils::getTimeInMilliseconds(), kYear2020);
}

}  // namespace
