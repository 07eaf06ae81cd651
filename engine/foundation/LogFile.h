#pragma once

#include <cstddef>
#include <string>

namespace engine {

// The program's log on disk, kept small: when a line would take the file past its limit, the
// file becomes "<path>.1" (replacing the one before) and a new one starts, so at most about
// twice the limit is ever kept. Not thread-safe; the log serialises its writes.
class LogFile {
public:
    static constexpr size_t kDefaultLimit = 1024 * 1024;  // bytes

    explicit LogFile(std::string path, size_t limit = kDefaultLimit);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Opens the file for appending, making it when missing; false when it cannot be.
    bool open();
    // Appends one whole line; a failed write is dropped (the log has nowhere to report it).
    void write(const char* text, size_t length);
    const std::string& path() const { return path_; }

private:
    void rotate();

    std::string path_;
    size_t limit_;
    int fd_ = -1;
    size_t size_ = 0;
};

}  // namespace engine
