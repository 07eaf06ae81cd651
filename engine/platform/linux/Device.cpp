/*
 * Answers device questions for the simulated desktop device. The screen density follows the
 * simulated target platform, and accelerometer settings are passed to the shared accelerometer
 * dispatcher. Text is copied into a TextStyle and rasterized by TextRenderer, with the GL maximum
 * texture side as its size limit. Both the density and the texture side are worked out on first
 * use and then cached in file statics.
 */
#include "engine/platform/Device.h"

#include "engine/platform/linux/AccelerometerDispatcher.h"
#include "engine/platform/linux/SimulatedDevice.h"
#include "engine/platform/linux/TextRenderer.h"

#include <GLES2/gl2.h>

namespace engine {

namespace {

// Screen densities at scale 1, in dots per inch; the simulated devices are all 2x.
constexpr int kPhoneDensity = 163;
constexpr int kTabletDensity = 132;
constexpr int kScreenScale = static_cast<int>(SimulatedDevice::kScreenScale);
// Texture side assumed when no GL context is current to ask, in pixels.
constexpr unsigned kFallbackMaxTextureSize = 2048;

// Stays -1 until getDPI first computes it; after that the target platform is not consulted again.
int s_dpi = -1;

unsigned maxTextureSize()
{
    // GL is asked only while a context is current, and the answer is cached only once it is
    // positive. Until then every call tries again and answers kFallbackMaxTextureSize.
    static unsigned queried = 0;
    if (queried == 0 && SimulatedDevice::hasCurrentContext()) {
        GLint size = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
        if (size > 0) {
            queried = static_cast<unsigned>(size);
        }
    }
    return queried != 0 ? queried : kFallbackMaxTextureSize;
}

unsigned toPixels(float length)
{
    // Negative, zero and NaN lengths give 0; positive ones are truncated, so 99.9 gives 99.
    return length > 0.0f ? static_cast<unsigned>(length) : 0u;
}

}  // namespace

int Device::dpiForPlatform(int targetPlatform)
{
    // Target platform 5 gets the tablet density and any other gets the phone one. With scale 2, 5
    // gives 264 and any other value gives 326.
    return kScreenScale * (targetPlatform == 5 ? kTabletDensity : kPhoneDensity);
}

int Device::getDPI()
{
    if (s_dpi < 0) {
        s_dpi = dpiForPlatform(SimulatedDevice::options().targetPlatform());
    }
    return s_dpi;
}

void Device::setAccelerometerEnabled(bool enabled)
{
    AccelerometerDispatcher::sharedAccelerometerDispatcher()->setAccelerometerEnabled(enabled);
}

void Device::setAccelerometerInterval(float seconds)
{
    AccelerometerDispatcher::sharedAccelerometerDispatcher()->setAccelerometerInterval(seconds);
}

void Device::setTextLanguage(const std::string& code)
{
    TextRenderer::setTextLanguage(code);
}

Data Device::getTextureDataForText(const char* text, const FontDefinition& definition,
                                   unsigned alignment, int* width, int* height,
                                   bool* hasPremultipliedAlpha)
{
    Data data;
    // A null text, like a failed render below, returns an empty Data and leaves every
    // out-parameter untouched.
    if (text == nullptr) {
        return data;
    }
    TextStyle style;
    style.fontName = definition.fontName;
    style.fontSize = static_cast<float>(definition.fontSize);
    style.lineSpacing = definition.lineSpacing;
    // The box dimensions become whole pixels, with 0 for a side that is not positive.
    style.width = toPixels(definition.dimensions.width);
    style.height = toPixels(definition.dimensions.height);
    style.fill[0] = definition.fillColor.r;
    style.fill[1] = definition.fillColor.g;
    style.fill[2] = definition.fillColor.b;
    style.fill[3] = definition.fillAlpha;
    style.stroke = definition.stroke.enabled;
    style.strokeColor[0] = definition.stroke.color.r;
    style.strokeColor[1] = definition.stroke.color.g;
    style.strokeColor[2] = definition.stroke.color.b;
    style.strokeColor[3] = definition.stroke.alpha;
    style.strokeSize = definition.stroke.size;
    style.wrap = definition.enableWrap;
    style.overflow = definition.overflow;
    style.alignment = alignment;
    style.maxSize = maxTextureSize();

    TextBitmap bitmap;
    if (!TextRenderer::render(text, style, &bitmap)) {
        return data;
    }
    data.move(bitmap.pixels);
    if (width != nullptr) {
        *width = static_cast<int>(bitmap.width);
    }
    if (height != nullptr) {
        *height = static_cast<int>(bitmap.height);
    }
    // Each out-pointer is optional. Every successful render reports premultiplied alpha as true.
    if (hasPremultipliedAlpha != nullptr) {
        *hasPremultipliedAlpha = true;
    }
    return data;
}

}  // namespace engine
