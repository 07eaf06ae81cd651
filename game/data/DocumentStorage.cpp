#include "game/data/DocumentStorage.h"

#include "engine/foundation/Log.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>

std::vector<std::string> DocumentStorage::conflictVersionsOf(const std::string& path)
{
    std::vector<std::string> versions;
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string storedName = storagenames::lastComponent(path);
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return versions;
    }
    bool more = false;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!storagenames::isConflictVersionOf(storedName, name)) {
            continue;
        }
        if (versions.size() == kMaxConflictVersions) {
            more = true;
            break;
        }
        versions.push_back(folder + "/" + name);
    }
    closedir(dir);
    if (more) {
        engine::log("%s has more than %zu other versions: the rest wait for a later load",
                    path.c_str(), kMaxConflictVersions);
    }
    std::sort(versions.begin(), versions.end());
    return versions;
}

engine::Data DocumentStorage::solveConflictAtURL(const std::string& path, engine::Data current)
{
    const std::string fileName =
        storageNameToFileName(path.substr(path.find_last_of('/') + 1));
    std::vector<std::string> merged;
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
        merged.push_back(version);
    }
    if (!current.isNull() && !writeStored(path, current)) {
        engine::log("Unable to save %s", path.c_str());
        return current;
    }
    // Versions go only once their content is safely in the file.
    for (const std::string& version : merged) {
        std::remove(version.c_str());
    }
    return current;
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
    file.data = solveConflictAtURL(path, file.data);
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
