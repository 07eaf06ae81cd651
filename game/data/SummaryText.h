#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Filling the statistics screen's (translated) summary formats.
namespace summarytext {

// Texts are cut to this many bytes.
constexpr size_t kLimit = 511;

// One argument: a number or a text.
struct Argument {
    bool isText;
    long long number;
    std::string text;
};
Argument number(long long value);
Argument text(const std::string& value);

// printf-like filling of "%d", "%s", "%N$d", "%N$s" and "%%". Each argument prints as what it
// is, whatever the conversion letter says, and anything else (an unknown conversion, a position
// out of range) is copied as it stands: a damaged translation can garble its text but never
// read memory it should not. The result is cut to kLimit bytes.
std::string format(const std::string& format, const std::vector<Argument>& arguments);

}  // namespace summarytext
