#pragma once

#include "engine/foundation/Value.h"

#include <string>

namespace filestest {

// Encodes a value as a binary ("bplist00") property list, the way the platform's writer lays
// it out: objects parent first, 1-byte offsets where they fit. Test input only.
std::string encodeBinaryPlist(const engine::Value& root);

}  // namespace filestest
