#pragma once

#include "engine/foundation/Color.h"
#include "engine/foundation/Size.h"

#include <cstdint>
#include <string>

namespace engine {

enum class TextHAlignment { LEFT = 0, CENTER = 1, RIGHT = 2 };
enum class TextVAlignment { TOP = 0, CENTER = 1, BOTTOM = 2 };

struct FontShadow {
    bool enabled = false;
    Size offset;           // in points
    float blur = 0.0f;     // radius in points
    float opacity = 0.0f;  // 0 to 1
};

struct FontStroke {
    bool enabled = false;
    Color3B color = Color3B::BLACK;
    uint8_t alpha = 255;
    float size = 0.0f;  // line width
};

// Describes text drawn whole by the device's text renderer: what labels with system fonts fill
// in and textures made from text consume. Lengths are points until the texture code scales them
// to pixels for the renderer.
struct FontDefinition {
    std::string fontName;
    int fontSize = 0;
    TextHAlignment alignment = TextHAlignment::CENTER;
    TextVAlignment vertAlignment = TextVAlignment::TOP;
    float lineSpacing = 0.0f;
    Size dimensions;  // 0 = as large as the text
    Color3B fillColor = Color3B::WHITE;
    uint8_t fillAlpha = 255;
    FontShadow shadow;
    FontStroke stroke;
    bool enableWrap = true;
    int overflow = 0;  // 0 none, 1 clamp, 2 shrink
};

}  // namespace engine
