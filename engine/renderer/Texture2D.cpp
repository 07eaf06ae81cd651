/*
 * Uploads pixel data into one GL texture and keeps the state needed to draw it. initWithMipmaps is
 * the path to GL. It looks the format up in the static table and checks each level's length
 * against levelDataSize before any GL call. It then makes a fresh texture name, sets filters from
 * hasMipmaps_ and antialiasEnabled_, uploads each level, and only after that records sizes and
 * format. initWithData wraps it for one level. The filter setters and updateWithData work on that
 * recorded name and format. The default alpha pixel format is one file-wide value shared by all
 * textures.
 */
#include "engine/renderer/Texture2D.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstdio>

#include "engine/foundation/Log.h"
#include "engine/platform/ProgramEnd.h"
#include "engine/renderer/GLApi.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderHost.h"
#include "engine/renderer/Retained.h"

namespace engine {

namespace {

// Read by initWithImage(Image*) and stays AUTO until set, so by default images keep their own
// format.
Texture2D::PixelFormat defaultAlphaPixelFormat = Texture2D::PixelFormat::AUTO;

// The source line reported with GL errors after the filters are set.
constexpr int kFilterErrorLine = 665;

// PVRTC blocks cover at least 8x8 (4 bpp) or 16x8 (2 bpp) pixels at any level size.
constexpr int kPvrtc4MinWidth = 8;
constexpr int kPvrtc2MinWidth = 16;
constexpr int kPvrtcMinHeight = 8;

}  // namespace

const Texture2D::PixelFormatInfoMap& Texture2D::getPixelFormatInfoMap()
{
    // Built once on first call. The compressed rows carry placeholder format and type values; only
    // internalFormat reaches GL for them, through compressedTexImage2D.
    static const PixelFormatInfoMap table = {
        {PixelFormat::BGRA8888, {GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 32, false, true}},
        {PixelFormat::RGBA8888, {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, false, true}},
        {PixelFormat::RGBA4444, {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, false, true}},
        {PixelFormat::RGB5A1, {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, false, true}},
        {PixelFormat::RGB565, {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false, false}},
        {PixelFormat::RGB888, {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 24, false, false}},
        {PixelFormat::A8, {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8, false, false}},
        {PixelFormat::I8, {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false, false}},
        {PixelFormat::AI88,
         {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, false, true}},
        {PixelFormat::PVRTC2,
         {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0xFFFFFFFF, 0xFFFFFFFF, 2, true, false}},
        {PixelFormat::PVRTC2A,
         {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0xFFFFFFFF, 0xFFFFFFFF, 2, true, true}},
        {PixelFormat::PVRTC4,
         {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0xFFFFFFFF, 0xFFFFFFFF, 4, true, false}},
        {PixelFormat::PVRTC4A,
         {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0xFFFFFFFF, 0xFFFFFFFF, 4, true, true}},
    };
    return table;
}

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format)
{
    defaultAlphaPixelFormat = format;
}

Texture2D::PixelFormat Texture2D::getDefaultAlphaPixelFormat()
{
    return defaultAlphaPixelFormat;
}

GLint Texture2D::unpackAlignmentFor(int width, int bitsPerPixel, int levels, bool compressed)
{
    // Mipmapped or compressed data gets alignment 1 because each level's rows differ in length.
    if (levels != 1 || compressed) {
        return 1;
    }
    // A 30-pixel RGB888 row is 90 bytes: 90 % 8 and 90 % 4 are 2, 90 % 2 is 0, so alignment 2.
    const unsigned rowBytes = static_cast<unsigned>(width) * bitsPerPixel / 8;
    if (rowBytes % 8 == 0) {
        return 8;
    }
    if (rowBytes % 4 == 0) {
        return 4;
    }
    if (rowBytes % 2 == 0) {
        return 2;
    }
    return 1;
}

size_t Texture2D::levelDataSize(PixelFormat format, int width, int height)
{
    const auto& table = getPixelFormatInfoMap();
    auto it = table.find(format);
    // Sizes of zero or less and formats outside the table give 0.
    if (it == table.end() || width <= 0 || height <= 0) {
        return 0;
    }
    const PixelFormatInfo& info = it->second;
    size_t w = static_cast<size_t>(width);
    size_t h = static_cast<size_t>(height);
    if (info.compressed) {
        // A small compressed level is padded to the block minimum: PVRTC4 at 4 x 4 counts as 8 x
        // 8, giving 32 bytes, and PVRTC2 at 4 x 4 counts as 16 x 8, also 32 bytes.
        const size_t minWidth = info.bpp == 2 ? kPvrtc2MinWidth : kPvrtc4MinWidth;
        w = std::max(w, minWidth);
        h = std::max(h, static_cast<size_t>(kPvrtcMinHeight));
        return w * h * info.bpp / 8;
    }
    // For example, RGB565 at 10 x 10 gives 10 * 10 * 16 / 8 = 200 bytes.
    return w * h * info.bpp / 8;
}

Texture2D::Texture2D() = default;

