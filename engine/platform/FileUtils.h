#pragma once

#include "engine/foundation/Data.h"
#include "engine/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class ResizableBuffer;

// The engine's single entry to files. Callers name files by short relative names; the layer
// finds them by trying each search path with each resolution directory, caches what it found
// and hands out the writable folder. The platform subclass (FileUtilsApple) answers where a
// relative file lies and whether a path exists. Lookups are safe from any thread (one
// recursive lock); file operations never throw and report through their results.
class FileUtils {
public:
    // The result of getContents.
    enum class Status {
        OK = 0,
        NOT_EXISTS = 1,        // empty name, or it does not resolve
        OPEN_FAILED = 2,       // exists but cannot be opened for reading
        READ_FAILED = 3,       // stat failed, or the file gave fewer bytes than its size
        NOT_REGULAR_FILE = 7,  // a directory or another non-file
        TOO_LARGE = 8,         // a regular file over kMaxReadBytes
    };

    // The most one whole-file read takes into memory. Nothing the engine or the game reads by
    // name comes near it; a file over it is refused unread with one log line.
    static constexpr int64_t kMaxReadBytes = int64_t{256} << 20;

    // Opens a file for reading only when it is a regular file of at most kMaxReadBytes: a
    // pipe, a device or a folder is refused before it is opened (opening a pipe waits for a
    // writer that may never come), and so is one put in its place between the check and the
    // open. Refusals for kind or size say so in one log line; a missing file or one that
    // cannot be opened is not logged (errno tells why). On OK, *fd is a descriptor the caller
    // closes and *size the file's size; with a null fd the file is only checked, not opened.
    static Status openForReading(const std::string& path, int* fd, int64_t* size);
    // The whole file at path as given (no lookup), through openForReading, into buffer; the
    // statuses are getContents's.
    static Status readFile(const std::string& path, ResizableBuffer* buffer);

    // The layer, made on first use from any thread.
    static FileUtils* getInstance();
    // Ends the layer's state (search paths, resolution order, lookup dictionary, caches, the
    // writable folder and the platform's folders go back to what a first use finds). The
    // object itself stays until the program ends: other threads may still hold it.
    static void destroyInstance();
    // The path with a "/" appended unless it is empty or already ends in one.
    static std::string withTrailingSlash(const std::string& path);

    virtual ~FileUtils();

    virtual void purgeCachedEntries();

    // ---- reading (whole files, each through openForReading: never from a pipe, a device or
    // a folder, never more than kMaxReadBytes)
    // The bytes read: empty when nothing could be read, the part read when the file held fewer
    // bytes than its size said. Only getContents's status and getFileData tell the difference.
    virtual std::string getStringFromFile(const std::string& filename);
    virtual Data getDataFromFile(const std::string& filename);
    virtual Status getContents(const std::string& filename, ResizableBuffer* buffer);
    // malloc'ed bytes the caller frees; null with size 0 on any failure. mode is unused.
    virtual unsigned char* getFileData(const std::string& filename, const char* mode,
                                       int64_t* size);
    // One entry of a zip archive, malloc'ed; null with size 0 on any failure. The archive is
    // checked as openForReading checks a file before minizip opens it.
    virtual unsigned char* getFileDataFromZip(const std::string& zipFilePath,
                                              const std::string& filename, int64_t* size);

