#pragma once

#include "engine/foundation/Data.h"
#include "engine/platform/FontDefinition.h"

#include <string>

namespace engine {

// Services of the device the game runs on: screen density, the accelerometer and the
// system-font text renderer.
class Device {
public:
    // Dots per inch of the simulated screen, computed once.
    static int getDPI();
    // The density of a device with this target platform code (4 phone, 5 tablet) at 2x.
    static int dpiForPlatform(int targetPlatform);

    static void setAccelerometerEnabled(bool enabled);
    static void setAccelerometerInterval(float seconds);

    // Renders the text as premultiplied RGBA rows, top to bottom. The definition's lengths are
    // pixels here. The alignment code's low nibble is horizontal (1 left, 2 right, 3 centre),
    // the next one vertical (1 top, 2 bottom, 3 centre). Empty data, outputs untouched, when
    // there is nothing to draw.
    static Data getTextureDataForText(const char* text, const FontDefinition& definition,
                                      unsigned alignment, int* width, int* height,
                                      bool* hasPremultipliedAlpha);

    // The language the game's texts are written in (a code such as "ja" or "zh-Hant"): text in
    // a script that several languages share (Han) is drawn with that language's glyph forms.
    static void setTextLanguage(const std::string& code);

    Device() = delete;
};

}  // namespace engine
