// FileUtils operations that move bytes: reading, writing, removing, renaming, measuring and
// listing files, reading zip entries and the portable property-list writers.

#include "engine/platform/FileUtils.h"

#include "engine/foundation/Log.h"
#include "engine/platform/PropertyList.h"
#include "engine/platform/ResizableBuffer.h"
#include "engine/platform/ZipEntry.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

// listDirectory gives up on a directory path or entry path this long or longer.
constexpr size_t kMaxPathBytes = 4096;      // including the terminator
// An entry name of 256 bytes or more ends the listing early.
constexpr size_t kMaxEntryNameBytes = 256;  // including the terminator
// The most directory descriptors nftw keeps open at once while removing a tree.
constexpr int kRemoveWalkDescriptors = 64;
// How many temporary names are tried when earlier ones already exist.
constexpr int kTemporaryNameAttempts = 16;

// Atomic, so writers on the worker and on the main thread get distinct temporary names; the pid in
// the name keeps other processes apart.
std::atomic<unsigned> temporaryCounter{0};

// write may take fewer bytes than asked, so the loop advances by what each call wrote; EINTR
// retries, and any other error answers false.
bool writeAll(int fd, const unsigned char* bytes, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// The nftw callback. With FTW_DEPTH a folder's contents come before the folder itself, so
// std::remove, which also removes empty directories, succeeds on each folder. Returning -1 stops
// the walk, and nftw returns that value.
int removeEntry(const char* path, const struct stat*, int, struct FTW*)
{
    if (std::remove(path) != 0) {
        log("Fail to remove: %s ", path);
        return -1;
    }
    return 0;
}

}  // namespace

FileUtils::Status FileUtils::readFile(const std::string& path, ResizableBuffer* buffer)
{
    int fd = -1;
    int64_t fileSize = 0;
    const Status status = openForReading(path, &fd, &fileSize);
    if (status != Status::OK) {
        return status;
    }
    // openForReading has already capped the size at kMaxReadBytes, so it fits size_t.
    const auto size = static_cast<size_t>(fileSize);
    if (!buffer->resize(size)) {
        ::close(fd);
        return Status::READ_FAILED;
    }
    size_t total = 0;
    // read may return less than asked. EINTR is retried; 0 (end of file, for example a file that
    // shrank) or an error ends the loop.
    while (total < size) {
        const ssize_t got =
            ::read(fd, static_cast<unsigned char*>(buffer->buffer()) + total, size - total);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        total += static_cast<size_t>(got);
    }
    ::close(fd);
    // Example: stat said 100 bytes but only 60 came; the buffer is cut to 60 bytes and READ_FAILED
    // is returned.
    if (total < size) {
        buffer->resize(total);
        return Status::READ_FAILED;
    }
    return Status::OK;
}

FileUtils::Status FileUtils::getContents(const std::string& filename, ResizableBuffer* buffer)
{
    if (filename.empty()) {
        return Status::NOT_EXISTS;
    }
    // Lookup goes through the single instance, not through this object.
    FileUtils* files = getInstance();
    const std::string fullPath = files->fullPathForFilename(filename);
    if (fullPath.empty()) {
        return Status::NOT_EXISTS;
    }
    // pathForFopen returns the path unchanged in this base class.
    return readFile(files->pathForFopen(fullPath), buffer);
}

std::string FileUtils::getStringFromFile(const std::string& filename)
{
    std::string text;
    ResizableBufferAdapter<std::string> buffer(&text);
    getContents(filename, &buffer);
    return text;
}

Data FileUtils::getDataFromFile(const std::string& filename)
{
    Data data;
    ResizableBufferAdapter<Data> buffer(&data);
    getContents(filename, &buffer);
    return data;
}

unsigned char* FileUtils::getFileData(const std::string& filename, const char* /*mode*/,
                                      int64_t* size)
{
    Data data;
    ResizableBufferAdapter<Data> buffer(&data);
    if (getContents(filename, &buffer) != Status::OK) {
        if (size != nullptr) {
            *size = 0;
        }
        return nullptr;
    }
    // takeBuffer hands the malloc'ed bytes to the caller; on failure, any partial bytes are freed
    // together with data.
    return data.takeBuffer(size);
}

unsigned char* FileUtils::getFileDataFromZip(const std::string& zipFilePath,
                                             const std::string& filename, int64_t* size)
{
    // Zeroed first, so every early return below leaves the size at 0.
    if (size != nullptr) {
        *size = 0;
    }
    if (zipFilePath.empty()) {
        return nullptr;
    }
    const std::string path = getInstance()->pathForFopen(zipFilePath);
    // Only the kind and size are checked here (fd is null); readZipEntry opens the archive by name
    // afterwards.
    if (openForReading(path, nullptr, nullptr) != Status::OK) {
        return nullptr;
    }
    return readZipEntry(path, filename, size);
}

