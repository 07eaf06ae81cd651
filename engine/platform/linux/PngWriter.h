#pragma once

#include <cstdint>
#include <string>

namespace engine {

// Writes 8-bit RGBA rows (top to bottom) as a PNG file, through a temporary file renamed into
// place. False, logged, when the file cannot be written.
bool writePng(const std::string& path, const uint8_t* rgba, unsigned width, unsigned height);

}  // namespace engine
