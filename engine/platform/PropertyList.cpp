/*
 * Maps property-list integers onto the narrowest Value that holds them and encodes code points as
 * UTF-8, for both readers. parse picks the binary reader when the data begins with the eight-byte
 * binary magic, and the XML reader otherwise.
 */
#include "engine/platform/PropertyList.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace engine {
namespace plist {

Value integerValue(int64_t v)
{
    if (v >= INT_MIN && v <= INT_MAX) {
        return Value(static_cast<int>(v));
    }
    // Example: 3000000000 is past INT_MAX but within UINT_MAX, so it becomes UNSIGNED; -3000000000
    // falls through to a double.
    if (v > 0 && v <= static_cast<int64_t>(UINT_MAX)) {
        return Value(static_cast<unsigned int>(v));
    }
    return Value(static_cast<double>(v));
}

Value unsignedIntegerValue(uint64_t v)
{
    // Above INT64_MAX only a double can hold it: 2^64 - 1 rounds to 2^64.
    if (v <= static_cast<uint64_t>(INT64_MAX)) {
        return integerValue(static_cast<int64_t>(v));
    }
    return Value(static_cast<double>(v));
}

void appendUtf8(uint32_t cp, std::string* out)
{
    if (cp < 0x80) {
        out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        // Three bytes cover U+0800 to U+FFFF: U+20AC gives E2 82 AC.
        out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool parse(const unsigned char* data, size_t length, Value* root)
{
    static const char kBinaryMagic[] = "bplist00";
    if (data != nullptr && length >= 8 && std::memcmp(data, kBinaryMagic, 8) == 0) {
        return parseBinary(data, length, root);
    }
    return parseXml(data, length, root);
}

}  // namespace plist
}  // namespace engine