bool FileUtils::writeFileAtomically(const std::string& fullPath, const unsigned char* bytes,
                                    size_t size)
{
    // Without a final name component there is no file to replace.
    if (fullPath.empty() || fullPath.back() == '/') {
        return false;
    }
    std::string temporary;
    int fd = -1;
    // O_EXCL fails with EEXIST on a name that is already taken, so the next counter value is
    // tried, for example save.dat.tmp-1234-7, then -8; any other error ends the write at once.
    for (int attempt = 0; attempt < kTemporaryNameAttempts && fd < 0; ++attempt) {
        temporary = fullPath + ".tmp-" + std::to_string(getpid()) + "-" +
                    std::to_string(temporaryCounter.fetch_add(1));
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            return false;
        }
    }
    if (fd < 0) {
        return false;
    }
    // fsync puts the new bytes on disk before the rename makes the name point at them.
    bool ok = writeAll(fd, bytes, size) && ::fsync(fd) == 0;
    // close always runs, and its result counts, because close can report a failed write.
    ok = ::close(fd) == 0 && ok;
    // The temporary file sits in the same folder as fullPath, so the rename stays within one
    // filesystem and replaces the old file in a single step.
    ok = ok && std::rename(temporary.c_str(), fullPath.c_str()) == 0;
    // After a successful rename the temporary name no longer exists, so it is only unlinked on
    // failure.
    if (!ok) {
        ::unlink(temporary.c_str());
    }
    return ok;
}

bool FileUtils::writeStringToFile(const std::string& dataStr, const std::string& fullPath)
{
    return writeFileAtomically(getInstance()->pathForFopen(fullPath),
                               reinterpret_cast<const unsigned char*>(dataStr.data()),
                               dataStr.size());
}

bool FileUtils::writeDataToFile(const Data& data, const std::string& fullPath)
{
    // A null Data writes an empty file.
    return writeFileAtomically(getInstance()->pathForFopen(fullPath), data.getBytes(),
                               data.isNull() ? 0 : static_cast<size_t>(data.getSize()));
}

bool FileUtils::writeValueMapToFile(const ValueMap& dict, const std::string& fullPath)
{
    // The copy keeps the caller's map unchanged; valueMapCompact does nothing in this base class.
    ValueMap compacted = dict;
    valueMapCompact(compacted);
    std::string text;
    Value root{ValueMap{}};
    root.asValueMap() = std::move(compacted);
    // A serialisation failure answers false before anything touches the disk.
    if (!plist::writeXml(root, &text)) {
        return false;
    }
    return writeStringToFile(text, fullPath);
}

bool FileUtils::writeValueVectorToFile(const ValueVector& vecData, const std::string& fullPath)
{
    std::string text;
    if (!plist::writeXml(Value(vecData), &text)) {
        return false;
    }
    return writeStringToFile(text, fullPath);
}

// The base class returns an empty map whatever the file holds.
ValueMap FileUtils::getValueMapFromFile(const std::string& /*filename*/)
{
    return ValueMap();
}

ValueMap FileUtils::getValueMapFromData(const char* /*filedata*/, int64_t /*filesize*/)
{
    return ValueMap();
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& /*filename*/)
{
    return ValueVector();
}

bool FileUtils::writeToFile(const ValueMap& /*dict*/, const std::string& /*fullPath*/)
{
    // The base class writes nothing and reports failure.
    return false;
}

void FileUtils::valueMapCompact(ValueMap& /*valueMap*/) {}

void FileUtils::valueVectorCompact(ValueVector& /*valueVector*/) {}

std::string FileUtils::pathForFopen(const std::string& path) const
{
    return path;
}

bool FileUtils::removeFile(const std::string& filepath)
{
    // std::remove also removes an empty directory.
    return std::remove(filepath.c_str()) == 0;
}

bool FileUtils::renameFile(const std::string& oldfullpath, const std::string& newfullpath)
{
    return std::rename(oldfullpath.c_str(), newfullpath.c_str()) == 0;
}

bool FileUtils::renameFile(const std::string& path, const std::string& oldname,
                           const std::string& name)
{
    // The join is plain concatenation: path "/a" and name "b" give "/ab".
    return renameFile(path + oldname, path + name);
}

int64_t FileUtils::getFileSize(const std::string& filepath)
{
    std::string fullPath = filepath;
    if (!isAbsolutePath(filepath)) {
        fullPath = fullPathForFilename(filepath);
        if (fullPath.empty()) {
            return 0;
        }
    }
    struct stat st;
    // stat follows symbolic links, so the size is that of the target.
    if (stat(fullPath.c_str(), &st) != 0) {
        return -1;
    }
    return static_cast<int64_t>(st.st_size);
}

