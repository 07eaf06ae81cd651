/*
 * Appends log lines to one file with size-based rotation, and when writes fail keeps the unwritten
 * text in a bounded buffer that later writes retry after a growing gap of lines. put does the raw
 * write and rotation; write chooses between writing directly and holding; writeHeld drains the
 * buffer after a note counting the lines dropped from it.
 */
#include "engine/foundation/LogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace engine {

LogFile::LogFile(std::string path, size_t limit) : path_(std::move(path)), limit_(limit) {}

LogFile::~LogFile()
{
    if (!held_.empty() || droppedLines_ > 0) {
        writeHeld();  // a last try: the room may be back
    }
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
    // The existing size counts toward the limit, so a file reopened near it rotates soon; if fstat
    // fails, counting starts at 0.
    size_ = fstat(fd_, &info) == 0 ? static_cast<size_t>(info.st_size) : 0;
    return true;
}

void LogFile::rotate()
{
    ::close(fd_);
    fd_ = -1;
    // rename replaces any earlier ".1" file, and open then reopens the path.
    std::rename(path_.c_str(), (path_ + ".1").c_str());
    open();
}

size_t LogFile::put(const char* text, size_t length)
{
    // A non-empty file is rotated before a line that would pass the limit; a line larger than the
    // limit still goes whole into an empty file.
    if (fd_ >= 0 && size_ > 0 && size_ + length > limit_) {
        rotate();
    }
    if (fd_ < 0 && !open()) {
        return 0;
    }
    // One write() per line keeps lines whole when another start of the program shares the file.
    size_t done = 0;
    while (done < length) {
        const ssize_t written = ::write(fd_, text + done, length - done);
        if (written <= 0) {
            break;
        }
        size_ += static_cast<size_t>(written);
        done += static_cast<size_t>(written);
    }
    return done;
}

void LogFile::hold(const char* text, size_t length)
{
    held_.append(text, length);
    // The oldest whole lines go first; a line longer than the bound goes whole.
    while (held_.size() > kHeldLimit) {
        const size_t end = held_.find('\n');
        // Held text with no line feed is dropped entirely and counted as one line.
        if (end == std::string::npos) {
            held_.clear();
        } else {
            held_.erase(0, end + 1);
        }
        ++droppedLines_;
    }
}

void LogFile::failed()
{
    // The gap doubles with each failure, from 1 up to kMaxRetryGap: 1, 2, 4 and so on.
    retryGap_ = std::min(kMaxRetryGap, std::max(1, retryGap_ * 2));
    linesToRetry_ = retryGap_;
}

bool LogFile::writeHeld()
{
    if (droppedLines_ > 0) {
        char note[96];
        const int length = std::snprintf(note, sizeof note,
                                         "(%zu log lines lost: the log file could not be "
                                         "written)\n",
                                         droppedLines_);
        if (length <= 0 || put(note, static_cast<size_t>(length)) != static_cast<size_t>(length)) {
            return false;
        }
        droppedLines_ = 0;
    }
    while (!held_.empty()) {
        const size_t end = held_.find('\n');
        const size_t line = end == std::string::npos ? held_.size() : end + 1;
        const size_t written = put(held_.data(), line);
        // Erasing what was written, even part of a line, means the next try resumes mid-line.
        held_.erase(0, written);
        if (written < line) {
            return false;
        }
    }
    return true;
}

void LogFile::write(const char* text, size_t length)
{
    if (held_.empty() && droppedLines_ == 0) {
        const size_t written = put(text, length);
        if (written == length) {
            return;
        }
        hold(text + written, length - written);
        failed();
        return;
    }
    hold(text, length);
    // Worked: after the first failure the gap is 1, so the next line retries at once; if that
    // fails the gap is 2, so the next line is only held and the one after it retries.
    if (--linesToRetry_ > 0) {
        return;
    }
    if (writeHeld()) {
        retryGap_ = 0;
    } else {
        failed();
    }
}

}  // namespace engine
