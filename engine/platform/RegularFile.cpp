// The one check made before a file from outside is opened to read, for the engine's readers
// and the game's alike: only a regular file within its reader's bound. It stands apart from
// the rest of the file layer so that a reader built without the layer (a fuzz target) runs the
// same check.

#include "engine/platform/RegularFile.h"

#include "engine/foundation/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace engine {

namespace {

// OK for a regular file of at most limit bytes; otherwise the refusal.
FileUtils::Status regularFileWithin(const struct stat& st, int64_t limit)
{
    if (!S_ISREG(st.st_mode)) {
        return FileUtils::Status::NOT_REGULAR_FILE;
    }
    if (st.st_size > limit) {
        return FileUtils::Status::TOO_LARGE;
    }
    return FileUtils::Status::OK;
}

}  // namespace

FileUtils::Status openRegularFile(const std::string& path, int64_t limit, int* fd, int64_t* size)
{
    if (fd != nullptr) {
        *fd = -1;
    }
    if (size != nullptr) {
        *size = 0;
    }
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        return FileUtils::Status::READ_FAILED;
    }
    FileUtils::Status status = regularFileWithin(st, limit);
    if (status != FileUtils::Status::NOT_REGULAR_FILE && size != nullptr) {
        *size = static_cast<int64_t>(st.st_size);
    }
    if (status != FileUtils::Status::OK || fd == nullptr) {
        return status;
    }
    // Without O_NONBLOCK, a pipe put here since the check would hold the open until a writer
    // came; with it, the open returns and the second check below refuses the pipe.
    const int opened = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (opened < 0) {
        return FileUtils::Status::OPEN_FAILED;
    }
    if (::fstat(opened, &st) != 0) {
        const int error = errno;
        ::close(opened);
        errno = error;
        return FileUtils::Status::READ_FAILED;
    }
    status = regularFileWithin(st, limit);
    if (size != nullptr) {
        const bool sized = status != FileUtils::Status::NOT_REGULAR_FILE;
        *size = sized ? static_cast<int64_t>(st.st_size) : 0;
    }
    if (status != FileUtils::Status::OK) {
        ::close(opened);
        return status;
    }
    const int flags = ::fcntl(opened, F_GETFL);
    if (flags >= 0) {
        ::fcntl(opened, F_SETFL, flags & ~O_NONBLOCK);
    }
    *fd = opened;
    return FileUtils::Status::OK;
}

FileUtils::Status readRegularFile(const std::string& path, int64_t limit,
                                  std::vector<unsigned char>* bytes, int64_t* size)
{
    bytes->clear();
    int fd = -1;
    int64_t found = 0;
    FileUtils::Status status = openRegularFile(path, limit, &fd, &found);
    *size = found;
    if (status != FileUtils::Status::OK) {
        return status;
    }
    bytes->reserve(static_cast<size_t>(found));
    const auto bound = static_cast<uint64_t>(limit);
    unsigned char buffer[16384];
    int error = 0;
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = errno;
            status = FileUtils::Status::READ_FAILED;
            break;
        }
        if (got == 0) {
            break;
        }
        if (static_cast<uint64_t>(got) > bound - bytes->size()) {
            *size = static_cast<int64_t>(bytes->size()) + got;
            status = FileUtils::Status::TOO_LARGE;
            break;
        }
        bytes->insert(bytes->end(), buffer, buffer + got);
    }
    ::close(fd);
    if (status != FileUtils::Status::OK) {
        bytes->clear();
        bytes->shrink_to_fit();
        errno = error;
    } else {
        *size = static_cast<int64_t>(bytes->size());
    }
    return status;
}

std::string refusalReason(FileUtils::Status status, int64_t size, int64_t limit, int error)
{
    switch (status) {
    case FileUtils::Status::NOT_REGULAR_FILE:
        return "not a file";
    case FileUtils::Status::TOO_LARGE:
        return std::to_string(size) + " bytes or more, over its bound of " + std::to_string(limit);
    default:
        return error != 0 ? std::strerror(error) : "unknown error";
    }
}

bool hasEntry(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

std::string unusedNameBeside(const std::string& path, const char* mark)
{
    const time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path + mark + stamp;
    std::string name = base;
    // A link that leads nowhere has its name too: a rename onto it would remove it.
    for (int n = 2; hasEntry(name); ++n) {
        name = base + "-" + std::to_string(n);
    }
    return name;
}

FileUtils::Status FileUtils::openForReading(const std::string& path, int* fd, int64_t* size)
{
    int64_t found = 0;
    const Status status = openRegularFile(path, kMaxReadBytes, fd, &found);
    if (status == Status::NOT_REGULAR_FILE) {
        log("FileUtils: %s is not a regular file (a folder, pipe or device); not read",
            path.c_str());
    } else if (status == Status::TOO_LARGE) {
        log("FileUtils: %s holds %lld bytes, over the %lld a read takes; not read", path.c_str(),
            static_cast<long long>(found), static_cast<long long>(kMaxReadBytes));
    }
    if (size != nullptr) {
        *size = status == Status::OK ? found : 0;
    }
    return status;
}

}  // namespace engine
