#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace gltest {

// Writes an uncompressed side x side 32-bit TGA (side below 65536) into the test's temporary
// folder and returns its path.
inline std::string writeTga(const std::string& name, int side = 2)
{
    const std::string path = testing::TempDir() + name;
    const auto low = static_cast<unsigned char>(side & 0xff);
    const auto high = static_cast<unsigned char>(side >> 8);
    const unsigned char header[18] = {0, 0, 2, 0,   0,    0,   0,    0,  0,
                                      0, 0, 0, low, high, low, high, 32, 8};
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header), sizeof(header));
    const std::vector<unsigned char> bgra = {0, 0, 255, 255};
    for (int i = 0; i < side * side; ++i) {
        out.write(reinterpret_cast<const char*>(bgra.data()), 4);
    }
    return path;
}

}  // namespace gltest
