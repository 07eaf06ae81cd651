#pragma once

namespace engine {

// What the GPU can sample directly, as far as image decoding cares: compressed families it
// can keep, BGRA uploads and non-power-of-two sizes. The engine configuration answers these
// once the GL context exists; until one is installed, images assume no compressed family, no
// BGRA8888 and full non-power-of-two support.
class TextureCapabilities {
public:
    virtual ~TextureCapabilities() = default;
    virtual bool supportsPVRTC() const = 0;
    virtual bool supportsETC() const = 0;
    virtual bool supportsS3TC() const = 0;
    virtual bool supportsATITC() const = 0;
    virtual bool supportsBGRA8888() const = 0;
    virtual bool supportsNPOT() const = 0;
};

}  // namespace engine
