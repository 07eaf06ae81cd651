/*
 * Renders a string to RGBA8888 bytes through the platform device and uploads them as a one-level
 * texture. renderString turns the font definition's alignments into the device's code and scales
 * its sizes to pixels by the director's content scale. It then asks Device for the bytes.
 * initWithString converts those bytes when the default alpha format is neither AUTO nor RGBA8888,
 * uploads them, and frees any buffer the conversion made.
 */
#include "engine/foundation/Director.h"
#include "engine/platform/Device.h"
#include "engine/platform/FontDefinition.h"
#include "engine/renderer/Texture2D.h"

#include <cstdlib>

namespace engine {

namespace {

// The device's alignment code: vertical in the high nibble, horizontal in the low one.
bool alignmentCode(const FontDefinition& definition, unsigned* code)
{
    unsigned vertical = 0;
    switch (definition.vertAlignment) {
    case TextVAlignment::TOP: vertical = 0x10; break;
    case TextVAlignment::CENTER: vertical = 0x30; break;
    case TextVAlignment::BOTTOM: vertical = 0x20; break;
    // An unknown vertical alignment makes renderString return null Data, so nothing renders.
    default: return false;
    }
    // Example: CENTER vertically and RIGHT horizontally give 0x30 | 2 = 0x32.
    unsigned horizontal = 1;
    switch (definition.alignment) {
    case TextHAlignment::LEFT: horizontal = 1; break;
    case TextHAlignment::CENTER: horizontal = 3; break;
    case TextHAlignment::RIGHT: horizontal = 2; break;
    }
    *code = vertical | horizontal;
    return true;
}

}  // namespace

Data Texture2D::renderString(const char* text, const FontDefinition& definition, int* width,
                             int* height, bool* premultiplied)
{
    // Null or empty text gives null Data, which initWithString treats as failure.
    if (text == nullptr || text[0] == '\0') return Data();
    unsigned code = 0;
    if (!alignmentCode(definition, &code)) return Data();

    // The renderer works in pixels.
    Director* director = Director::getInstanceIfExists();
    // With no director, points and pixels are equal.
    const float scale = director != nullptr ? director->getContentScaleFactor() : 1.0f;
    FontDefinition pixels = definition;
    // The product is truncated: size 13 at scale 1.5 gives 19.5, stored as 19.
    pixels.fontSize = static_cast<int>(static_cast<float>(definition.fontSize) * scale);
    pixels.lineSpacing *= scale;
    pixels.dimensions.width *= scale;
    pixels.dimensions.height *= scale;
    pixels.stroke.size *= scale;
    // Only this pixel copy loses the shadow; the caller's definition is untouched.
    pixels.shadow.enabled = false;
    return Device::getTextureDataForText(text, pixels, code, width, height, premultiplied);
}

bool Texture2D::initWithString(const char* text, const FontDefinition& definition)
{
    int width = 0;
    int height = 0;
    bool premultiplied = false;
    Data data = renderString(text, definition, &width, &height, &premultiplied);
    if (data.isNull()) return false;

    PixelFormat format = getDefaultAlphaPixelFormat();
    const unsigned char* pixelData = data.getBytes();
    size_t pixelLength = static_cast<size_t>(data.getSize());
    unsigned char* converted = nullptr;
    if (format != PixelFormat::AUTO && format != PixelFormat::RGBA8888) {
        format = convertDataToFormat(pixelData, pixelLength, PixelFormat::RGBA8888, format,
                                     &converted, &pixelLength);
        // A new buffer from the conversion replaces the device bytes for the upload and is freed
        // at the end.
        if (converted != pixelData) pixelData = converted;
    } else {
        format = PixelFormat::RGBA8888;
    }
    MipmapInfo level;
    level.address = pixelData;
    level.len = static_cast<int>(pixelLength);
    const bool done = initWithMipmaps(&level, 1, format, width, height);
    if (converted != nullptr && converted != data.getBytes()) std::free(converted);
    // Recorded whether or not the upload succeeded.
    hasPremultipliedAlpha_ = premultiplied;
    return done;
}

}  // namespace engine
