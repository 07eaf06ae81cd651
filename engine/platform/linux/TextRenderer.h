#pragma once

#include "engine/foundation/Data.h"

#include <cstdint>
#include <string>

namespace engine {

// How one string is drawn; all lengths in bitmap pixels.
struct TextStyle {
    std::string fontName;
    float fontSize = 0.0f;                   // em size
    float lineSpacing = 0.0f;                // added between lines
    unsigned width = 0;                      // bitmap width; 0 = as wide as the text
    unsigned height = 0;                     // bitmap height; 0 = as tall as the text
    uint8_t fill[4] = {255, 255, 255, 255};  // red, green, blue, alpha
    bool stroke = false;
    uint8_t strokeColor[4] = {0, 0, 0, 255};
    float strokeSize = 0.0f;  // stroke line width, centred on the outline
    bool wrap = true;
    int overflow = 0;  // 0 none, 1 clamp, 2 shrink
    unsigned alignment =
        0x11;  // low nibble 1 left, 2 right, 3 centre; high nibble 1 top, 2 bottom, 3 centre
    unsigned maxSize = 0;  // largest bitmap side (the GL texture limit); 0 = no limit
};

// Premultiplied RGBA, rows top to bottom.
struct TextBitmap {
    Data pixels;
    unsigned width = 0;
    unsigned height = 0;
};

// The device text renderer: lays out UTF-8 text with FreeType and HarfBuzz (font-name map,
// per-script stand-in faces, word wrapping, alignment, line spacing, shrink to fit) and draws it
// with an optional stroke. Safe from any thread (one renderer runs at a time).
class TextRenderer {
public:
    // False (and the bitmap untouched) for null or invalid text, no font, or nothing to draw.
    static bool render(const char* text, const TextStyle& style, TextBitmap* out);

    // Folder searched first for font files (the bundle's "font/"); the system's font folders
    // follow it.
    static void setFontDirectory(const std::string& dir);

    // The language the texts are written in ("ja", "ko", "zh-Hans", "zh-Hant"): Han characters
    // take its glyph forms, as the system's font matching does by language.
    static void setTextLanguage(const std::string& code);
};

}  // namespace engine
