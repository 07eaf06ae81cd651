#pragma once

#include "engine/foundation/Data.h"
#include "game/data/StorageNames.h"

#include <functional>
#include <string>

// Merges two versions of a stored file (both plain bytes); called on the storage's worker, so
// it must touch no game state.
class StorageDelegate {
public:
    virtual ~StorageDelegate() = default;
    virtual engine::Data solveConflict(const std::string& fileName, const engine::Data& current,
                                       const engine::Data& other) = 0;
};

// What reading a stored file found.
struct StoredFile {
    // kUnreadable: something has the name but cannot be read; it is not written over in this
    // run (datafiles::readPlayerFile).
    enum class Status { kFound, kMissing, kCorrupt, kUnreadable };
    Status status = Status::kMissing;
    engine::Data data;     // the plain bytes when found
    std::string keptAside;  // where a corrupt file was moved, when it was
};

// Files of one folder, stored under "pvms_" + name through the secure-storage codec. Reading,
// writing and deleting run on the file worker; every completion comes back on the main thread.
// A corrupt file is never taken for an empty one: it is moved aside under a timestamped name
// and reported. The program's end finishes every write, update and delete already asked for
// (their completions are moot then) and drops the reads still waiting.
class LocalStorage {
public:
    static constexpr const char* kPrefix = storagenames::kPrefix;

    using LoadBlock = std::function<void(StoredFile)>;
    // The plain bytes written, or null when saving failed.
    using SaveBlock = std::function<void(engine::Data)>;
    using BoolBlock = std::function<void(bool)>;
    // What an update read, and the plain bytes it wrote (null when it wrote nothing).
    struct UpdatedFile {
        StoredFile found;
        engine::Data saved;
    };
    // Turns what was read into the bytes to store; null stores nothing. Runs on the file
    // worker, so it must touch no game state.
    using MergeBlock = std::function<engine::Data(const StoredFile& found)>;
    using UpdateBlock = std::function<void(UpdatedFile)>;

    // The delegate is weak and must outlive the storage.
    LocalStorage(StorageDelegate* delegate, std::string localRoot);
    virtual ~LocalStorage() = default;
    LocalStorage(const LocalStorage&) = delete;
    LocalStorage& operator=(const LocalStorage&) = delete;

    static std::string fileNameToStorageName(const std::string& name);
    static std::string storageNameToFileName(const std::string& name);
    static bool isStorageFileWithURL(const std::string& path);

    const std::string& getLocalRoot() const { return localRoot_; }
    // Where a storage name lives; the refinements move it.
    virtual std::string getFileURL(const std::string& storageName) const;
    bool fileNameExists(const std::string& fileName) const;

    void loadFile(const std::string& fileName, LoadBlock block);
    void saveFile(const std::string& fileName, const engine::Data& plain, SaveBlock block);
    // Runs deleteWork on the file worker; the block hears its answer.
    void deleteFile(const std::string& fileName, BoolBlock block);
    // Reads the file, merges and writes it back in one step on the file worker: nothing needs
    // the main thread between the read and the write, so the end finishes it whole.
    void updateFile(const std::string& fileName, MergeBlock merge, UpdateBlock block);

    // The same, at once on the calling thread (what the worker runs).
    virtual StoredFile loadFileAtURL(const std::string& path);
    virtual engine::Data saveFileAtURL(const std::string& path, const engine::Data& plain);

    // Reads and decodes one stored file; a corrupt one is moved aside.
    static StoredFile readStored(const std::string& path);
    // Encodes and writes atomically; false when nothing was written.
    static bool writeStored(const std::string& path, const engine::Data& plain);
    // Moves the file to a free timestamped name beside it, made with the mark (see
    // storagenames); the new path, or empty.
    static std::string keepAside(const std::string& path, const char* why,
                                 const char* mark = storagenames::kKeptAsideMark);

protected:
    // The delete of the file at path as the worker runs it: here its removal, answering
    // whether it was removed; the refinements end its other versions with it. The work holds
    // no storage, which may go before the program's end runs it.
    virtual std::function<bool()> deleteWork(const std::string& path) const;

    // Whether the program's end must still run a piece of work that is waiting.
    enum class AtEnd { kDrop, kFinish };

    // Runs work on the file worker, then done on the main thread; both at once when no worker
    // can be had (done then goes through the main-thread queue: at once without a director,
    // never while one ends).
    static void inBackground(std::function<void()> work, std::function<void()> done, AtEnd atEnd);
    // The same for work with a result, which the block receives.
    template <typename Result>
    static void inBackground(std::function<Result()> work, std::function<void(Result)> block,
                             AtEnd atEnd);

    StorageDelegate* delegate_;  // weak: outlives the storage
    std::string localRoot_;      // with a trailing slash
};
