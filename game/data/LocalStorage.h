#pragma once

#include "engine/foundation/Data.h"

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
// and reported.
class LocalStorage {
public:
    static constexpr const char* kPrefix = "pvms_";

    using LoadBlock = std::function<void(StoredFile)>;
    // The plain bytes written, or null when saving failed.
    using SaveBlock = std::function<void(engine::Data)>;
    using BoolBlock = std::function<void(bool)>;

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
    void deleteFile(const std::string& fileName, BoolBlock block);

    // The same, at once on the calling thread (what the worker runs).
    virtual StoredFile loadFileAtURL(const std::string& path);
    virtual engine::Data saveFileAtURL(const std::string& path, const engine::Data& plain);

    // Reads and decodes one stored file; a corrupt one is moved aside.
    static StoredFile readStored(const std::string& path);
    // Encodes and writes atomically; false when nothing was written.
    static bool writeStored(const std::string& path, const engine::Data& plain);
    // Moves the file to a free timestamped name beside it; the new path, or empty.
    static std::string keepAside(const std::string& path, const char* why);

protected:
    // Runs work on the file worker, then done on the main thread; both at once when no worker
    // can be had.
    static void inBackground(std::function<void()> work, std::function<void()> done);
    // The same for work with a result, which the block receives.
    template <typename Result>
    static void inBackground(std::function<Result()> work, std::function<void(Result)> block);

    StorageDelegate* delegate_;  // weak: outlives the storage
    std::string localRoot_;      // with a trailing slash
};
