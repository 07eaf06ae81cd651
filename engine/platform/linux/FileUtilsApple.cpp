/*
 * Resolves resource and save-file paths for a desktop build against a bundle directory and a
 * Documents folder. These folders start from the launch options, and setters or restoreDefaults
 * can change them. A recursive mutex guards both folders and the full-path cache. Relative paths
 * are always tried under the bundle, while absolute ones are checked as given. Property-list files
 * load into ValueMap or ValueVector, and the compact helpers strip NONE values recursively.
 */
#include "engine/platform/linux/FileUtilsApple.h"

#include "engine/platform/PlatformFolders.h"
#include "engine/platform/PropertyList.h"
#include "engine/platform/linux/SimulatedDevice.h"

#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

bool pathExists(const std::string& path)
{
    // Success from stat means the path exists, whether as a file or a directory.
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

}  // namespace

// The folders the launch options chose (the desktop defaults when there were none).
FileUtilsApple::FileUtilsApple()
    : bundlePath_(SimulatedDevice::bundleDirectory()), documentsPath_(PlatformFolders::documents())
{
}

FileUtilsApple::~FileUtilsApple() = default;

void FileUtilsApple::restoreDefaults()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // The base defaults are restored first, and then both folders are read again from the launch
    // options.
    FileUtils::restoreDefaults();
    bundlePath_ = SimulatedDevice::bundleDirectory();
    documentsPath_ = PlatformFolders::documents();
}

void FileUtilsApple::setBundlePath(const std::string& bundlePath)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    bundlePath_ = withTrailingSlash(bundlePath);
    // Cached full paths were built from the old bundle path, so the cache has to be cleared.
    fullPathCache_.clear();
    fullPathCacheDir_.clear();
}

std::string FileUtilsApple::getBundlePath() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return bundlePath_;
}

void FileUtilsApple::setDocumentsPath(const std::string& documentsPath)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    documentsPath_ = withTrailingSlash(documentsPath);
}

std::string FileUtilsApple::getWritablePath() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // An explicitly set writable path wins. Otherwise the Documents folder is created on first
    // request, which is why this const getter casts away const.
    if (!writablePath_.empty()) {
        return writablePath_;
    }
    // The Documents folder always exists on the platform this layer stands in for.
    if (!isDirectoryExistInternal(documentsPath_)) {
        const_cast<FileUtilsApple*>(this)->createDirectory(documentsPath_);
    }
    return documentsPath_;
}

bool FileUtilsApple::isFileExistInternal(const std::string& path) const
{
    if (path.empty()) {
        return false;
    }
    // An absolute path is checked as is. A relative one such as "img/a.png" is checked as
    // bundlePath_ + "img/a.png", under the lock only because it reads bundlePath_.
    if (path[0] == '/') {
        return pathExists(path);
    }
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return pathExists(bundlePath_ + path);
}

std::string FileUtilsApple::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                               const std::string& filename)
{
    // An absolute directory is joined directly, so it must already end in a slash. A relative
    // "fonts" with "a.ttf" becomes bundle + "fonts/a.ttf". A missing file gives an empty string.
    if (!directory.empty() && directory[0] == '/') {
        const std::string path = directory + filename;
        return pathExists(path) ? path : std::string();
    }
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const std::string path = bundlePath_ + withTrailingSlash(directory) + filename;
    return pathExists(path) ? path : std::string();
}

ValueMap FileUtilsApple::getValueMapFromFile(const std::string& filename)
{
    // The file name is passed to the singleton as given; an empty read falls through to an empty
    // map.
    const Data data = getInstance()->getDataFromFile(filename);
    return getValueMapFromData(reinterpret_cast<const char*>(data.getBytes()), data.getSize());
}

ValueMap FileUtilsApple::getValueMapFromData(const char* filedata, int64_t filesize)
{
    Value root;
    // Null data, a size of zero or less, a failed parse or a root that is not a dictionary all
    // give an empty map.
    if (filedata == nullptr || filesize <= 0 ||
        !plist::parse(reinterpret_cast<const unsigned char*>(filedata),
                      static_cast<size_t>(filesize), &root) ||
        root.getType() != Value::Type::MAP) {
        return ValueMap();
    }
    return std::move(root.asValueMap());
}

ValueVector FileUtilsApple::getValueVectorFromFile(const std::string& filename)
{
    // The name is resolved to a full path before reading; missing data gives an empty vector.
    const Data data = getDataFromFile(fullPathForFilename(filename));
    Value root;
    if (data.isNull() ||
        !plist::parse(data.getBytes(), static_cast<size_t>(data.getSize()), &root) ||
        root.getType() != Value::Type::VECTOR) {
        return ValueVector();
    }
    return std::move(root.asValueVector());
}

bool FileUtilsApple::writeToFile(const ValueMap& dict, const std::string& fullPath)
{
    return writeValueMapToFile(dict, fullPath);
}

void FileUtilsApple::valueMapCompact(ValueMap& valueMap)
{
    // erase returns the next entry, so the iterator advances only past kept entries. Nested
    // containers are compacted in place: {a: NONE, b: {c: NONE}} becomes {b: {}}, and empty
    // containers stay.
    for (auto entry = valueMap.begin(); entry != valueMap.end();) {
        Value& value = entry->second;
        if (value.getType() == Value::Type::NONE) {
            entry = valueMap.erase(entry);
            continue;
        }
        if (value.getType() == Value::Type::MAP) {
            valueMapCompact(value.asValueMap());
        } else if (value.getType() == Value::Type::VECTOR) {
            valueVectorCompact(value.asValueVector());
        }
        ++entry;
    }
}

void FileUtilsApple::valueVectorCompact(ValueVector& valueVector)
{
    // The same walk over a vector: [NONE, 1, [NONE]] becomes [1, []].
    for (auto item = valueVector.begin(); item != valueVector.end();) {
        if (item->getType() == Value::Type::NONE) {
            item = valueVector.erase(item);
            continue;
        }
        if (item->getType() == Value::Type::MAP) {
            valueMapCompact(item->asValueMap());
        } else if (item->getType() == Value::Type::VECTOR) {
            valueVectorCompact(item->asValueVector());
        }
        ++item;
    }
}

}  // namespace engine
