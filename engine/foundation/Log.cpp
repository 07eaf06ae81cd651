#include "engine/foundation/Log.h"

#include "engine/foundation/Lasting.h"
#include "engine/foundation/LogFile.h"

#include <algorithm>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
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
    static Lasting<std::mutex> mutex;
    return *mutex;
}

struct AddedSink {
    LogSinkId id;
    std::shared_ptr<const LogSink> sink;
};

// In the order they were added (guarded by sinkMutex()).
std::vector<AddedSink>& sinks()
{
    static std::vector<AddedSink>* added = new std::vector<AddedSink>();  // outlives exit-time logs
    return *added;
}

LogSinkId gLastSinkId = 0;

// Sink calls running now, on any thread (guarded by sinkMutex()), and on this one: a sink is
// called outside the lock, so removeLogSink waits for the others' calls to end before the
// sink it removes (and whatever that sink refers to) may go.
int gSinkCalls = 0;
thread_local int tSinkCalls = 0;

std::condition_variable& sinkIdle()
{
    static Lasting<std::condition_variable> idle;
    return *idle;
}

// The file and the echo choice; the mutex also keeps one line's writes together.
struct Outputs {
    std::mutex mutex;
    std::unique_ptr<LogFile> file;
    LogEcho echo = LogEcho::kEverything;
};

Outputs& outputs()
{
    // Never destroyed: threads and static destructors may still log while the program exits.
    static Outputs* instance = new Outputs();
    return *instance;
}

void writeAll(int fd, const char* text, size_t length)
{
    // One write() per message keeps lines from different threads whole.
    while (length > 0) {
        ssize_t written = ::write(fd, text, length);
        if (written <= 0) {
            return;
        }
        text += written;
        length -= static_cast<size_t>(written);
    }
}

}  // namespace

void setLogEcho(LogEcho echo)
{
    Outputs& out = outputs();
    std::lock_guard<std::mutex> lock(out.mutex);
    out.echo = echo;
}

bool setLogFile(const std::string& path)
{
    auto file = path.empty() ? nullptr : std::make_unique<LogFile>(path);
    const bool opened = file == nullptr || file->open();
    Outputs& out = outputs();
    std::lock_guard<std::mutex> lock(out.mutex);
    out.file = opened ? std::move(file) : nullptr;
    return opened;
}

bool isProblemLine(const char* text)
{
    static const char* const kProblemStarts[] = {"ERROR", "Error", "error", "WARNING", "Warning",
                                                 "warning", "Assert failed", "Fail", "fail"};
    for (const char* start : kProblemStarts) {
        if (std::strncmp(text, start, std::strlen(start)) == 0) {
            return true;
        }
    }
    // "Class::method: what went wrong": a first word holding "::" and ending with ':'.
    const char* end = std::strchr(text, ' ');
    if (end == nullptr || end - text < 4 || end[-1] != ':') {
        return false;
    }
    for (const char* c = text; c + 1 < end - 1; ++c) {
        if (c[0] == ':' && c[1] == ':') {
            return true;
        }
    }
    return false;
}

LogSinkId addLogSink(LogSink sink)
{
    if (!sink) {
        return 0;
    }
    auto shared = std::make_shared<const LogSink>(std::move(sink));
    std::lock_guard<std::mutex> lock(sinkMutex());
    sinks().push_back(AddedSink{++gLastSinkId, std::move(shared)});
    return gLastSinkId;
}

void removeLogSink(LogSinkId id)
{
    std::unique_lock<std::mutex> lock(sinkMutex());
    std::vector<AddedSink>& added = sinks();
    for (auto it = added.begin(); it != added.end(); ++it) {
        if (it->id == id) {
            added.erase(it);
            // A sink may be removed from inside a sink on this thread: only the other
            // threads' calls are waited for.
            sinkIdle().wait(lock, [] { return gSinkCalls == tSinkCalls; });
            return;
        }
    }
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
    const size_t size = static_cast<size_t>(length) + 1;
    {
        Outputs& out = outputs();
        std::lock_guard<std::mutex> lock(out.mutex);
        if (out.file != nullptr) {
            out.file->write(buffer.data(), size);
        }
        if (out.echo == LogEcho::kEverything || isProblemLine(buffer.data())) {
            writeAll(STDERR_FILENO, buffer.data(), size);
        }
    }

    std::vector<AddedSink> snapshot;
    {
        std::lock_guard<std::mutex> lock(sinkMutex());
        snapshot = sinks();
    }
    for (const AddedSink& each : snapshot) {
        {
            // A sink removed since the snapshot (by an earlier sink of this line, or by
            // another thread) is not called: its owner may already be letting it go.
            std::lock_guard<std::mutex> lock(sinkMutex());
            const std::vector<AddedSink>& added = sinks();
            const bool stillAdded =
                std::any_of(added.begin(), added.end(),
                            [&each](const AddedSink& other) { return other.id == each.id; });
            if (!stillAdded) {
                continue;
            }
            ++gSinkCalls;
            ++tSinkCalls;
        }
        struct CallEnds {
            ~CallEnds()
            {
                std::lock_guard<std::mutex> lock(sinkMutex());
                --gSinkCalls;
                --tSinkCalls;
                sinkIdle().notify_all();
            }
        } callEnds;
        (*each.sink)(buffer.data());
    }
}

}  // namespace engine
