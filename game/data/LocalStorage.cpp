/*
 * Stores files under a root folder through the secure-storage codec, with every public operation
 * routed through inBackground: the work runs on the engine's I/O task pool, or at once when the
 * pool refuses it, and the block is always called on the main thread. Reads go through readStored,
 * which moves a corrupt file aside. Writes go through writeStored, which encodes and then writes
 * atomically. An update reads, merges and writes inside one worker task, so no other completion
 * can slip between its read and its write.
 */
#include "game/data/LocalStorage.h"

#include "engine/foundation/AsyncTaskPool.h"
#include "engine/foundation/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/RegularFile.h"
#include "game/data/DataFiles.h"
#include "game/data/StorageNames.h"
#include "game/data/StorageSecure.h"
#include "game/services/MainThread.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

bool exists(const std::string& path)
{
    // Any entry that stat can see counts, a folder included.
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

}  // namespace

void LocalStorage::inBackground(std::function<void()> work, std::function<void()> done,
                                AtEnd atEnd)
{
    engine::AsyncTaskPool* pool = engine::AsyncTaskPool::getInstance();
    const auto poolAtEnd = atEnd == AtEnd::kFinish ? engine::AsyncTaskPool::AtEnd::kFinish
                                                   : engine::AsyncTaskPool::AtEnd::kDrop;
    // The work is the task itself; done becomes the pool's callback, which ignores the pool's
    // void* argument.
    if (pool != nullptr &&
        pool->enqueue(engine::AsyncTaskPool::TaskType::TASK_IO, [done](void*) { done(); },
                      nullptr, work, poolAtEnd)) {
        return;
    }
    // A refused task never runs (no worker can start, the program is ending): the work is done
    // here rather than lost, and its completion still comes back on the main thread.
    if (work) {
        work();
    }
    // Reached only when the pool is missing or refused the task.
    performInMainThread(std::move(done));
}

// The trailing slash lets getFileURL join root and name by plain concatenation.
LocalStorage::LocalStorage(StorageDelegate* delegate, std::string localRoot)
    : delegate_(delegate), localRoot_(engine::FileUtils::withTrailingSlash(localRoot))
{
}

std::string LocalStorage::fileNameToStorageName(const std::string& name)
{
    return storagenames::fileNameToStorageName(name);
}

std::string LocalStorage::storageNameToFileName(const std::string& name)
{
    return storagenames::storageNameToFileName(name);
}

bool LocalStorage::isStorageFileWithURL(const std::string& path)
{
    return storagenames::isStorageName(path);
}

std::string LocalStorage::getFileURL(const std::string& storageName) const
{
    return localRoot_ + storageName;
}

bool LocalStorage::fileNameExists(const std::string& fileName) const
{
    return exists(getFileURL(fileNameToStorageName(fileName)));
}

std::string LocalStorage::keepAside(const std::string& path, const char* why, const char* mark)
{
    const std::string target = engine::unusedNameBeside(path, mark);
    // When the rename fails the file stays where it was and the caller gets an empty path.
    if (std::rename(path.c_str(), target.c_str()) != 0) {
        engine::log("LocalStorage: %s is %s and could not be moved aside", path.c_str(), why);
        return std::string();
    }
    engine::log("LocalStorage: %s is %s; kept as %s", path.c_str(), why, target.c_str());
    return target;
}

