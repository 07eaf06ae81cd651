#include "engine/foundation/StringUtils.h"

#include <cstdarg>
#include <cstdio>

#include "engine/foundation/Log.h"

namespace engine {
namespace StringUtils {

namespace {

// Most engine texts fit in one pass of this many characters.
constexpr size_t kFirstPassLength = 512;
// An encoding error grows the text by half this many times before giving up.
constexpr int kMaxEncodingRetries = 8;

struct CodeRange {
    char32_t first;
    char32_t last;  // inclusive
};

template <size_t N>
bool inRanges(const CodeRange (&ranges)[N], char32_t c)
{
    for (const CodeRange& range : ranges) {
        if (c >= range.first && c <= range.last) {
            return true;
        }
    }
    return false;
}

constexpr CodeRange kSpaces[] = {
    {0x0009, 0x000D}, {0x0020, 0x0020}, {0x0085, 0x0085}, {0x00A0, 0x00A0}, {0x1680, 0x1680},
    {0x2000, 0x200A}, {0x2028, 0x2029}, {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000}};

constexpr CodeRange kCJK[] = {{0x2E80, 0x2FDF}, {0x2FF0, 0x31BF},  {0x31C0, 0x4DFF},
                              {0x4E00, 0x9FBF}, {0xAC00, 0xD7AF},  {0xF900, 0xFAFF},
                              {0xFE30, 0xFE4F}, {0x1F004, 0x1F682}};

constexpr CodeRange kNonBreaking[] = {
    {0x00A0, 0x00A0}, {0x2007, 0x2007}, {0x202F, 0x202F}, {0x2060, 0x2060}};

// Formats into text using at most limit bytes (terminator included); a fresh copy of the
// argument list is used so the caller's list can be formatted again.
int formatInto(std::string& text, size_t limit, const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    int written = std::vsnprintf(&text[0], limit, format, copy);
    va_end(copy);
    return written;
}

std::string formatList(const char* format, va_list args)
{
    if (format == nullptr) {
        return std::string();
    }
    // std::string keeps a writable terminator slot at text[size()], so size() + 1 bytes
    // may be handed to vsnprintf.
    std::string text(kFirstPassLength, '\0');
    int written = formatInto(text, text.size() + 1, format, args);
    for (int retry = 0; written < 0; ++retry) {
        if (retry == kMaxEncodingRetries) {
            log("StringUtils::format: cannot encode \"%s\"", format);
            return std::string();
        }
        text.resize(text.size() + text.size() / 2);
        written = formatInto(text, text.size() + 1, format, args);
    }
    const auto length = static_cast<size_t>(written);
    if (length > text.size()) {
        text.resize(length);
        written = formatInto(text, length + 1, format, args);
        if (written < 0) {
            log("StringUtils::format: cannot encode \"%s\"", format);
            return std::string();
        }
    }
    text.resize(static_cast<size_t>(written) < text.size() ? static_cast<size_t>(written)
                                                           : text.size());
    return text;
}

}  // namespace

std::string format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = formatList(format, args);
    va_end(args);
    return text;
}

bool UTF8ToUTF32(const std::string& utf8, std::u32string& out)
{
    return utfConvert(utf8, out, ConvertUTF8toUTF32);
}

bool isUnicodeSpace(char32_t c)
{
    return inRanges(kSpaces, c);
}

bool isCJKUnicode(char32_t c)
{
    return inRanges(kCJK, c);
}

bool isUnicodeNonBreaking(char32_t c)
{
    return inRanges(kNonBreaking, c);
}

}  // namespace StringUtils
}  // namespace engine
