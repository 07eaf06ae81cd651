/*
 * Resolves resource names to full paths for the whole program through one shared instance. A
 * lookup first maps the name through the filename lookup dictionary, then tries each search path
 * and, inside it, each resolution directory in order, caching hits per name;
 * setFilenameLookupDictionary, setSearchPaths and a changed setSearchResolutionsOrder empty the
 * caches. All path state sits under one recursive mutex, so lookups may call each other while
 * holding it. getInstance creates the instance lazily and it is never freed; destroyInstance only
 * resets its state.
 */
#include "engine/platform/FileUtils.h"

#include "engine/foundation/Lasting.h"
#include "engine/foundation/Log.h"
#include "engine/platform/linux/FileUtilsApple.h"

#include <sys/stat.h>

#include <atomic>
#include <mutex>
#include <new>

namespace engine {

namespace {

// Made once and kept for the program's life (see destroyInstance); read by every thread.
std::atomic<FileUtils*> sharedFileUtils{nullptr};
// Kept outside the instance and atomic, so setPopupNotify and isPopupNotify take no lock.
std::atomic<bool> popupNotify{true};

// A function-local static, so the mutex exists on the first getInstance that needs it, whichever
// thread calls first.
std::mutex& creationMutex()
{
    static Lasting<std::mutex> mutex;
    return *mutex;
}

}  // namespace

FileUtils* FileUtils::getInstance()
{
    // Fast path: this acquire load pairs with the release store below, so a non-null pointer is
    // only seen with its init finished.
    FileUtils* files = sharedFileUtils.load(std::memory_order_acquire);
    if (files != nullptr) {
        return files;
    }
    // A worker may ask first after an end; only one layer is ever made, and none is seen
    // before its init has run.
    std::lock_guard<std::mutex> lock(creationMutex());
    // Checked again under the lock, since another thread may have created the instance between the
    // first load and taking the lock.
    files = sharedFileUtils.load(std::memory_order_relaxed);
    if (files == nullptr) {
        files = new (std::nothrow) FileUtilsApple();
        // When allocation or init fails, null is stored and returned, and the next call tries
        // again.
        if (files != nullptr && !files->init()) {
            delete files;
            files = nullptr;
        }
        sharedFileUtils.store(files, std::memory_order_release);
    }
    return files;
}

void FileUtils::destroyInstance()
{
    // Threads of other parts (the audio's loaders, a device coming back) may be inside a
    // lookup, or about to make one through the layer they took, when the director ends: the
    // layer is not freed under them. What ends is its state, under its lock.
    if (FileUtils* files = sharedFileUtils.load(std::memory_order_acquire)) {
        // Afterwards only the resource root is searched, with no resolutions, lookup dictionary or
        // caches, until they are set again.
        files->restoreDefaults();
    }
}

FileUtils::FileUtils() = default;

FileUtils::~FileUtils() = default;

bool FileUtils::init()
{
    // The base init always succeeds once the defaults are set.
    restoreDefaults();
    return true;
}

void FileUtils::restoreDefaults()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    filenameLookupDict_.clear();
    // One empty resolution entry, so each search path is tried once with no resolution directory.
    searchResolutionsOrderArray_.assign(1, "");
    // Only the resource root is searched until setSearchPaths runs.
    searchPathArray_.assign(1, defaultResRootPath_);
    originalSearchPaths_.clear();
    fullPathCache_.clear();
    fullPathCacheDir_.clear();
    writablePath_.clear();
}

void FileUtils::purgeCachedEntries()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    fullPathCache_.clear();
    fullPathCacheDir_.clear();
}

std::string FileUtils::withTrailingSlash(const std::string& path)
{
    // An empty path stays empty, so an empty resolution entry adds nothing to a composed path.
    return path.empty() || path.back() == '/' ? path : path + "/";
}

bool FileUtils::isAbsolutePath(const std::string& path) const
{
    return !path.empty() && path[0] == '/';
}

bool FileUtils::isContainedRelativeName(const std::string& name)
{
    // Accepts only relative names without a ".." segment: "a/../b" and ".." fail, "a/..b" and
    // "a//b" pass.
    if (name.empty() || name[0] == '/') {
        return false;
    }
    size_t start = 0;
    // start runs up to size() so the last segment, even an empty one after a trailing slash, is
    // checked; the loop ends when start reaches size() + 1.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) {
            end = name.size();
        }
        // Both text and length must match, so segments such as "..." or "..x" are not rejected.
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

std::string FileUtils::getNewFilename(const std::string& filename)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const auto entry = filenameLookupDict_.find(filename);
    if (entry == filenameLookupDict_.end()) {
        return filename;
    }
    std::string mapped = entry->second.asString();
    // A mapped name that is absolute or climbs with ".." is logged, and the unmapped name is used
    // instead.
    if (!isContainedRelativeName(mapped)) {
        log("FileUtils::getNewFilename: ignoring lookup target %s for %s", mapped.c_str(),
            filename.c_str());
        return filename;
    }
    return mapped;
}

