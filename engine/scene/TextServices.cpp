/*
 * Gives the font code one route to file bytes, paths, images, the scale factor and events.
 * Requests go either to an installed reader function or to FileUtils and the director. The reader
 * lives in a single slot that setFileReader swaps. The string and value-map readers both go
 * through getDataFromFile, so they follow whichever reader is current. Calls that need the
 * director use getInstanceIfExists and fall back to null, 1 or no action when there is none.
 */
#include "engine/scene/TextServices.h"

#include "engine/foundation/Director.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/Lasting.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/TextureCache.h"

#include <utility>

namespace engine {
namespace TextServices {

namespace {

FileReader& reader()
{
    // This is the one slot that every function here consults; an empty function means that no
    // reader is installed.
    static Lasting<FileReader> current;
    return *current;
}

}  // namespace

FileReader setFileReader(FileReader next)
{
    // Moving out first and then assigning hands the caller exactly what was installed; an empty
    // next puts plain file reading back.
    FileReader previous = std::move(reader());
    reader() = std::move(next);
    return previous;
}

Data getDataFromFile(const std::string& fullPath)
{
    // An installed reader replaces the file system for this call and for the string and value-map
    // readers built on it.
    if (reader()) return reader()(fullPath);
    return FileUtils::getInstance()->getDataFromFile(fullPath);
}

int64_t getFileSize(const std::string& fullPath)
{
    // With a reader installed, a size on disk says nothing about what the reader returns, so -1 is
    // given; an empty path also gives -1 without asking FileUtils.
    if (reader() || fullPath.empty()) return -1;
    return FileUtils::getInstance()->getFileSize(fullPath);
}

std::string getStringFromFile(const std::string& fullPath)
{
    Data data = getDataFromFile(fullPath);
    // A null Data gives an empty string, so the caller cannot tell an unreadable file from one
    // whose text is empty.
    if (data.isNull()) return std::string();
    return std::string(reinterpret_cast<const char*>(data.getBytes()),
                       static_cast<size_t>(data.getSize()));
}

ValueMap getValueMapFromFile(const std::string& fullPath)
{
    Data data = getDataFromFile(fullPath);
    if (data.isNull()) return ValueMap();
    // The bytes come from the current reader but the parsing is done by FileUtils, so a reader
    // only has to supply raw property-list bytes.
    return FileUtils::getInstance()->getValueMapFromData(
        reinterpret_cast<const char*>(data.getBytes()), data.getSize());
}

std::string fullPathForFilename(const std::string& filename)
{
    // Files served by an installed reader are not on disk; their names are already full.
    if (reader()) return filename;
    return FileUtils::getInstance()->fullPathForFilename(filename);
}

std::string fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile)
{
    // Unlike fullPathForFilename, this ignores any installed reader and always asks FileUtils.
    return FileUtils::getInstance()->fullPathFromRelativeFile(filename, relativeFile);
}

Texture2D* addImage(const std::string& path)
{
    Director* director = Director::getInstanceIfExists();
    // A missing director, a missing texture cache and an empty path all give null before the cache
    // is asked.
    if (director == nullptr || director->getTextureCache() == nullptr || path.empty()) {
        return nullptr;
    }
    return director->getTextureCache()->addImage(path);
}

float getContentScaleFactor()
{
    Director* director = Director::getInstanceIfExists();
    return director != nullptr ? director->getContentScaleFactor() : 1.0f;
}

void dispatchCustomEvent(const std::string& eventName, void* userData)
{
    Director* director = Director::getInstanceIfExists();
    if (director != nullptr && director->getEventDispatcher() != nullptr) {
        director->getEventDispatcher()->dispatchCustomEvent(eventName, userData);
    }
}

}  // namespace TextServices
}  // namespace engine
