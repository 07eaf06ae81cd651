#pragma once

#include "engine/foundation/Data.h"

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/foundation/Rect.h"
#include "engine/foundation/Ref.h"
#include "engine/foundation/Size.h"
#include "engine/platform/PixelFormat.h"

namespace engine {

class GLProgram;
class Image;
class SpriteFrame;
struct FontDefinition;

// One GL texture object with its pixel format, sizes, filtering, premultiplied-alpha flag,
// an optional separate alpha texture (ETC1) and optional nine-patch cap insets.
class Texture2D : public Ref {
public:
    // The layout of the pixels; shared with the image decoders.
    using PixelFormat = engine::PixelFormat;

    // How a format reaches GL.
    struct PixelFormatInfo {
        GLenum internalFormat;
        GLenum format;
        GLenum type;
        int bpp;  // bits per pixel
        bool compressed;
        bool alpha;
    };
    using PixelFormatInfoMap = std::map<PixelFormat, PixelFormatInfo>;

    // One level of pixel data.
    struct MipmapInfo {
        const unsigned char* address = nullptr;
        int len = 0;
    };

    struct NinePatchInfo {
        Rect capInsetSize;
        std::unordered_map<SpriteFrame*, Rect> capInsetMap;  // keys weak
    };

    static const PixelFormatInfoMap& getPixelFormatInfoMap();
    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();

    // Unpack alignment for one level of the given row: 8, 4, 2 or 1 bytes.
    static GLint unpackAlignmentFor(int width, int bitsPerPixel, int levels, bool compressed);
    // Bytes one level of the format needs at the given size (0 for a format without a row).
    static size_t levelDataSize(PixelFormat format, int width, int height);

    // Converts pixels; returns the format reached. When it differs from `from`, *outData is a
    // new malloc'd buffer the caller frees; otherwise *outData is the input.
    static PixelFormat convertDataToFormat(const unsigned char* data, size_t dataLen,
                                           PixelFormat from, PixelFormat to,
                                           unsigned char** outData, size_t* outDataLen);

    Texture2D();
    ~Texture2D() override;

    bool initWithImage(Image* image);
    bool initWithImage(Image* image, PixelFormat format);
    bool initWithData(const void* data, size_t dataLen, PixelFormat format, int pixelsWide,
                      int pixelsHigh, const Size& contentSize);
    bool initWithMipmaps(const MipmapInfo* mipmaps, int count, PixelFormat format, int pixelsWide,
                         int pixelsHigh);
    bool updateWithData(const void* data, int offsetX, int offsetY, int width, int height);
    // The text drawn whole by the device's text renderer (Texture2DText.cpp).
    bool initWithString(const char* text, const FontDefinition& definition);
    // The pixels initWithString uploads: the text drawn by the device at the director's content
    // scale, as RGBA rows, top to bottom. Null data when nothing is drawn.
    static Data renderString(const char* text, const FontDefinition& definition, int* width,
                             int* height, bool* premultiplied);

    void setAliasTexParameters();
    void setAntiAliasTexParameters();

    void setAlphaTexture(Texture2D* alphaTexture);
    Texture2D* getAlphaTexture() const { return alphaTexture_; }
    GLuint getAlphaTextureName() const;

    void addSpriteFrameCapInset(SpriteFrame* spriteFrame, const Rect& capInsets);
    bool isContain9PatchInfo() const { return ninePatchInfo_ != nullptr; }
    Rect getSpriteFrameCapInset(SpriteFrame* spriteFrame) const;

    PixelFormat getPixelFormat() const { return pixelFormat_; }
    int getPixelsWide() const { return pixelsWide_; }
    int getPixelsHigh() const { return pixelsHigh_; }
    GLuint getName() const { return name_; }
    Size getContentSize() const;
    const Size& getContentSizeInPixels() const { return contentSize_; }
    float getMaxS() const { return maxS_; }
    float getMaxT() const { return maxT_; }
    bool hasPremultipliedAlpha() const { return hasPremultipliedAlpha_; }
    bool hasMipmaps() const { return hasMipmaps_; }
    bool isAntiAliased() const { return antialiasEnabled_; }
    int getBitsPerPixelForFormat() const;
    int getBitsPerPixelForFormat(PixelFormat format) const;
    void setGLProgram(GLProgram* program);
    GLProgram* getGLProgram() const { return program_; }
    const std::string& getPath() const { return filePath_; }
    std::string getDescription() const;

private:
    void applyFilters();

    PixelFormat pixelFormat_ = PixelFormat::AUTO;
    int pixelsWide_ = 0;
    int pixelsHigh_ = 0;
    GLuint name_ = 0;
    float maxS_ = 0.0f;
    float maxT_ = 0.0f;
    Size contentSize_;  // in pixels
    bool hasPremultipliedAlpha_ = false;
    bool hasMipmaps_ = false;
    GLProgram* program_ = nullptr;  // retained
    bool antialiasEnabled_ = true;
    std::unique_ptr<NinePatchInfo> ninePatchInfo_;  // owned, made on first inset
    bool valid_ = true;
    std::string filePath_;
    Texture2D* alphaTexture_ = nullptr;  // retained
};

}  // namespace engine
