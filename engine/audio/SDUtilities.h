#pragma once

#include <string>

namespace engine {
namespace audio {

// Where the audio objects find their files.
class SDUtilities {
public:
    // An absolute path as given; otherwise the file the file utilities' search finds under
    // that name (bundle, search paths), or the path as given when there is none.
    static std::string fullPathFromRelativePath(const std::string& path);
};

}  // namespace audio
}  // namespace engine