// Releases both retained objects and deletes the GL name only if one was made.
Texture2D::~Texture2D()
{
    if (alphaTexture_ != nullptr) {
        alphaTexture_->release();
    }
    if (program_ != nullptr) {
        program_->release();
    }
    if (name_ != 0) {
        GL::deleteTexture(name_);
    }
}

bool Texture2D::initWithData(const void* data, size_t dataLen, PixelFormat format, int pixelsWide,
                             int pixelsHigh, const Size& contentSize)
{
    (void)contentSize;
    MipmapInfo level;
    level.address = static_cast<const unsigned char*>(data);
    // MipmapInfo::len is an int, so the length is clamped. A longer buffer still passes as long as
    // the level fits in the clamped length.
    level.len = static_cast<int>(std::min<size_t>(dataLen, INT32_MAX));
    return initWithMipmaps(&level, 1, format, pixelsWide, pixelsHigh);
}

bool Texture2D::initWithMipmaps(const MipmapInfo* mipmaps, int count, PixelFormat format,
                                int pixelsWide, int pixelsHigh)
{
    const auto& table = getPixelFormatInfoMap();
    auto row = table.find(format);
    if (mipmaps == nullptr || count <= 0 || row == table.end() || pixelsWide <= 0 ||
        pixelsHigh <= 0) {
        log("Texture2D::initWithMipmaps: refused %d levels of format %d at %d x %d", count,
            static_cast<int>(format), pixelsWide, pixelsHigh);
        return false;
    }
    const PixelFormatInfo& info = row->second;
    // PVRTC rows are refused on hosts that report no PVRTC support.
    if (info.compressed && !renderHost().supportsPVRTC()) {
        log("Texture2D::initWithMipmaps: compressed format %d is not supported by this GPU",
            static_cast<int>(format));
        return false;
    }
    // Refuse before anything reaches GL: a short level would make GL read past its end.
    int width = pixelsWide;
    int height = pixelsHigh;
    // Level sizes halve down to at least 1, so 100 x 60 checks 100 x 60, 50 x 30, 25 x 15, 12 x 7
    // and so on.
    for (int i = 0; i < count; ++i) {
        const size_t needed = levelDataSize(format, width, height);
        if (mipmaps[i].address == nullptr || mipmaps[i].len < 0 ||
            static_cast<size_t>(mipmaps[i].len) < needed) {
            log("Texture2D::initWithMipmaps: level %d holds %d bytes, %zu needed", i,
                mipmaps[i].len, needed);
            return false;
        }
        width = std::max(width >> 1, 1);
        height = std::max(height >> 1, 1);
    }

    gl().pixelStorei(GL_UNPACK_ALIGNMENT,
                     unpackAlignmentFor(pixelsWide, info.bpp, count, info.compressed));
    // Re-initialising replaces the old GL texture instead of leaking its name.
    if (name_ != 0) {
        GL::deleteTexture(name_);
        name_ = 0;
    }
    gl().genTextures(1, &name_);
    GL::bindTexture2D(name_);
    // This is set before applyFilters because a mipmap minification filter on a single-level
    // texture would leave it incomplete in GL ES.
    hasMipmaps_ = count > 1;
    applyFilters();
    gl().texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl().texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    GLenum error = gl().getError();
    if (error != GL_NO_ERROR) {
        log("OpenGL error 0x%04X in %s %s %d\n", error, "engine/renderer/Texture2D",
            "initWithMipmaps", kFilterErrorLine);
    }

    // Restart the halving for the upload, matching the sizes checked above.
    width = pixelsWide;
    height = pixelsHigh;
    for (int i = 0; i < count; ++i) {
        if (info.compressed) {
            gl().compressedTexImage2D(GL_TEXTURE_2D, i, info.internalFormat, width, height, 0,
                                      mipmaps[i].len, mipmaps[i].address);
        } else {
            gl().texImage2D(GL_TEXTURE_2D, i, static_cast<GLint>(info.internalFormat), width,
                            height, 0, info.format, info.type, mipmaps[i].address);
        }
        error = gl().getError();
        if (error != GL_NO_ERROR) {
            log("Texture2D::initWithMipmaps: GL error 0x%04X uploading level %d", error, i);
            // The driver refused what the screens are drawn with: a screen missing a sheet
            // shows buttons nobody can see and still takes their taps, so the program ends.
            char detail[96];
            std::snprintf(detail, sizeof detail, "a %d x %d texture refused with GL error 0x%04X",
                          pixelsWide, pixelsHigh, error);
            // This runs before any size or format is recorded, so pixelFormat_ keeps its earlier
            // value.
            ProgramEnd::request(EndCause::kCannotDraw, detail);
            return false;
        }
        width = std::max(width >> 1, 1);
        height = std::max(height >> 1, 1);
    }

    // These are recorded only after every level is accepted by GL.
    contentSize_ = Size(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh));
    pixelsWide_ = pixelsWide;
    pixelsHigh_ = pixelsHigh;
    pixelFormat_ = format;
    maxS_ = 1.0f;
    maxT_ = 1.0f;
    // Reset here; initWithImage and setAlphaTexture set it afterwards.
    hasPremultipliedAlpha_ = false;
    GLProgramCache* programs = GLProgramCache::getInstance();
    // Every new texture is given the position-texture program, or null when there is no program
    // cache.
    setGLProgram(programs != nullptr
                     ? programs->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE)
                     : nullptr);
    return true;
}

