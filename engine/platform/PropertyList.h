#pragma once

#include "engine/foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {
namespace plist {

// Nesting deeper than this is refused by both readers and by the writer, so whatever the
// engine writes it can read back: the root is at depth 0, its elements at 1, and so on.
constexpr int kMaxDepth = 512;
// Values made from one document at most: a binary list may share one object many times, and
// a few hundred bytes must not unfold into millions of values.
constexpr int64_t kMaxValues = 1 << 20;

// Parses an XML or binary ("bplist00") property list into root. Strings, booleans, numbers,
// arrays and dictionaries convert; dates, data and other objects become NONE. Text is kept
// exactly as written (whitespace-only strings and keys, carriage returns). An integer becomes
// INTEGER when it fits 32 signed bits, UNSIGNED when it fits 32 unsigned bits, otherwise the
// nearest DOUBLE: exact up to 2^53 in magnitude, rounded beyond that (2^64 - 1 reads as
// 2^64). False, with the reason logged, on a malformed document.
bool parse(const unsigned char* data, size_t length, Value* root);
bool parseXml(const unsigned char* data, size_t length, Value* root);
bool parseBinary(const unsigned char* data, size_t length, Value* root);

// XML property-list text of root, dictionary keys sorted. False when a NONE or INT_KEY_MAP
// value lies anywhere in it (the format has no such object) or it nests past kMaxDepth.
bool writeXml(const Value& root, std::string* out);

// The Value a property-list integer becomes (see parse).
Value integerValue(int64_t v);
Value unsignedIntegerValue(uint64_t v);

// Appends a code point as UTF-8.
void appendUtf8(uint32_t codePoint, std::string* out);

// Counts values made from one document against kMaxValues and nesting against kMaxDepth.
class Budget {
public:
    bool take() { return ++made_ <= kMaxValues; }

private:
    int64_t made_ = 0;
};

}  // namespace plist
}  // namespace engine
