/*
 * Turns the plain text of a settings file into entries and back, and reads values as numbers held
 * to a range. parse and serialize are inverses for keys without ':' or '\n' and non-empty values
 * without '\n'.
 */
#include "game/data/SettingsText.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace settingstext {

namespace {

int held(int64_t value)
{
    // Clamps to the int range: 3000000000 gives INT_MAX.
    return static_cast<int>(std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, value)));
}

}  // namespace

void parse(const std::string& text, Entries* entries)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const size_t colon = text.find(':', start);
        // The colon may lie in a later line, hence colon < end. Example: "a:b:c\nd\n" gives a =
        // "b:c" and skips "d"; ":x" gives the empty key.
        if (colon < end && colon + 1 < end) {
            (*entries)[text.substr(start, colon - start)] = text.substr(colon + 1, end - colon - 1);
        }
        start = end + 1;
    }
}

std::string serialize(const Entries& entries)
{
    std::string text;
    for (const auto& entry : entries) {
        text += entry.first;
        text += ':';
        text += entry.second;
        text += '\n';
    }
    return text;
}

int64_t readInteger(const std::string& value)
{
    errno = 0;
    char* end = nullptr;
    const long long number = std::strtoll(value.c_str(), &end, 10);
    // strtoll skips leading white space and gives LLONG_MAX or LLONG_MIN on overflow; no digits at
    // all give 0.
    return end == value.c_str() ? 0 : static_cast<int64_t>(number);
}

int readInt(const std::string& value)
{
    return held(readInteger(value));
}

int addHeld(int a, int b)
{
    // Widening before adding means INT_MAX + 1 gives INT_MAX instead of overflowing.
    return held(static_cast<int64_t>(a) + b);
}

int subtractHeld(int a, int b)
{
    return held(static_cast<int64_t>(a) - b);
}

}  // namespace settingstext
