/*
 * Parses the few pieces of an HTTP answer the engine reads itself: the status line, header fields,
 * decimal numbers and Content-Range values, plus the validator stored beside a partial download.
 * Each reader works on one string and trims only spaces and tabs. It writes its outputs only after
 * every check has passed, so a false return leaves them untouched. parseContentRange relies on
 * parseDecimal capped at kMaxAnswerLength, and readValidator ends in isUsableValidator.
 */
#include "engine/network/HttpAnswerParts.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdint>
#include <cstdio>

namespace engine {
namespace network {

namespace {

bool isAnswerBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Only spaces and tabs are removed, so a CR or LF left on the text stays in it. Text made only of
// blanks comes back empty because the two loops meet.
std::string trimAnswerBlanks(const std::string& text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && isAnswerBlank(text[first])) {
        ++first;
    }
    while (last > first && isAnswerBlank(text[last - 1])) {
        --last;
    }
    return text.substr(first, last - first);
}

bool isAnswerDigit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

bool parseStatusLine(const std::string& line, int* code, std::string* reason)
{
    // "HTTP/" then a version without blanks, one blank, three digits, then a blank or the end.
    if (line.compare(0, 5, "HTTP/") != 0) {
        return false;
    }
    // The first blank after "HTTP/" ends the version and must leave room for three digits. For
    // "HTTP/1.1 200 OK" the blank is at 8, the digits are 9 to 11, a blank sits at 12, and " OK"
    // is trimmed to "OK". "HTTP/2 404" ends right after its digits and gets an empty reason.
    size_t blank = line.find(' ', 5);
    if (blank == std::string::npos || blank + 4 > line.size()) {
        return false;
    }
    int parsed = 0;
    for (size_t i = blank + 1; i < blank + 4; ++i) {
        if (!isAnswerDigit(line[i])) {
            return false;
        }
        parsed = parsed * 10 + (line[i] - '0');
    }
    if (blank + 4 < line.size() && line[blank + 4] != ' ') {
        return false;
    }
    *code = parsed;
    *reason = blank + 5 <= line.size() ? trimAnswerBlanks(line.substr(blank + 4)) : std::string();
    return true;
}

bool parseHeaderField(const std::string& line, std::string* name, std::string* value)
{
    // Only the first colon splits the line, so a value that holds colons of its own, such as a
    // time, keeps them.
    size_t colon = line.find(':');
    if (colon == std::string::npos) {
        return false;
    }
    std::string field = trimAnswerBlanks(line.substr(0, colon));
    if (field.empty()) {
        return false;
    }
    *name = field;
    *value = trimAnswerBlanks(line.substr(colon + 1));
    return true;
}

bool parseDecimal(const std::string& text, int64_t max, int64_t* value)
{
    const std::string digits = trimAnswerBlanks(text);
    if (digits.empty() || max < 0) {
        return false;
    }
    int64_t parsed = 0;
    for (char c : digits) {
        if (!isAnswerDigit(c)) {
            return false;
        }
        // With max 255, parsed 25 and digit 6 give (255-6)/10 = 24, which is below 25, so the text
        // is refused because 256 would pass the limit. Digit 5 gives 25, which is not above, so
        // 255 is kept.
        const int64_t digit = c - '0';
        // parsed * 10 + digit <= max, asked without computing it.
        if (parsed > (max - digit) / 10) {
            return false;
        }
        parsed = parsed * 10 + digit;
    }
    *value = parsed;
    return true;
}

bool parseContentRange(const std::string& value, ContentRange* range)
{
    const std::string text = trimAnswerBlanks(value);
    if (text.compare(0, 6, "bytes ") != 0) {
        return false;
    }
    size_t dash = text.find('-', 6);
    size_t slash = text.find('/', 6);
    if (dash == std::string::npos || slash == std::string::npos || dash > slash) {
        return false;
    }
    ContentRange parsed;
    if (!parseDecimal(text.substr(6, dash - 6), kMaxAnswerLength, &parsed.first) ||
        !parseDecimal(text.substr(dash + 1, slash - dash - 1), kMaxAnswerLength, &parsed.last) ||
        parsed.first > parsed.last) {
        return false;
    }
    const std::string total = text.substr(slash + 1);
    if (total == "*") {
        parsed.total = -1;
    } else if (!parseDecimal(total, kMaxAnswerLength, &parsed.total) ||
               parsed.last >= parsed.total) {
        return false;
    }
    *range = parsed;
    return true;
}

bool isUsableValidator(const std::string& text)
{
    if (text.empty() || text.size() > kMaxValidatorBytes) {
        return false;
    }
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) {
            return false;
        }
    }
    return true;
}

std::string readValidator(const std::string& path)
{
    struct stat info;
    // The size is checked before the file is opened, so a large file is never read, and a
    // directory or other non-regular path gives an empty string.
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<uint64_t>(info.st_size) > kMaxValidatorBytes) {
        return std::string();
    }
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return std::string();
    }
    // One byte more than the cap is read. If the file grew after the stat, got reaches 1025 and
    // the text is dropped rather than cut short.
    char buffer[kMaxValidatorBytes + 1];
    size_t got = std::fread(buffer, 1, sizeof buffer, file);
    std::fclose(file);
    std::string text(buffer, got > kMaxValidatorBytes ? 0 : got);
    return isUsableValidator(text) ? text : std::string();
}

}  // namespace network
}  // namespace engine
