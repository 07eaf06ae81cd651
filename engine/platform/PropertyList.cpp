#include "engine/platform/PropertyList.h"

#include <climits>
#include <cstring>

namespace engine {
namespace plist {

Value integerValue(int64_t v)
{
    if (v >= INT_MIN && v <= INT_MAX) {
        return Value(static_cast<int>(v));
    }
    if (v > 0 && v <= static_cast<int64_t>(UINT_MAX)) {
        return Value(static_cast<unsigned int>(v));
    }
    return Value(static_cast<double>(v));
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
