/*
 * Converts progress files to and from vectors of little-endian int32 records, and reads
 * minimum-move files as one byte per puzzle. Null bytes read as nothing.
 */
#include "game/data/ProgressFile.h"

#include "game/data/LittleEndian.h"

#include <algorithm>

namespace progressfile {

size_t decodeRecords(const unsigned char* bytes, size_t length, std::vector<int32_t>* records)
{
    if (bytes == nullptr) {
        return 0;
    }
    // For example, 10 bytes and 4 records give min(2, 4) = 2 reads. Records 2 and 3 keep their old
    // values, and the last 2 bytes are ignored.
    const size_t count = std::min(length / 4, records->size());
    for (size_t i = 0; i < count; ++i) {
        (*records)[i] = littleendian::loadInt32(bytes + 4 * i);
    }
    return count;
}

std::vector<unsigned char> encodeRecords(const std::vector<int32_t>& records)
{
    std::vector<unsigned char> bytes(records.size() * 4);
    for (size_t i = 0; i < records.size(); ++i) {
        littleendian::storeInt32(bytes.data() + 4 * i, records[i]);
    }
    return bytes;
}

std::vector<uint8_t> decodeMinMoves(const unsigned char* bytes, size_t length, size_t count)
{
    std::vector<uint8_t> minMoves(count, 0);
    if (bytes != nullptr) {
        // Bytes beyond count are dropped, and a null buffer leaves every entry 0.
        std::copy(bytes, bytes + std::min(length, count), minMoves.begin());
    }
    return minMoves;
}

}  // namespace progressfile