void Texture2D::applyFilters()
{
    // Acts on whatever texture is bound, so each caller binds name_ first.
    GLint minFilter;
    if (hasMipmaps_) {
        minFilter = antialiasEnabled_ ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    } else {
        minFilter = antialiasEnabled_ ? GL_LINEAR : GL_NEAREST;
    }
    gl().texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    gl().texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                       antialiasEnabled_ ? GL_LINEAR : GL_NEAREST);
}

bool Texture2D::updateWithData(const void* data, int offsetX, int offsetY, int width, int height)
{
    // Nothing to update before the first upload.
    if (name_ == 0) {
        return false;
    }
    // A texture whose upload failed keeps its name but has no format GL could take.
    const auto& table = getPixelFormatInfoMap();
    auto row = table.find(pixelFormat_);
    if (row == table.end()) {
        log("Texture2D::updateWithData: texture %u holds no uploaded pixels", name_);
        return false;
    }
    const PixelFormatInfo& info = row->second;
    GL::bindTexture2D(name_);
    // Writes level 0 only, using the recorded format's GL format and type.
    gl().texSubImage2D(GL_TEXTURE_2D, 0, offsetX, offsetY, width, height, info.format, info.type,
                       data);
    return true;
}

void Texture2D::setAliasTexParameters()
{
    // An unchanged setting makes no GL calls. Without a name yet, only the flag changes, and
    // initWithMipmaps applies it through applyFilters.
    if (!antialiasEnabled_) {
        return;
    }
    antialiasEnabled_ = false;
    if (name_ != 0) {
        GL::bindTexture2D(name_);
        applyFilters();
    }
}

void Texture2D::setAntiAliasTexParameters()
{
    if (antialiasEnabled_) {
        return;
    }
    antialiasEnabled_ = true;
    if (name_ != 0) {
        GL::bindTexture2D(name_);
        applyFilters();
    }
}

void Texture2D::setAlphaTexture(Texture2D* alphaTexture)
{
    if (alphaTexture == nullptr) {
        return;
    }
    // A null argument is ignored, so an alpha texture cannot be cleared here. Setting one marks
    // the texture as premultiplied.
    setRetained(alphaTexture_, alphaTexture);
    hasPremultipliedAlpha_ = true;
}

GLuint Texture2D::getAlphaTextureName() const
{
    return alphaTexture_ != nullptr ? alphaTexture_->getName() : 0;
}

void Texture2D::addSpriteFrameCapInset(SpriteFrame* spriteFrame, const Rect& capInsets)
{
    if (ninePatchInfo_ == nullptr) {
        // The nine-patch record is made on the first inset. If that allocation fails, the inset is
        // dropped.
        ninePatchInfo_.reset(new (std::nothrow) NinePatchInfo());
        if (ninePatchInfo_ == nullptr) {
            return;
        }
    }
    // A null frame sets the shared inset that getSpriteFrameCapInset falls back to.
    if (spriteFrame == nullptr) {
        ninePatchInfo_->capInsetSize = capInsets;
    } else {
        ninePatchInfo_->capInsetMap[spriteFrame] = capInsets;
    }
}

Rect Texture2D::getSpriteFrameCapInset(SpriteFrame* spriteFrame) const
{
    if (ninePatchInfo_ == nullptr) {
        return Rect();
    }
    // A frame with no entry of its own gets the shared inset; with no record at all the result is
    // an empty Rect.
    if (spriteFrame != nullptr) {
        auto it = ninePatchInfo_->capInsetMap.find(spriteFrame);
        if (it != ninePatchInfo_->capInsetMap.end()) {
            return it->second;
        }
    }
    return ninePatchInfo_->capInsetSize;
}

Size Texture2D::getContentSize() const
{
    // Converts pixels to points: 200 pixels at a content scale of 2 gives 100.
    const float scale = renderHost().getContentScaleFactor();
    return Size(contentSize_.width / scale, contentSize_.height / scale);
}

int Texture2D::getBitsPerPixelForFormat() const
{
    return getBitsPerPixelForFormat(pixelFormat_);
}

int Texture2D::getBitsPerPixelForFormat(PixelFormat format) const
{
    const auto& table = getPixelFormatInfoMap();
    auto it = table.find(format);
    // Formats outside the table, such as AUTO, give 0.
    return it == table.end() ? 0 : it->second.bpp;
}

void Texture2D::setGLProgram(GLProgram* program)
{
    setRetained(program_, program);
}

std::string Texture2D::getDescription() const
{
    char text[160];
    // snprintf truncates anything past 160 bytes.
    std::snprintf(text, sizeof(text),
                  "<Texture2D | Name = %u | Dimensions = %ld x %ld | Coordinates = (%.2f, %.2f)>",
                  name_, static_cast<long>(pixelsWide_), static_cast<long>(pixelsHigh_), maxS_,
                  maxT_);
    return text;
}

}  // namespace engine
