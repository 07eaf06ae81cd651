#pragma once

#include "engine/foundation/Value.h"

#include <cstddef>
#include <string>
#include <vector>

// The binary property-list form of a keyed archive ("bplist00" with the $archiver, $top,
// $objects and $version keys): the form the older settings archives were stored in.
namespace keyedarchive {

// Objects and nesting a reader accepts from one archive.
constexpr size_t kMaxObjects = 1 << 16;
constexpr int kMaxDepth = 64;

// Decodes the object stored under rootKey of $top. Strings, numbers, booleans, arrays and
// dictionaries (plain and mutable) convert; other objects become NONE. False, with the reason
// in error, on a malformed archive (bad offsets, cycles, references out of range, ...).
bool read(const unsigned char* data, size_t length, const std::string& rootKey,
          engine::Value* root, std::string* error);

// A keyed archive of value under rootKey. Maps become dictionaries, vectors arrays, texts
// strings, integers and booleans numbers; NONE values are left out.
std::vector<unsigned char> write(const engine::Value& value, const std::string& rootKey);

}  // namespace keyedarchive