std::string FileUtils::getPathForFilename(const std::string& filename,
                                          const std::string& resolutionDirectory,
                                          const std::string& searchPath)
{
    std::string file = filename;
    std::string filePath;
    // The name's directory part goes before the resolution directory: "img/a.png" with search path
    // "/res/" and resolution "hd/" gives "/res/img/hd/a.png".
    const size_t slash = filename.find_last_of('/');
    if (slash != std::string::npos) {
        filePath = filename.substr(0, slash + 1);
        file = filename.substr(slash + 1);
    }
    const std::string directory = searchPath + filePath + resolutionDirectory;
    return getFullPathForDirectoryAndFilename(directory, file);
}

std::string FileUtils::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                          const std::string& filename)
{
    const std::string path = withTrailingSlash(directory) + filename;
    // An empty string means nothing exists there, which the lookup loops read as a miss.
    return isFileExistInternal(path) ? path : std::string();
}

std::string FileUtils::fullPathForFilename(const std::string& filename)
{
    if (filename.empty()) {
        return "";
    }
    // Absolute names are returned without checking that they exist.
    if (isAbsolutePath(filename)) {
        return filename;
    }
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // The cache is keyed by the name as asked, before the lookup dictionary maps it.
    const auto cached = fullPathCache_.find(filename);
    if (cached != fullPathCache_.end()) {
        return cached->second;
    }
    const std::string newFilename = getNewFilename(filename);
    // Search paths are the outer loop, so an earlier search path wins over a better-ranked
    // resolution in a later one.
    for (const std::string& searchPath : searchPathArray_) {
        for (const std::string& resolution : searchResolutionsOrderArray_) {
            const std::string fullPath = getPathForFilename(newFilename, resolution, searchPath);
            if (!fullPath.empty()) {
                fullPathCache_.emplace(filename, fullPath);
                return fullPath;
            }
        }
    }
    // A miss is silent whatever the popup flag says; it is only consulted.
    (void)isPopupNotify();
    return "";
}

std::string FileUtils::fullPathForDirectory(const std::string& dirPath)
{
    if (dirPath.empty()) {
        return "";
    }
    if (isAbsolutePath(dirPath)) {
        return dirPath;
    }
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const auto cached = fullPathCacheDir_.find(dirPath);
    if (cached != fullPathCacheDir_.end()) {
        return cached->second;
    }
    // The trailing slash puts the resolution inside the directory: "ui" with "/res/" and "hd/"
    // tries "/res/ui/hd/".
    const std::string directory = withTrailingSlash(dirPath);
    for (const std::string& searchPath : searchPathArray_) {
        for (const std::string& resolution : searchResolutionsOrderArray_) {
            const std::string candidate = searchPath + directory + resolution;
            if (!candidate.empty() && isDirectoryExistInternal(candidate)) {
                fullPathCacheDir_.emplace(dirPath, candidate);
                return candidate;
            }
        }
    }
    (void)isPopupNotify();
    return "";
}

std::string FileUtils::fullPathFromRelativeFile(const std::string& filename,
                                                const std::string& relativeFile)
{
    // The name is checked before any mapping; an absolute or climbing name yields an empty path.
    if (!isContainedRelativeName(filename)) {
        log("FileUtils::fullPathFromRelativeFile: refusing %s named in %s", filename.c_str(),
            relativeFile.c_str());
        return "";
    }
    const size_t slash = relativeFile.find_last_of('/');
    // The relative file's directory, slash included, or nothing when it has none; the joined path
    // is not checked to exist.
    const std::string folder = slash == std::string::npos ? "" : relativeFile.substr(0, slash + 1);
    return folder + getNewFilename(filename);
}

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // An identical list keeps the caches.
    if (searchResolutionsOrder == searchResolutionsOrderArray_) {
        return;
    }
    fullPathCache_.clear();
    fullPathCacheDir_.clear();
    bool hasEmpty = false;
    std::vector<std::string> rebuilt;
    for (const std::string& entry : searchResolutionsOrder) {
        // withTrailingSlash leaves an empty entry empty, so a given empty entry keeps its place
        // and no second one is added; otherwise "" goes last as the fallback.
        hasEmpty = hasEmpty || entry.empty();
        rebuilt.push_back(withTrailingSlash(entry));
    }
    if (!hasEmpty) {
        rebuilt.push_back("");
    }
    searchResolutionsOrderArray_ = std::move(rebuilt);
}

void FileUtils::addSearchResolutionsOrder(const std::string& order, bool front)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const std::string entry = withTrailingSlash(order);
    // front gives the new entry the highest priority; either way it is stored with a trailing
    // slash.
    if (front) {
        searchResolutionsOrderArray_.insert(searchResolutionsOrderArray_.begin(), entry);
    } else {
        searchResolutionsOrderArray_.push_back(entry);
    }
}

