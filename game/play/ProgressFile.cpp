/*
 * Converts stored progress between byte buffers and values: records are little-endian 32-bit
 * integers, and minimum-move counts are one byte each.
 */
#include "game/play/ProgressFile.h"

#include <algorithm>

namespace progressfile {

size_t decodeRecords(const unsigned char* bytes, size_t length, std::vector<int32_t>* records)
{
    if (bytes == nullptr) {
        return 0;
    }
    // Only whole 4-byte groups are read, and never more than the vector already holds. Trailing
    // bytes are ignored, and the remaining records keep their old values. For example, the bytes
    // 01 02 00 00 decode to 0x0201 = 513.
    const size_t count = std::min(length / 4, records->size());
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* p = bytes + 4 * i;
        const uint32_t value = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                               static_cast<uint32_t>(p[2]) << 16 |
                               static_cast<uint32_t>(p[3]) << 24;
        (*records)[i] = static_cast<int32_t>(value);
    }
    return count;
}

std::vector<unsigned char> encodeRecords(const std::vector<int32_t>& records)
{
    std::vector<unsigned char> bytes;
    // Writes each record low byte first, which is the layout decodeRecords reads.
    bytes.reserve(records.size() * 4);
    for (int32_t record : records) {
        const uint32_t value = static_cast<uint32_t>(record);
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<unsigned char>(value >> shift));
        }
    }
    return bytes;
}

std::vector<uint8_t> decodeMinMoves(const unsigned char* bytes, size_t length, size_t count)
{
    // A shorter input leaves the tail zero, a longer one is cut to count bytes, and null gives all
    // zeros.
    std::vector<uint8_t> minMoves(count, 0);
    if (bytes != nullptr) {
        std::copy(bytes, bytes + std::min(length, count), minMoves.begin());
    }
    return minMoves;
}

}  // namespace progressfile
