/*
 * Fills translated summary formats with numbers and texts. Plain characters are copied, each '%'
 * is tried as "%%", then as a positional or sequential "d" or "s" conversion, and anything it
 * cannot fill is copied as it stands.
 */
#include "game/data/SummaryText.h"

#include <cctype>

namespace summarytext {

Argument number(long long value)
{
    return {false, value, std::string()};
}

Argument text(const std::string& value)
{
    return {true, 0, value};
}

std::string format(const std::string& format, const std::vector<Argument>& arguments)
{
    std::string out;
    size_t next = 0;
    size_t i = 0;
    while (i < format.size()) {
        if (format[i] != '%') {
            out += format[i++];
            continue;
        }
        // Checked before conversions, so "%%d" prints "%d" and consumes no argument.
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        size_t j = i + 1;
        size_t position = 0;
        // Digits stop being read once the position passes the argument count: with 3 arguments,
        // "%12$d" stops at 12, finds no '$', and falls back to the next sequential argument.
        while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) {
            position = position * 10 + static_cast<size_t>(format[j] - '0');
            if (position > arguments.size()) {
                break;
            }
            ++j;
        }
        size_t index;
        // "%2$s" needs at least one digit, a '$' and a position of 1 or more; "%0$s" falls back to
        // sequential use.
        if (j > i + 1 && j < format.size() && format[j] == '$' && position >= 1) {
            index = position - 1;
            ++j;
        } else {
            j = i + 1;
            index = next++;
        }
        if (j < format.size() && (format[j] == 'd' || format[j] == 's') &&
            index < arguments.size()) {
            const Argument& argument = arguments[index];
            // The argument's own kind decides the output, so a text given to "%d" still prints as
            // text.
            out += argument.isText ? argument.text : std::to_string(argument.number);
            i = j + 1;
        } else {
            // Only the '%' is copied; the rest of the unfilled conversion is copied as plain
            // characters on later passes.
            out += format[i++];
        }
    }
    if (out.size() > kLimit) {
        out.resize(kLimit);
    }
    return out;
}

}  // namespace summarytext
