#include "engine/foundation/LogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

namespace engine {

LogFile::LogFile(std::string path, size_t limit) : path_(std::move(path)), limit_(limit) {}

LogFile::~LogFile()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool LogFile::open()
{
    if (fd_ >= 0) {
        return true;
    }
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        return false;
    }
    struct stat info {};
    size_ = fstat(fd_, &info) == 0 ? static_cast<size_t>(info.st_size) : 0;
    return true;
}

void LogFile::rotate()
{
    ::close(fd_);
    fd_ = -1;
    std::rename(path_.c_str(), (path_ + ".1").c_str());
    open();
}

void LogFile::write(const char* text, size_t length)
{
    if (fd_ >= 0 && size_ > 0 && size_ + length > limit_) {
        rotate();
    }
    // One write() per line keeps lines whole when another start of the program shares the file.
    while (fd_ >= 0 && length > 0) {
        const ssize_t written = ::write(fd_, text, length);
        if (written <= 0) {
            return;
        }
        size_ += static_cast<size_t>(written);
        text += written;
        length -= static_cast<size_t>(written);
    }
}

}  // namespace engine
