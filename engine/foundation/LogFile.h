#pragma once

#include <cstddef>
#include <string>

namespace engine {

// The program's log on disk, kept small: when a line would take the file past its limit, the
// file becomes "<path>.1" (replacing the one before) and a new one starts, so at most about
// twice the limit is ever kept. Not thread-safe; the log serialises its writes.
//
// A disk that is full, or a file that cannot be made again after a rotation, does not end the
// log: the lines that could not be written are held (at most kHeldLimit bytes; past that the
// oldest go, and the file later says how many) and written, in order, once the file takes
// them again. While it does not, the file is tried again only after more and more lines (at
// most every kMaxRetryGap), so that a log that cannot be written costs little.
class LogFile {
public:
    static constexpr size_t kDefaultLimit = 1024 * 1024;  // bytes
    static constexpr size_t kHeldLimit = 256 * 1024;      // bytes
    static constexpr int kMaxRetryGap = 64;               // lines

    explicit LogFile(std::string path, size_t limit = kDefaultLimit);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Opens the file for appending, making it when missing; false when it cannot be.
    bool open();
    // Appends one whole line; one that cannot be written now is held for a later try.
    void write(const char* text, size_t length);
    const std::string& path() const { return path_; }

private:
    void rotate();
    // Writes the bytes into the file, rotating first when they would take it past its limit;
    // how many were written.
    size_t put(const char* text, size_t length);
    // Keeps bytes that were not written, within kHeldLimit.
    void hold(const char* text, size_t length);
    // Writes what is held, in order; false when the file still takes nothing.
    bool writeHeld();
    void failed();

    std::string path_;
    size_t limit_;
    int fd_ = -1;
    size_t size_ = 0;
    std::string held_;     // whole lines but perhaps the first, which a failed write began
    size_t droppedLines_ = 0;
    int retryGap_ = 0;     // lines between tries; 0 while the file takes every line
    int linesToRetry_ = 0;
};

}  // namespace engine
