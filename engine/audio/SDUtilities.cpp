#include "engine/audio/SDUtilities.h"

#include <unistd.h>

#include <mutex>

namespace engine {
namespace audio {

namespace {

std::mutex& resolverMutex()
{
    static std::mutex mutex;
    return mutex;
}

SDUtilities::PathResolver& resolver()
{
    static SDUtilities::PathResolver instance;
    return instance;
}

std::string defaultResolve(const std::string& name)
{
    return !name.empty() && access(name.c_str(), F_OK) == 0 ? name : std::string();
}

}  // namespace

void SDUtilities::setPathResolver(PathResolver newResolver)
{
    std::lock_guard<std::mutex> lock(resolverMutex());
    resolver() = std::move(newResolver);
}

std::string SDUtilities::fullPathForFilename(const std::string& name)
{
    PathResolver current;
    {
        std::lock_guard<std::mutex> lock(resolverMutex());
        current = resolver();
    }
    return current ? current(name) : defaultResolve(name);
}

std::string SDUtilities::fullPathFromRelativePath(const std::string& path)
{
    if (!path.empty() && path[0] == '/') {
        return path;
    }
    std::string full = fullPathForFilename(path);
    return full.empty() ? path : full;
}

}  // namespace audio
}  // namespace engine
