#include "engine/foundation/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <unistd.h>
#include <utility>
#include <vector>

namespace engine {

namespace {

// Room for typical messages without a second pass; longer ones are formatted again at size.
constexpr size_t kInitialBufferSize = 16384;
// A message longer than this is a bug in its caller (or hostile data); it is not printed.
constexpr size_t kMaxMessageSize = 64u * 1024u * 1024u;
// An encoding error doubles the buffer; after this many tries the message is dropped.
constexpr int kMaxEncodingRetries = 4;

std::mutex& sinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

LogSink& sinkSlot()
{
    static LogSink sink;
    return sink;
}

void writeAll(const char* text, size_t length)
{
    // One write() per message keeps lines from different threads whole.
    while (length > 0) {
        ssize_t written = ::write(STDOUT_FILENO, text, length);
        if (written <= 0) {
            return;
        }
        text += written;
        length -= static_cast<size_t>(written);
    }
}

}  // namespace

LogSink setLogSink(LogSink sink)
{
    std::lock_guard<std::mutex> lock(sinkMutex());
    std::swap(sinkSlot(), sink);
    return sink;
}

void log(const char* format, ...)
{
    if (format == nullptr) {
        return;
    }
    std::vector<char> buffer;
    size_t capacity = kInitialBufferSize;
    int length = -1;
    for (int attempt = 0; attempt <= kMaxEncodingRetries; ++attempt) {
        try {
            buffer.resize(capacity);
        } catch (const std::bad_alloc&) {
            return;
        }
        va_list args;
        va_start(args, format);
        // Two bytes stay free for the line feed and the terminator.
        length = std::vsnprintf(buffer.data(), capacity - 2, format, args);
        va_end(args);
        if (length < 0) {
            capacity *= 2;
            if (capacity > kMaxMessageSize) {
                return;
            }
            continue;
        }
        if (static_cast<size_t>(length) + 2 >= capacity) {
            capacity = static_cast<size_t>(length) + 3;
            if (capacity > kMaxMessageSize) {
                return;
            }
            continue;
        }
        break;
    }
    if (length < 0 || static_cast<size_t>(length) + 2 >= capacity) {
        return;
    }
    buffer[static_cast<size_t>(length)] = '\n';
    buffer[static_cast<size_t>(length) + 1] = '\0';
    fflush(stdout);
    writeAll(buffer.data(), static_cast<size_t>(length) + 1);

    LogSink sink;
    {
        std::lock_guard<std::mutex> lock(sinkMutex());
        sink = sinkSlot();
    }
    if (sink) {
        sink(buffer.data());
    }
}

}  // namespace engine