StoredFile LocalStorage::readStored(const std::string& path)
{
    StoredFile file;
    std::vector<unsigned char> bytes;
    // Files over the statistics limit are handled by readPlayerFile, which returns one of the
    // three results below.
    switch (datafiles::readPlayerFile(path, &bytes, datafiles::kStatisticsFileLimit)) {
    case datafiles::ReadResult::kMissing:
        return file;
    case datafiles::ReadResult::kUnreadable:
        // It may hold what other devices saved: neither taken for an empty one nor replaced.
        file.status = StoredFile::Status::kUnreadable;
        return file;
    case datafiles::ReadResult::kRead:
        break;
    }
    // An empty file keeps the default kMissing status, the same as no file.
    if (bytes.empty()) {
        return file;
    }
    engine::Data stored;
    stored.copy(bytes.data(), static_cast<int64_t>(bytes.size()));
    // A null result from the codec is what marks the file as corrupt.
    file.data = StorageSecure::decodeWithData(stored);
    if (file.data.isNull()) {
        file.status = StoredFile::Status::kCorrupt;
        // keptAside stays empty when the move fails, though the status is still kCorrupt.
        file.keptAside = keepAside(path, "damaged");
        return file;
    }
    file.status = StoredFile::Status::kFound;
    return file;
}

bool LocalStorage::writeStored(const std::string& path, const engine::Data& plain)
{
    // A failed encode writes nothing, so the file already on disk is left intact.
    const engine::Data stored = StorageSecure::encodeWithData(plain);
    if (stored.isNull()) {
        return false;
    }
    return datafiles::writeFileAtomically(path, stored.getBytes(),
                                          static_cast<size_t>(stored.getSize()));
}

StoredFile LocalStorage::loadFileAtURL(const std::string& path)
{
    return readStored(path);
}

engine::Data LocalStorage::saveFileAtURL(const std::string& path, const engine::Data& plain)
{
    // Callers tell success from failure by the returned Data: the same plain bytes, or null.
    if (!writeStored(path, plain)) {
        engine::log("Unable to save %s", path.c_str());
        return engine::Data();
    }
    return plain;
}

template <typename Result>
void LocalStorage::inBackground(std::function<Result()> work, std::function<void(Result)> block,
                                AtEnd atEnd)
{
    // The shared result is written by the work and then moved out by done; this relies on the work
    // finishing before done runs, and on Result being default-constructible.
    auto result = std::make_shared<Result>();
    inBackground([work, result] { *result = work(); },
                 [block, result] {
                     if (block) {
                         // Without a block the result is simply dropped.
                         block(std::move(*result));
                     }
                 },
                 atEnd);
}

void LocalStorage::loadFile(const std::string& fileName, LoadBlock block)
{
    const std::string path = getFileURL(fileNameToStorageName(fileName));
    // Reads are dropped at the program's end, so a waiting load may never report back.
    inBackground<StoredFile>([this, path] { return loadFileAtURL(path); }, std::move(block),
                             AtEnd::kDrop);
}

void LocalStorage::saveFile(const std::string& fileName, const engine::Data& plain,
                            SaveBlock block)
{
    const std::string path = getFileURL(fileNameToStorageName(fileName));
    inBackground<engine::Data>([this, path, plain] { return saveFileAtURL(path, plain); },
                               std::move(block), AtEnd::kFinish);
}

void LocalStorage::deleteFile(const std::string& fileName, BoolBlock block)
{
    const std::string path = getFileURL(fileNameToStorageName(fileName));
    // deleteWork is a virtual call made here on the calling thread; only the function it returns
    // runs on the worker.
    inBackground<bool>(deleteWork(path), std::move(block), AtEnd::kFinish);
}

std::function<bool()> LocalStorage::deleteWork(const std::string& path) const
{
    // std::remove returns 0 only when the entry was removed.
    return [path] { return std::remove(path.c_str()) == 0; };
}

void LocalStorage::updateFile(const std::string& fileName, MergeBlock merge, UpdateBlock block)
{
    const std::string path = getFileURL(fileNameToStorageName(fileName));
    inBackground<UpdatedFile>(
        [this, path, merge] {
            UpdatedFile file;
            file.found = loadFileAtURL(path);
            // With no merge, or a merge that returns null, nothing is written and file.saved stays
            // null.
            const engine::Data merged = merge ? merge(file.found) : engine::Data();
            if (!merged.isNull()) {
                file.saved = saveFileAtURL(path, merged);
            }
            return file;
        },
        std::move(block), AtEnd::kFinish);
}
