#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// An 8-bit RGBA picture with straight (not premultiplied) alpha, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    void resize(int w, int h);
    std::uint8_t* pixel(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
    const std::uint8_t* pixel(int x, int y) const
    {
        return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    }
};

// How a picture is stored in its PNG. Grey kinds keep only the red channel; the palette kind
// takes every distinct RGBA value as one entry (at most 256).
enum class PngLayout { Rgba, GreyAlpha, Grey, Palette };

// Encoding is deterministic: the same picture gives the same bytes, with no time stamp.
bool encodePng(const Image& image, PngLayout layout, std::vector<std::uint8_t>* bytes,
               std::string* error);
bool decodePng(const std::vector<std::uint8_t>& bytes, Image* image, std::string* error);

// File forms; failures are reported with the file name.
bool writePng(const std::string& path, const Image& image, PngLayout layout);
bool readPng(const std::string& path, Image* image);

}  // namespace tools
