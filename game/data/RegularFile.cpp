#include "game/data/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace regularfile {

bool isOtherThanAFile(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

int openToRead(const std::string& path, bool* notAFile)
{
    *notAFile = false;
    if (isOtherThanAFile(path)) {
        *notAFile = true;
        return -1;
    }
    // Without waiting: were a pipe swapped in after the check, the open must not wait for a
    // writer before fstat can refuse it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        *notAFile = true;
        return -1;
    }
    return fd;
}

}  // namespace regularfile
