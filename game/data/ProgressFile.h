#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Progress (".mvs") and minimum-move files: fixed-width little-endian values, no header.
namespace progressfile {

// Overwrites records[i] with the i-th little-endian int32 of the bytes, for as many whole
// values as both hold: a short file leaves the tail unchanged, a long one is cut, a trailing
// partial value is ignored. Answers how many records were read.
size_t decodeRecords(const unsigned char* bytes, size_t length, std::vector<int32_t>* records);
std::vector<unsigned char> encodeRecords(const std::vector<int32_t>& records);

// One unsigned byte per puzzle: count bytes, 0 where the file has none.
std::vector<uint8_t> decodeMinMoves(const unsigned char* bytes, size_t length, size_t count);

}  // namespace progressfile
