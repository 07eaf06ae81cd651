#pragma once

#include <string>

#include "engine/foundation/ConvertUTF.h"

namespace engine {
namespace StringUtils {

// printf-style formatting into a string of any length. A format that keeps failing to
// encode (a wide character the locale cannot show) is logged and gives the empty text.
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Strict UTF-8 to UTF-32. Empty input clears out and succeeds; on any ill-formed, surrogate
// or truncated sequence out is left as it was and the result is false.
bool UTF8ToUTF32(const std::string& utf8, std::u32string& out);

// Runs a converter over the whole input into a temporary sized to the input length in units,
// then trims it to what was written. out changes only on success.
template <typename From, typename To, typename Converter>
bool utfConvert(const std::basic_string<From>& from, std::basic_string<To>& to, Converter convert,
                ConversionFlags flags = strictConversion)
{
    if (from.empty()) {
        to.clear();
        return true;
    }
    std::basic_string<To> working(from.length(), To());
    const From* sourceStart = from.data();
    const From* sourceEnd = sourceStart + from.length();
    To* targetStart = &working[0];
    To* targetEnd = targetStart + working.length();
    if (convert(&sourceStart, sourceEnd, &targetStart, targetEnd, flags) != conversionOK) {
        return false;
    }
    working.resize(static_cast<size_t>(targetStart - working.data()));
    to = std::move(working);
    return true;
}

// Unicode white space (the separators and the C0/C1 spaces).
bool isUnicodeSpace(char32_t c);
// Ideographs, kana, hangul and related blocks: label wrapping may break between any two.
bool isCJKUnicode(char32_t c);
// Spaces that must not become line breaks.
bool isUnicodeNonBreaking(char32_t c);

}  // namespace StringUtils
}  // namespace engine
