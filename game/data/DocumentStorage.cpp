#include "game/data/DocumentStorage.h"

#include "engine/foundation/Log.h"
#include "game/data/DataFiles.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>

std::vector<std::string> DocumentStorage::entriesOf(
    const std::string& folder, const std::function<bool(const std::string&)>& takes, size_t most,
    bool* more)
{
    std::vector<std::string> names;
    *more = false;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (!takes(name)) {
            continue;
        }
        if (names.size() == most) {
            *more = true;
            break;
        }
        names.push_back(std::move(name));
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

// Ends one version of a stored file for a delete. One that is read goes: its content is what
// the delete ends. One that cannot be read may hold what the game never saw: it keeps its
// bytes under a name that no load takes for a version, so that reading it later can neither
// lose it nor bring back what the delete ended. A damaged one was kept aside by the read.
// True when nothing is left under the name.
bool endVersion(const std::string& path)
{
    const StoredFile file = LocalStorage::readStored(path);
    switch (file.status) {
    case StoredFile::Status::kFound:
    case StoredFile::Status::kMissing:  // nothing there, or an empty file
        return std::remove(path.c_str()) == 0 || !datafiles::hasEntry(path);
    case StoredFile::Status::kCorrupt:
        return !file.keptAside.empty();
    case StoredFile::Status::kUnreadable:
        return !LocalStorage::keepAside(path, "unreadable as it is deleted",
                                        storagenames::kResetAsideMark)
                    .empty();
    }
    return false;
}

}  // namespace

std::vector<std::string> DocumentStorage::conflictVersionsOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string storedName = storagenames::lastComponent(path);
    bool more = false;
    std::vector<std::string> versions = entriesOf(
        folder,
        [&](const std::string& name) {
            return storagenames::isConflictVersionOf(storedName, name);
        },
        kMaxConflictVersions, &more);
    if (more) {
        engine::log("%s has more than %zu other versions: the rest wait for a later load",
                    path.c_str(), kMaxConflictVersions);
    }
    for (std::string& version : versions) {
        version = folder + "/" + version;
    }
    return versions;
}

engine::Data DocumentStorage::mergeVersions(const std::string& path, engine::Data current,
                                            std::vector<std::string>* merged)
{
    const std::string fileName =
        storageNameToFileName(path.substr(path.find_last_of('/') + 1));
    for (const std::string& version : conflictVersionsOf(path)) {
        StoredFile other = readStored(version);
        if (other.status == StoredFile::Status::kCorrupt) {
            continue;  // kept aside by the read
        }
        if (other.status == StoredFile::Status::kUnreadable) {
            // Another device's records, unseen: logged by the read, left for a later start.
            continue;
        }
        if (other.status == StoredFile::Status::kFound) {
            current = current.isNull() ? other.data
                                       : delegate_->solveConflict(fileName, current, other.data);
        }
        merged->push_back(version);
    }
    return current;
}

bool DocumentStorage::writeMerged(const std::string& path, const engine::Data& current,
                                  const std::vector<std::string>& merged)
{
    if (!current.isNull() && !writeStored(path, current)) {
        engine::log("Unable to save %s", path.c_str());
        return false;
    }
    // Versions go only once their content is safely in the file.
    for (const std::string& version : merged) {
        std::remove(version.c_str());
    }
    return true;
}

engine::Data DocumentStorage::solveConflictAtURL(const std::string& path, engine::Data current)
{
    std::vector<std::string> merged;
    current = mergeVersions(path, std::move(current), &merged);
    // A save answers with what it wrote: the merge alone was not saved.
    return writeMerged(path, current, merged) ? current : engine::Data();
}

StoredFile DocumentStorage::loadFileAtURL(const std::string& path)
{
    StoredFile file = readStored(path);
    if (conflictVersionsOf(path).empty()) {
        if (file.status == StoredFile::Status::kMissing) {
            engine::log("File loaded at %s not FOUND.", path.c_str());
        } else if (file.status == StoredFile::Status::kFound) {
            engine::log("File loaded at %s.", path.c_str());
        }
        return file;
    }
    // What the load read stands whether or not the merge could be written back: the versions
    // stay for a later load or save to merge.
    std::vector<std::string> merged;
    file.data = mergeVersions(path, file.data, &merged);
    writeMerged(path, file.data, merged);
    if (file.status == StoredFile::Status::kMissing && !file.data.isNull()) {
        file.status = StoredFile::Status::kFound;
    }
    engine::log("File loaded at %s with CONFLICT.", path.c_str());
    return file;
}

engine::Data DocumentStorage::saveFileAtURL(const std::string& path, const engine::Data& plain)
{
    const StoredFile existing = readStored(path);
    engine::Data data = plain;
    if (existing.status == StoredFile::Status::kFound) {
        data = delegate_->solveConflict(
            storageNameToFileName(path.substr(path.find_last_of('/') + 1)), plain, existing.data);
    }
    if (!conflictVersionsOf(path).empty()) {
        return solveConflictAtURL(path, data);
    }
    return LocalStorage::saveFileAtURL(path, data);
}

bool DocumentStorage::deleteFileAtURL(const std::string& path)
{
    bool ended = endVersion(path);
    // A pass takes at most kMaxConflictVersions; each ended version leaves the listing, so the
    // next pass finds the rest. One that stays ends the passes.
    for (;;) {
        const std::vector<std::string> versions = conflictVersionsOf(path);
        bool allEnded = true;
        for (const std::string& version : versions) {
            allEnded = endVersion(version) && allEnded;
        }
        ended = ended && allEnded;
        if (!allEnded || versions.size() < kMaxConflictVersions) {
            break;
        }
    }
    if (!ended) {
        engine::log("%s or one of its other versions could not be deleted", path.c_str());
    }
    return ended;
}

std::function<bool()> DocumentStorage::deleteWork(const std::string& path) const
{
    return [path] { return deleteFileAtURL(path); };
}