    // ---- lookup
    virtual std::string fullPathForFilename(const std::string& filename);
    virtual void loadFilenameLookupDictionaryFromFile(const std::string& filename);
    virtual void setFilenameLookupDictionary(const ValueMap& filenameLookupDict);
    // The folder of relativeFile followed by filename; empty when filename (read from a data
    // file) would leave the resource root: absolute, or climbing with "..".
    virtual std::string fullPathFromRelativeFile(const std::string& filename,
                                                 const std::string& relativeFile);
    virtual void setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder);
    virtual void addSearchResolutionsOrder(const std::string& order, bool front = false);
    virtual std::vector<std::string> getSearchResolutionsOrder() const;
    virtual void setSearchPaths(const std::vector<std::string>& searchPaths);
    virtual std::vector<std::string> getSearchPaths() const;
    virtual std::vector<std::string> getOriginalSearchPaths() const;
    // A copy of what lookups found: requested name to full path.
    std::unordered_map<std::string, std::string> getFullPathCache() const;
    // The writable folder, ending in "/" unless set explicitly without one.
    virtual std::string getWritablePath() const = 0;
    virtual void setWritablePath(const std::string& writablePath);
    virtual void setPopupNotify(bool notify);
    virtual bool isPopupNotify() const;

    // ---- property lists (the platform reads XML and binary, writes XML)
    virtual ValueMap getValueMapFromFile(const std::string& filename);
    virtual ValueMap getValueMapFromData(const char* filedata, int64_t filesize);
    virtual bool writeToFile(const ValueMap& dict, const std::string& fullPath);

    // ---- writing (temporary file, flushed, renamed over the old one: a failure leaves the
    // old file whole and answers false)
    virtual bool writeStringToFile(const std::string& dataStr, const std::string& fullPath);
    virtual bool writeDataToFile(const Data& data, const std::string& fullPath);
    // The caller's map is not changed (NONE entries are dropped from a copy).
    virtual bool writeValueMapToFile(const ValueMap& dict, const std::string& fullPath);
    virtual bool writeValueVectorToFile(const ValueVector& vecData, const std::string& fullPath);

    virtual std::string pathForFopen(const std::string& path) const;
    virtual ValueVector getValueVectorFromFile(const std::string& filename);

    // ---- files and folders
    virtual bool isFileExist(const std::string& filename);
    // From the last "." of the last path component, lower-cased; empty without one.
    virtual std::string getFileExtension(const std::string& filePath) const;
    virtual bool isAbsolutePath(const std::string& path) const;
    virtual bool isDirectoryExist(const std::string& dirPath);
    virtual bool createDirectory(const std::string& dirPath);
    virtual bool removeDirectory(const std::string& dirPath);
    virtual bool removeFile(const std::string& filepath);
    virtual bool renameFile(const std::string& path, const std::string& oldname,
                            const std::string& name);
    virtual bool renameFile(const std::string& oldfullpath, const std::string& newfullpath);
    // Size in bytes; 0 when a relative name does not resolve, -1 when stat fails.
    virtual int64_t getFileSize(const std::string& filepath);
    virtual std::vector<std::string> listFiles(const std::string& dirPath);
    virtual void listFilesRecursively(const std::string& dirPath,
                                      std::vector<std::string>* files);

    virtual std::string getNewFilename(const std::string& filename);

    // ---- asynchronous twins: each runs its synchronous operation on the task pool's file
    // worker, one at a time in call order, and hands the result to the callback on the main
    // thread (at a scheduler update). Arguments are copied at the call; an empty callback is
    // allowed. Names are resolved on the calling thread where the synchronous read would.
    // The director's end finishes every operation that changes the disk (writes, directories
    // made or removed, removals, renames) once it is asked for, and drops the reads still
    // queued; answers that come once the end has begun are moot and never run.
    virtual void getStringFromFile(const std::string& path,
                                   std::function<void(std::string)> callback);
    virtual void getDataFromFile(const std::string& filename, std::function<void(Data)> callback);
    virtual void writeStringToFile(std::string dataStr, const std::string& fullPath,
                                   std::function<void(bool)> callback);
    virtual void writeDataToFile(Data data, const std::string& fullPath,
                                 std::function<void(bool)> callback);
    virtual void writeValueMapToFile(ValueMap dict, const std::string& fullPath,
                                     std::function<void(bool)> callback);
    virtual void writeValueVectorToFile(ValueVector vecData, const std::string& fullPath,
                                        std::function<void(bool)> callback);
    virtual void isFileExist(const std::string& filename, std::function<void(bool)> callback);
    virtual void isDirectoryExist(const std::string& dirPath, std::function<void(bool)> callback);
    virtual void createDirectory(const std::string& dirPath, std::function<void(bool)> callback);
    virtual void removeDirectory(const std::string& dirPath, std::function<void(bool)> callback);
    // Removes exactly the path given, like its synchronous twin.
    virtual void removeFile(const std::string& filepath, std::function<void(bool)> callback);
    virtual void renameFile(const std::string& path, const std::string& oldname,
                            const std::string& name, std::function<void(bool)> callback);
    virtual void renameFile(const std::string& oldfullpath, const std::string& newfullpath,
                            std::function<void(bool)> callback);
    virtual void getFileSize(const std::string& filepath, std::function<void(int64_t)> callback);
    virtual void listFilesAsync(const std::string& dirPath,
                                std::function<void(std::vector<std::string>)> callback);
    virtual void listFilesRecursivelyAsync(const std::string& dirPath,
                                           std::function<void(std::vector<std::string>)> callback);

protected:
    // Runs action on the file worker and delivers its result to callback on the main thread;
    // changesDisk keeps it from being dropped by the director's end. When no pool takes it,
    // action runs on the calling thread instead; the result still reaches callback from the
    // main loop, never inside this call, unless no director runs frames (then at once) or one
    // is ending (then never: the answer is moot).
    template <typename Result, typename Action>
    static void performOperationOffthread(Action action, std::function<void(Result)> callback,
                                          bool changesDisk);

    FileUtils();
    virtual bool init();
    // Back to the state init leaves, under the lock.
    virtual void restoreDefaults();

    virtual bool isFileExistInternal(const std::string& path) const = 0;
    virtual bool isDirectoryExistInternal(const std::string& dirPath) const;
    virtual std::string getPathForFilename(const std::string& filename,
                                           const std::string& resolutionDirectory,
                                           const std::string& searchPath);
    virtual std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                           const std::string& filename);
    virtual std::string fullPathForDirectory(const std::string& dirPath);
    virtual void valueMapCompact(ValueMap& valueMap);
    virtual void valueVectorCompact(ValueVector& valueVector);

    // Writes bytes to a temporary file beside fullPath, flushes it to disk and renames it over
    // fullPath; the temporary file is removed on any failure.
    static bool writeFileAtomically(const std::string& fullPath, const unsigned char* bytes,
                                    size_t size);
    // A name read from a data file that stays inside the folder it is joined to.
    static bool isContainedRelativeName(const std::string& name);


    mutable std::recursive_mutex mutex_;
    ValueMap filenameLookupDict_;
    std::vector<std::string> searchResolutionsOrderArray_;
    std::vector<std::string> searchPathArray_;
    std::vector<std::string> originalSearchPaths_;
    std::string defaultResRootPath_;
    std::unordered_map<std::string, std::string> fullPathCache_;
    std::unordered_map<std::string, std::string> fullPathCacheDir_;
    std::string writablePath_;

private:
    std::vector<std::string> listDirectory(const std::string& fullDirPath, bool withDots,
                                           bool* complete) const;
    void listRecursively(const std::string& fullDirPath, std::vector<std::string>* files) const;
};

}  // namespace engine
