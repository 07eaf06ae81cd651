/*
 * Small shared helpers: a locale-independent-length number reader that trims surplus fraction
 * digits before handing off to std::atof, a bit-smearing power-of-two rounder, a wall-clock
 * millisecond reader built on gettimeofday, and a two-letter language code lookup over a fixed
 * table. Each function stands alone; none keeps state between calls.
 */
#include "engine/foundation/Utils.h"

#include <sys/time.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace engine {
namespace utils {

namespace {

// Longest text atof looks at, in characters.
constexpr size_t kMaxNumberText = 255;
// Digits kept after the decimal point: what a float can tell apart.
constexpr size_t kMaxFractionDigits = 7;

// One table row pairing a two-letter code with the language it maps to; the code strings are
// compared on their first two characters only.
struct LanguageCode {
    const char* code;
    LanguageType language;
};

// Checked in this order; the first match wins.
constexpr LanguageCode kLanguageCodes[] = {
    {"zh", LanguageType::CHINESE},    {"ja", LanguageType::JAPANESE},
    {"fr", LanguageType::FRENCH},     {"it", LanguageType::ITALIAN},
    {"de", LanguageType::GERMAN},     {"es", LanguageType::SPANISH},
    {"nl", LanguageType::DUTCH},      {"ru", LanguageType::RUSSIAN},
    {"hu", LanguageType::HUNGARIAN},  {"pt", LanguageType::PORTUGUESE},
    {"ko", LanguageType::KOREAN},     {"ar", LanguageType::ARABIC},
    {"nb", LanguageType::NORWEGIAN},  {"pl", LanguageType::POLISH},
    {"tr", LanguageType::TURKISH},    {"uk", LanguageType::UKRAINIAN},
    {"ro", LanguageType::ROMANIAN},   {"bg", LanguageType::BULGARIAN},
    {"be", LanguageType::BELARUSIAN},
};

}  // namespace

// Copies into a bounded stack buffer so the trimming can edit the text without touching the
// caller's string.
double atof(const char* text)
{
    if (text == nullptr) {
        return 0.0;
    }
    char buffer[kMaxNumberText + 1];
    // At most 255 characters are copied, so longer input is cut there; the explicit terminator
    // covers the case where strncpy stops without writing one.
    std::strncpy(buffer, text, kMaxNumberText);
    buffer[kMaxNumberText] = '\0';

    // Only the first point is looked at; text with no point goes to std::atof unchanged.
    char* point = std::strchr(buffer, '.');
    if (point != nullptr) {
        char* digits = point + 1;
        size_t count = 0;
        // The cast keeps a negative char from reaching isdigit, whose argument must be
        // representable as unsigned char.
        while (std::isdigit(static_cast<unsigned char>(digits[count]))) {
            ++count;
        }
        if (count > kMaxFractionDigits) {
            // Drop the surplus digits but keep whatever follows them (an exponent).
            char* rest = digits + count;
            // Example: "0.123456789e2" has 9 fraction digits, so "e2" and its terminator move up
            // to follow the seventh digit, giving "0.1234567e2".
            std::memmove(digits + kMaxFractionDigits, rest, std::strlen(rest) + 1);
        }
    }
    return std::atof(buffer);
}

int32_t nextPOT(int32_t x)
{
    // 2^30 is the largest power of two an int32_t holds, so any x above it has no answer.
    constexpr int32_t kLargestPowerOfTwo = int32_t{1} << 30;
    if (x <= 0 || x > kLargestPowerOfTwo) {
        return 0;
    }
    // Subtracting one first makes an exact power map to itself: x = 8 gives 7, smeared to 7,
    // returned as 8; x = 5 gives 4, smeared to 7, returned as 8; x = 1 gives 0, returned as 1.
    uint32_t v = static_cast<uint32_t>(x) - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    // After the shifts every bit below the highest set bit is set, so adding one carries to the
    // next power of two.
    return static_cast<int32_t>(v + 1);
}

int64_t getTimeInMilliseconds()
{
    struct timeval now;
    gettimeofday(&now, nullptr);
    // Seconds are widened to 64 bits before the multiply so the product cannot overflow;
    // microseconds are truncated, not rounded.
    return static_cast<int64_t>(now.tv_sec) * 1000 + static_cast<int64_t>(now.tv_usec) / 1000;
}

LanguageType getLanguageTypeByISO2(const char* code)
{
    if (code == nullptr) {
        return LanguageType::ENGLISH;
    }
    for (const LanguageCode& entry : kLanguageCodes) {
        // Comparing two characters lets longer tags such as "zh-Hans" match their prefix; a
        // one-letter code stops at its terminator and matches nothing.
        if (std::strncmp(code, entry.code, 2) == 0) {
            return entry.language;
        }
    }
    return LanguageType::ENGLISH;
}

}  // namespace utils
}  // namespace engine
