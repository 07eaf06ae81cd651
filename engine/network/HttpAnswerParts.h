#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {
namespace network {

// The parts of an HTTP answer the engine reads itself, from bytes a server chose. Each reader
// takes one line or value (at most what the library hands over: one header line) and keeps
// nothing; every number is checked before it is used, so no value a server sends overflows.

// "HTTP/1.1 200 OK": the three-digit code and the reason (may be empty). False for anything
// else.
bool parseStatusLine(const std::string& line, int* code, std::string* reason);

// "Name: value" (blanks around the value dropped). False without a colon or with an empty
// name.
bool parseHeaderField(const std::string& line, std::string* name, std::string* value);

// Decimal digits only (blanks around them allowed), at most max; false otherwise, also on
// overflow.
bool parseDecimal(const std::string& text, int64_t max, int64_t* value);

// A Content-Range value "bytes first-last/total" ("*" for an unknown total: -1). False unless
// first <= last and, with a known total, last < total.
struct ContentRange {
    int64_t first = 0;
    int64_t last = 0;
    int64_t total = -1;
};
bool parseContentRange(const std::string& value, ContentRange* range);

// The largest length or offset a server may name: 2^53, beyond any file this program keeps.
constexpr int64_t kMaxAnswerLength = int64_t(1) << 53;

// A validator (an ETag or a Last-Modified date) is a line of its own; what could not be one is
// no validator.
constexpr size_t kMaxValidatorBytes = 1024;
bool isUsableValidator(const std::string& text);
// The validator kept beside a partial download: the whole file when it is a regular file of at
// most kMaxValidatorBytes that is a usable validator; empty otherwise.
std::string readValidator(const std::string& path);

}  // namespace network
}  // namespace engine
