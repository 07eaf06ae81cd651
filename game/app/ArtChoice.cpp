#include "game/app/ArtChoice.h"

#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/platform/RegularFile.h"
#include "engine/scene/FontAtlasPacker.h"
#include "game/app/AppDelegate.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace artchoice {

namespace {

// A PNG's size from its header (signature, then the IHDR chunk), without decoding it: the art
// folder's pages are read whole only when a screen needs them. 0 when it is no PNG.
int pngLongestSide(const std::string& path)
{
    int fd = -1;
    int64_t size = 0;
    if (engine::openRegularFile(path, engine::Image::kMaxDataBytes, &fd, &size) !=
        engine::FileUtils::Status::OK) {
        return 0;
    }
    unsigned char header[24] = {};
    size_t got = 0;
    while (got < sizeof header) {
        const ssize_t n = ::read(fd, header + got, sizeof header - got);
        if (n <= 0) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (got < sizeof header || !std::equal(kSignature, kSignature + 8, header) ||
        !std::equal(header + 12, header + 16, "IHDR")) {
        return 0;
    }
    auto bigEndian = [&header](int at) {
        return static_cast<uint32_t>(header[at]) << 24 | static_cast<uint32_t>(header[at + 1]) << 16 |
               static_cast<uint32_t>(header[at + 2]) << 8 | static_cast<uint32_t>(header[at + 3]);
    };
    const uint32_t side = std::max(bigEndian(16), bigEndian(20));
    return side > static_cast<uint32_t>(engine::Image::kMaxDimension)
               ? static_cast<int>(engine::Image::kMaxDimension) + 1
               : static_cast<int>(side);
}

// Any other image kind the engine reads, decoded to learn its size.
int decodedLongestSide(const std::string& path)
{
    engine::Image* image = new (std::nothrow) engine::Image();
    if (image == nullptr) {
        return 0;
    }
    const int side = image->initWithImageFileThreadSafe(path)
                         ? std::max(image->getWidth(), image->getHeight())
                         : 0;
    image->release();
    return side;
}

bool isImageExtension(const std::string& extension)
{
    static const char* const kImages[] = {".jpg", ".jpeg", ".tif", ".tiff", ".webp", ".pvr",
                                          ".ccz", ".gz",   ".ktx", ".pkm",  ".dds",  ".tga"};
    return std::find(std::begin(kImages), std::end(kImages), extension) != std::end(kImages);
}

}  // namespace

std::vector<ArtSet> candidatesFor(bool tablet)
{
    std::vector<ArtSet> sets;
    if (tablet) {
        sets.push_back(ArtSet{AppDelegate::kTabletArt, AppDelegate::kTabletContentScale});
    }
    sets.push_back(ArtSet{AppDelegate::kPhoneArt, AppDelegate::kPhoneContentScale});
    return sets;
}

int largestTextureSide(const std::string& folder)
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // Found as the bundle's files are, not through the search paths the choice will set.
    const std::string found = files->fullPathForFilename(folder);
    if (found.empty()) {
        return 0;
    }
    int largest = 0;
    bool anyImage = false;
    for (const std::string& path : files->listFiles(found)) {
        if (path.empty() || path.back() == '/') {
            continue;
        }
        const std::string extension = files->getFileExtension(path);
        int side = 0;
        if (extension == ".png") {
            side = pngLongestSide(path);
        } else if (isImageExtension(extension)) {
            side = decodedLongestSide(path);
        } else {
            continue;
        }
        anyImage = anyImage || side > 0;
        largest = std::max(largest, side);
    }
    if (!anyImage) {
        return 0;
    }
    // Labels in the bundle's fonts draw from atlas pages of a fixed side.
    return std::max(largest, engine::FontAtlasPacker::kPageSize);
}

Choice choose(const std::vector<ArtSet>& candidates, int maxTextureSize,
              const std::function<int(const std::string&)>& largestSide)
{
    Choice choice;
    for (const ArtSet& art : candidates) {
        const int needs = largestSide(art.folder);
        if (needs <= 0) {
            continue;  // not in this bundle
        }
        if (maxTextureSize <= 0 || needs <= maxTextureSize) {
            choice.fits = true;
            choice.art = art;
            choice.needs = needs;
            return choice;
        }
        if (choice.needs == 0 || needs < choice.needs) {
            choice.art = art;
            choice.needs = needs;
        }
    }
    if (choice.needs == 0 && !candidates.empty()) {
        // No image found in any of them: nothing to measure, the device's own set stays (its
        // screens show what the bundle has, as before).
        choice.fits = true;
        choice.art = candidates.front();
    }
    return choice;
}

std::string refusal(const Choice& choice, int maxTextureSize)
{
    return "this GPU holds textures of at most " + std::to_string(maxTextureSize) +
           " pixels a side; the game's smallest art (" + choice.art.folder + ") needs " +
           std::to_string(choice.needs);
}

}  // namespace artchoice
