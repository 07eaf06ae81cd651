/*
 * Converts colour components between bytes and floats, and builds every cross-type constructor and
 * comparison on these two conversions.
 */
#include "engine/foundation/Color.h"

namespace engine {

namespace {

constexpr double kByteScale = 255.0;

}  // namespace

uint8_t colorFloatToByte(float component)
{
    // Out-of-range floats clamp rather than wrap: 1.5 is full intensity, not 126.
    const double scaled = component * kByteScale;
    // A negated test, so NaN, which fails every comparison, gives 0 along with zero and negatives.
    if (!(scaled > 0.0)) {
        return 0;
    }
    if (scaled >= kByteScale) {
        return 255;
    }
    // Truncated, not rounded: 0.5 scales to 127.5 and gives 127.
    return static_cast<uint8_t>(static_cast<int32_t>(scaled));
}

float colorByteToFloat(uint8_t component)
{
    return static_cast<float>(component / kByteScale);
}

Color3B::Color3B(const Color4B& color) : r(color.r), g(color.g), b(color.b) {}

Color3B::Color3B(const Color4F& color)
    : r(colorFloatToByte(color.r)), g(colorFloatToByte(color.g)), b(colorFloatToByte(color.b))
{
}

Color4B::Color4B(const Color4F& color)
    : r(colorFloatToByte(color.r)),
      g(colorFloatToByte(color.g)),
      b(colorFloatToByte(color.b)),
      a(colorFloatToByte(color.a))
{
}

bool Color4B::operator!=(const Color4F& other) const
{
    // Compared as bytes, so 0.5 and 0.501, both truncating to 127, count as equal.
    return *this != Color4B(other);
}

Color4F::Color4F(const Color3B& color, float alpha)
    : r(colorByteToFloat(color.r)),
      g(colorByteToFloat(color.g)),
      b(colorByteToFloat(color.b)),
      a(alpha)
{
}

bool Color4F::operator!=(const Color4B& other) const
{
    // Compared as floats, so 0.5 differs from every byte: 127 gives about 0.498 and 128 about
    // 0.502.
    return r != colorByteToFloat(other.r) || g != colorByteToFloat(other.g) ||
           b != colorByteToFloat(other.b) || a != colorByteToFloat(other.a);
}

}  // namespace engine
