/*
 * Builds and recognises stored-file names by prefix and substring tests alone: the prefix is added
 * or stripped, the last path component is checked for it, and the conflict and aside marks sort an
 * entry into a document of its own, another version to merge, or neither.
 */
#include "game/data/StorageNames.h"

#include <cstring>

namespace storagenames {

namespace {

bool startsWith(const std::string& text, const std::string& prefix)
{
    // A prefix longer than the text makes the comparison unequal, so short names are simply
    // rejected.
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::string fileNameToStorageName(const std::string& name)
{
    return kPrefix + name;
}

std::string storageNameToFileName(const std::string& name)
{
    // "pvms_stats" gives "stats"; a name without the prefix comes back as it was.
    return startsWith(name, kPrefix) ? name.substr(std::strlen(kPrefix)) : name;
}

std::string lastComponent(const std::string& path)
{
    // A path ending in '/' gives an empty component, which no test here accepts as a storage name.
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isStorageName(const std::string& path)
{
    return startsWith(lastComponent(path), kPrefix);
}

bool isKeptAside(const std::string& name)
{
    return name.find(kKeptAsideMark) != std::string::npos ||
           name.find(kResetAsideMark) != std::string::npos;
}

bool isConflictVersionOf(const std::string& storedName, const std::string& entry)
{
    // With storedName "pvms_stats", "pvms_stats.conflict 2" matches; an empty storedName would
    // turn the prefix into a bare ".conflict" and match every device's conflict file, hence the
    // emptiness check.
    const std::string prefix = storedName + kConflictMark;
    return !storedName.empty() && startsWith(entry, prefix) && !isKeptAside(entry);
}

bool isDocumentName(const std::string& entry)
{
    return isStorageName(entry) && !isKeptAside(entry) &&
           entry.find(kConflictMark) == std::string::npos;
}

}  // namespace storagenames
