/*
 * Turns an audio file name into a full path through FileUtils, passing empty or '/'-rooted paths
 * through unchanged.
 */
#include "engine/audio/SDUtilities.h"

#include "engine/platform/FileUtils.h"

namespace engine {
namespace audio {

std::string SDUtilities::fullPathFromRelativePath(const std::string& path)
{
    if (path.empty() || path[0] == '/') {
        return path;
    }
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    return full.empty() ? path : full;
}

}  // namespace audio
}  // namespace engine
