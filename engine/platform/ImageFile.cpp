// Image loading by file name, through the file layer; apart from the decoders so that they can
// be built and fuzzed without it.

#include "engine/platform/Image.h"

#include "engine/foundation/Data.h"
#include "engine/platform/FileUtils.h"

namespace engine {

bool Image::initWithImageFile(const std::string& path)
{
    filePath_ = FileUtils::getInstance()->fullPathForFilename(path);
    const Data data = FileUtils::getInstance()->getDataFromFile(filePath_);
    if (data.isNull()) {
        return false;
    }
    return initWithImageData(data.getBytes(), data.getSize());
}

bool Image::initWithImageFileThreadSafe(const std::string& fullPath)
{
    filePath_ = fullPath;
    const Data data = FileUtils::getInstance()->getDataFromFile(fullPath);
    if (data.isNull()) {
        return false;
    }
    return initWithImageData(data.getBytes(), data.getSize());
}

}  // namespace engine