std::vector<std::string> FileUtils::getSearchResolutionsOrder() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return searchResolutionsOrderArray_;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& searchPaths)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Skips copying the member onto itself when it is passed back in; the entries are resolved
    // again from the root on every call.
    if (&searchPaths != &originalSearchPaths_) {
        originalSearchPaths_ = searchPaths;
    }
    fullPathCache_.clear();
    fullPathCacheDir_.clear();
    searchPathArray_.clear();
    bool rootListed = false;
    for (const std::string& given : originalSearchPaths_) {
        // The root counts as listed only when an entry equals it exactly as given.
        rootListed = rootListed || given == defaultResRootPath_;
        // Relative entries hang under the root: root "/res/" and "dlc" give "/res/dlc/".
        const std::string resolved = isAbsolutePath(given) ? given : defaultResRootPath_ + given;
        searchPathArray_.push_back(withTrailingSlash(resolved));
    }
    // When the root is not among the given entries it is searched last.
    if (!rootListed) {
        searchPathArray_.push_back(defaultResRootPath_);
    }
}

std::vector<std::string> FileUtils::getSearchPaths() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return searchPathArray_;
}

std::unordered_map<std::string, std::string> FileUtils::getFullPathCache() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return fullPathCache_;
}

std::vector<std::string> FileUtils::getOriginalSearchPaths() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return originalSearchPaths_;
}

void FileUtils::setWritablePath(const std::string& writablePath)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    writablePath_ = writablePath;
}

void FileUtils::setPopupNotify(bool notify)
{
    popupNotify = notify;
}

bool FileUtils::isPopupNotify() const
{
    return popupNotify;
}

void FileUtils::setFilenameLookupDictionary(const ValueMap& filenameLookupDict)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    fullPathCache_.clear();
    fullPathCacheDir_.clear();
    // Skips the self-copy when the instance's own dictionary is passed back; the caches are
    // emptied either way.
    if (&filenameLookupDict != &filenameLookupDict_) {
        filenameLookupDict_ = filenameLookupDict;
    }
}

void FileUtils::loadFilenameLookupDictionaryFromFile(const std::string& filename)
{
    // The dictionary file is itself found through the normal search, with the current lookup
    // dictionary applied.
    const std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) {
        return;
    }
    const ValueMap dict = getInstance()->getValueMapFromFile(fullPath);
    if (dict.empty()) {
        return;
    }
    static const ValueMap kEmpty;
    // Yields the nested map under the key, or a shared empty map when the key is absent or not a
    // map, so the lookups below need no checks.
    const auto mapEntry = [](const ValueMap& map, const char* key) -> const ValueMap& {
        const auto found = map.find(key);
        return found != map.end() && found->second.getType() == Value::Type::MAP
                   ? found->second.asValueMap()
                   : kEmpty;
    };
    const ValueMap& metadata = mapEntry(dict, "metadata");
    const auto version = metadata.find("version");
    // Only a metadata version of 1 is accepted; anything else leaves the current dictionary in
    // place.
    if (version == metadata.end() || version->second.asInt() != 1) {
        return;
    }
    // A missing or non-map "filenames" entry installs an empty dictionary.
    setFilenameLookupDictionary(mapEntry(dict, "filenames"));
}

bool FileUtils::isFileExist(const std::string& filename)
{
    if (isAbsolutePath(filename)) {
        return isFileExistInternal(filename);
    }
    // A relative name exists when the search finds it, which also fills the path cache.
    return !fullPathForFilename(filename).empty();
}

bool FileUtils::isDirectoryExistInternal(const std::string& dirPath) const
{
    struct stat st;
    // stat follows symbolic links, so a link to a directory counts as one.
    return stat(dirPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileUtils::isDirectoryExist(const std::string& dirPath)
{
    if (isAbsolutePath(dirPath)) {
        return isDirectoryExistInternal(dirPath);
    }
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const auto cached = fullPathCacheDir_.find(dirPath);
    if (cached != fullPathCacheDir_.end()) {
        // A cached entry is checked on disk again, so a directory removed since is reported
        // missing while its entry stays.
        return isDirectoryExistInternal(cached->second);
    }
    for (const std::string& searchPath : searchPathArray_) {
        for (const std::string& resolution : searchResolutionsOrderArray_) {
            // Each composed candidate goes through fullPathForDirectory, which returns an absolute
            // candidate unchanged and resolves a relative one against the search paths again.
            const std::string candidate = fullPathForDirectory(searchPath + dirPath + resolution);
            if (!candidate.empty() && isDirectoryExistInternal(candidate)) {
                // operator[] replaces any existing entry, where the lookups above only insert.
                fullPathCacheDir_[dirPath] = candidate;
                return true;
            }
        }
    }
    return false;
}

}  // namespace engine
