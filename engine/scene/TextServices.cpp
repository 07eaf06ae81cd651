#include "engine/scene/TextServices.h"

#include "engine/foundation/Director.h"
#include "engine/foundation/EventDispatcher.h"

#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

namespace engine {
namespace TextServices {

namespace {

Data readWholeFile(const std::string& fullPath)
{
    Data data;
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) return data;
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    data.copy(reinterpret_cast<const unsigned char*>(bytes.data()),
              static_cast<int64_t>(bytes.size()));
    return data;
}

FileReader& reader()
{
    static FileReader current;
    return current;
}

}  // namespace

FileReader setFileReader(FileReader next)
{
    FileReader previous = std::move(reader());
    reader() = std::move(next);
    return previous;
}

Data getDataFromFile(const std::string& fullPath)
{
    if (reader()) return reader()(fullPath);
    return readWholeFile(fullPath);
}

std::string getStringFromFile(const std::string& fullPath)
{
    Data data = getDataFromFile(fullPath);
    if (data.isNull()) return std::string();
    return std::string(reinterpret_cast<const char*>(data.getBytes()),
                       static_cast<size_t>(data.getSize()));
}

std::string fullPathForFilename(const std::string& filename) { return filename; }

std::string fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile)
{
    if (!filename.empty() && filename[0] == '/') return filename;
    const size_t slash = relativeFile.find_last_of('/');
    if (slash == std::string::npos) return filename;
    return relativeFile.substr(0, slash + 1) + filename;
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
