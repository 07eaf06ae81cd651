/*
 * Builds a texture from a decoded Image. Mipmapped images go to initWithMipmaps in their own
 * format. Single-level compressed data goes to initWithData unchanged. Other single-level data
 * first passes through convertDataToFormat towards the requested format.
 */
#include <cstdlib>
#include <vector>

#include "engine/foundation/Log.h"
#include "engine/platform/Image.h"
#include "engine/renderer/RenderHost.h"
#include "engine/renderer/Texture2D.h"

namespace engine {

bool Texture2D::initWithImage(Image* image)
{
    return initWithImage(image, getDefaultAlphaPixelFormat());
}

bool Texture2D::initWithImage(Image* image, PixelFormat format)
{
    if (image == nullptr) {
        log("Texture2D::initWithImage: no image");
        return false;
    }
    filePath_ = image->getFilePath();
    const int width = image->getWidth();
    const int height = image->getHeight();
    const int maxSize = renderHost().getMaxTextureSize();
    // Images larger than the GPU limit in either direction are refused before any upload.
    if (width > maxSize || height > maxSize) {
        log("Texture2D::initWithImage: %d x %d exceeds the maximum texture size %d", width, height,
            maxSize);
        return false;
    }
    const PixelFormat imageFormat = image->getRenderFormat();
    // AUTO or NONE means the image's own format, so the conversion below does nothing.
    if (format == PixelFormat::AUTO || format == PixelFormat::NONE) {
        format = imageFormat;
    }

    bool uploaded;
    const int levels = image->getNumberOfMipmaps();
    // Mipmapped images are uploaded in the image's format; the requested format is not applied to
    // them.
    if (levels > 1) {
        std::vector<MipmapInfo> mipmaps(static_cast<size_t>(levels));
        for (int i = 0; i < levels; ++i) {
            mipmaps[i].address = image->getMipmaps()[i].address;
            mipmaps[i].len = image->getMipmaps()[i].len;
        }
        uploaded = initWithMipmaps(mipmaps.data(), levels, imageFormat, width, height);
    } else {
        const auto& table = getPixelFormatInfoMap();
        auto row = table.find(imageFormat);
        // A negative length becomes 0, and initWithMipmaps then refuses any level that needs
        // bytes.
        const size_t length =
            static_cast<size_t>(image->getDataLen() > 0 ? image->getDataLen() : 0);
        if (row != table.end() && row->second.compressed) {
            uploaded = initWithData(image->getData(), length, imageFormat, width, height, Size());
        } else {
            unsigned char* converted = nullptr;
            size_t convertedLength = 0;
            const PixelFormat reached = convertDataToFormat(image->getData(), length, imageFormat,
                                                            format, &converted, &convertedLength);
            // Uploads in the format actually reached, which is the image's own when conversion was
            // refused.
            uploaded = initWithData(converted, convertedLength, reached, width, height, Size());
            // Only a buffer made by the conversion is freed; the image keeps its own data.
            if (converted != image->getData()) {
                std::free(converted);
            }
        }
    }
    // Overrides the false set by initWithMipmaps, and is set even when the upload failed.
    hasPremultipliedAlpha_ = image->hasPremultipliedAlpha();
    // The upload's own answer: the texture cache keeps no texture that GL refused, so a later
    // request for the same file tries the upload again instead of drawing an empty texture.
    return uploaded;
}

}  // namespace engine
