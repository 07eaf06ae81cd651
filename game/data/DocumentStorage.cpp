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
    const std::string prefix =
        (slash == std::string::npos ? path : path.substr(slash + 1)) + kConflictMark;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return versions;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) == 0) {
            versions.push_back(folder + "/" + name);
        }
    }
    closedir(dir);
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