std::string FileUtils::getFileExtension(const std::string& filePath) const
{
    // Example: "Dir.v2/File.PNG" gives ".png"; for "dir.v2/file" the last dot lies before the last
    // slash, so the result is empty.
    const size_t slash = filePath.find_last_of('/');
    const size_t dot = filePath.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return "";
    }
    std::string extension = filePath.substr(dot);
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return extension;
}

bool FileUtils::createDirectory(const std::string& dirPath)
{
    if (dirPath.empty()) {
        return false;
    }
    if (isDirectoryExist(dirPath)) {
        return true;
    }
    // Every missing level from the left, as "mkdir -p" does.
    size_t position = 0;
    // Tracing "/a/b": the search starts at 1, which yields "/a", then npos, which yields "/a/b",
    // and the loop ends.
    while (position != std::string::npos) {
        position = dirPath.find('/', position + 1);
        const std::string prefix = dirPath.substr(0, position);
        if (prefix.empty() || isDirectoryExistInternal(prefix)) {
            continue;
        }
        // EEXIST is accepted because another thread or process may create the level between the
        // check and mkdir; the final check catches a non-directory left in its place.
        if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return isDirectoryExistInternal(dirPath);
}

bool FileUtils::removeDirectory(const std::string& dirPath)
{
    if (dirPath.empty()) {
        return false;
    }
    // FTW_PHYS removes a symbolic link itself and never walks into what it points to.
    return nftw(dirPath.c_str(), removeEntry, kRemoveWalkDescriptors, FTW_DEPTH | FTW_PHYS) == 0;
}

std::vector<std::string> FileUtils::listDirectory(const std::string& fullDirPath, bool withDots,
                                                  bool* complete) const
{
    std::vector<std::string> entries;
    *complete = false;
    std::string directory = fullDirPath;
    // Trailing separators are stripped so that each join adds exactly one "/"; a path of only "/"
    // becomes empty and opens as "/".
    while (!directory.empty() && (directory.back() == '/' || directory.back() == '\\')) {
        directory.pop_back();
    }
    if (fullDirPath.empty() || fullDirPath.size() >= kMaxPathBytes) {
        return entries;
    }
    DIR* stream = opendir(directory.empty() ? "/" : directory.c_str());
    if (stream == nullptr) {
        return entries;
    }
    // Each entry is stat'ed, following links, so that directories can be marked with a trailing
    // "/".
    while (const dirent* entry = readdir(stream)) {
        const bool dot = std::strcmp(entry->d_name, ".") == 0 ||
                         std::strcmp(entry->d_name, "..") == 0;
        if (dot && !withDots) {
            continue;
        }
        const std::string path = directory + "/" + entry->d_name;
        struct stat st;
        // An over-long name or a failed stat stops the listing: the entries gathered so far are
        // returned, with complete left false.
        if (std::strlen(entry->d_name) >= kMaxEntryNameBytes || path.size() >= kMaxPathBytes ||
            stat(path.c_str(), &st) != 0) {
            closedir(stream);
            return entries;
        }
        entries.push_back(S_ISDIR(st.st_mode) ? path + "/" : path);
    }
    closedir(stream);
    *complete = true;
    return entries;
}

std::vector<std::string> FileUtils::listFiles(const std::string& dirPath)
{
    const std::string fullPath = fullPathForDirectory(dirPath);
    if (!isDirectoryExist(fullPath)) {
        return {};
    }
    bool complete = false;
    // withDots is true, so "/d" also lists "/d/./" and "/d/../"; a partial listing is returned as
    // it is.
    return listDirectory(fullPath, true, &complete);
}

void FileUtils::listRecursively(const std::string& fullDirPath,
                                std::vector<std::string>* files) const
{
    bool complete = false;
    // Dots are left out here, or "." and ".." would make the descent endless; each entry ending in
    // "/" is descended into.
    for (const std::string& entry : listDirectory(fullDirPath, false, &complete)) {
        files->push_back(entry);
        if (entry.back() == '/') {
            listRecursively(entry, files);
        }
    }
}

void FileUtils::listFilesRecursively(const std::string& dirPath, std::vector<std::string>* files)
{
    const std::string fullPath = fullPathForDirectory(dirPath);
    // The list is appended to, never cleared; a null list or a missing directory adds nothing.
    if (files == nullptr || !isDirectoryExist(fullPath)) {
        return;
    }
    listRecursively(fullPath, files);
}

}  // namespace engine
