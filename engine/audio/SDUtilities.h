#pragma once

#include <functional>
#include <string>

namespace engine {
namespace audio {

// Where the audio objects find their files.
class SDUtilities {
public:
    // Turns a resource name into a full path, or "" when the bundle has no such file.
    using PathResolver = std::function<std::string(const std::string& name)>;

    // Replaces the bundle lookup (null restores the default: the file utilities' search).
    static void setPathResolver(PathResolver resolver);
    static std::string fullPathForFilename(const std::string& name);
    // An absolute path as given; otherwise the bundle's file of that name, or the path as
    // given when the bundle has none.
    static std::string fullPathFromRelativePath(const std::string& path);
};

}  // namespace audio
}  // namespace engine
