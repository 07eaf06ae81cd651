#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// A PNG read back through libpng as RGBA rows, top to bottom.
struct Png {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<uint8_t> rgba;
};

bool readPng(const std::string& path, Png* out);

}  // namespace testsupport
