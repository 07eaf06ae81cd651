/*
 * Reads and writes 32-bit integers and 64-bit doubles as little-endian bytes by shifting, so
 * neither the host's byte order nor alignment matters.
 */
#pragma once

#include <cstdint>
#include <cstring>

// Fixed-width little-endian values of the game's binary files, whatever the host's order.
namespace littleendian {

inline int32_t loadInt32(const unsigned char* p)
{
    // Each byte is widened to uint32_t before shifting, so p[3] << 24 never shifts into a signed
    // int's sign bit.
    const uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                       static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    return static_cast<int32_t>(v);
}

inline void storeInt32(unsigned char* p, int32_t value)
{
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<unsigned char>(v >> (8 * i));
    }
}

inline double loadDouble(const unsigned char* p)
{
    uint64_t v = 0;
    // Folding from p[7] down leaves p[0] in the lowest 8 bits.
    for (int i = 7; i >= 0; --i) {
        v = v << 8 | p[i];
    }
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
}

inline void storeDouble(unsigned char* p, double d)
{
    uint64_t v;
    std::memcpy(&v, &d, sizeof v);
    for (int i = 0; i < 8; ++i) {
        p[i] = static_cast<unsigned char>(v >> (8 * i));
    }
}

}  // namespace littleendian
