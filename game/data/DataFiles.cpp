#include "game/data/DataFiles.h"

#include "engine/foundation/Data.h"
#include "engine/foundation/Log.h"
#include "engine/platform/FileUtils.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>

namespace datafiles {

namespace {

bool pathExists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// Saves run on the file worker thread too.
struct WriteFailures {
    std::mutex mutex;
    std::string folder;  // of the first failed write
    bool handedOut = false;
    std::set<std::string> unreadable;  // files found but not readable in this run
};

WriteFailures& writeFailures()
{
    static WriteFailures failures;
    return failures;
}

// Remembers the file's folder as the first one progress cannot be saved in; what failed on
// the file ("reading", "writing") is logged with it.
void noteUnsavable(const std::string& path, const char* operation)
{
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
    WriteFailures& failures = writeFailures();
    std::lock_guard<std::mutex> lock(failures.mutex);
    if (failures.folder.empty()) {
        engine::log("Progress cannot be saved: %s %s failed", operation, path.c_str());
        failures.folder = folder;
    }
}

void noteFailedWrite(const std::string& path)
{
    noteUnsavable(path, "writing");
}

// The whole file; false with the reason in *error when it cannot be opened or read.
bool readFile(const std::string& path, std::vector<unsigned char>* bytes, int* error)
{
    bytes->clear();
    *error = 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        *error = errno;
        return false;
    }
    unsigned char buffer[16384];
    bool ok = true;
    for (;;) {
        size_t got = std::fread(buffer, 1, sizeof buffer, file);
        bytes->insert(bytes->end(), buffer, buffer + got);
        if (got < sizeof buffer) {
            ok = std::ferror(file) == 0;
            *error = ok ? 0 : errno;
            break;
        }
    }
    std::fclose(file);
    if (!ok) {
        bytes->clear();
    }
    return ok;
}

bool isUnreadable(const std::string& path)
{
    WriteFailures& failures = writeFailures();
    std::lock_guard<std::mutex> lock(failures.mutex);
    return failures.unreadable.count(path) != 0;
}

void setUnreadable(const std::string& path, bool unreadable)
{
    WriteFailures& failures = writeFailures();
    std::lock_guard<std::mutex> lock(failures.mutex);
    if (unreadable) {
        failures.unreadable.insert(path);
    } else {
        failures.unreadable.erase(path);
    }
}

}  // namespace

std::string writableFolder()
{
    return engine::FileUtils::withTrailingSlash(engine::FileUtils::getInstance()->getWritablePath());
}

std::string damagedBackupName(const std::string& path)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path + ".damaged-" + stamp;
    std::string name = base;
    for (int n = 2; pathExists(name); ++n) {
        name = base + "-" + std::to_string(n);
    }
    return name;
}

std::string moveAside(const std::string& path, const char* reason)
{
    const std::string backup = damagedBackupName(path);
    if (std::rename(path.c_str(), backup.c_str()) != 0) {
        engine::log("Data file %s is %s and could not be moved aside to %s", path.c_str(), reason,
                    backup.c_str());
        return std::string();
    }
    engine::log("Data file %s is %s: kept as %s", path.c_str(), reason, backup.c_str());
    return backup;
}

bool readWholeFile(const std::string& path, std::vector<unsigned char>* bytes)
{
    int error = 0;
    return readFile(path, bytes, &error);
}

bool hasEntry(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

ReadResult readPlayerFile(const std::string& path, std::vector<unsigned char>* bytes)
{
    bytes->clear();
    struct stat info;
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        // Opening a pipe to read waits for a writer that never comes.
        keepUnreadable(path, "not a file");
        return ReadResult::kUnreadable;
    }
    int error = 0;
    if (readFile(path, bytes, &error)) {
        setUnreadable(path, false);
        return ReadResult::kRead;
    }
    if (!hasEntry(path)) {
        setUnreadable(path, false);  // nothing left there to keep
        return ReadResult::kMissing;
    }
    keepUnreadable(path, error != 0 ? std::strerror(error) : "unknown error");
    return ReadResult::kUnreadable;
}

void keepUnreadable(const std::string& path, const std::string& why)
{
    engine::log("Data file %s is there but cannot be read (%s): it is left as it is",
                path.c_str(), why.c_str());
    setUnreadable(path, true);
    noteUnsavable(path, "reading");
}

bool writeFileAtomically(const std::string& path, const unsigned char* bytes, size_t size)
{
    if (isUnreadable(path)) {
        // What the player had there was never seen in this run: a save would replace it.
        engine::log("Data file %s could not be read in this run: not written over", path.c_str());
        noteFailedWrite(path);
        return false;
    }
    engine::Data data;
    if (size > 0) {
        data.copy(bytes, static_cast<int64_t>(size));
    }
    if (!engine::FileUtils::getInstance()->writeDataToFile(data, path)) {
        noteFailedWrite(path);
        return false;
    }
    return true;
}

bool probeWritable(const std::string& folder)
{
    const std::string probe = engine::FileUtils::withTrailingSlash(folder) + ".write-check";
    static const unsigned char kByte = 0;
    if (!writeFileAtomically(probe, &kByte, 1)) {
        return false;
    }
    std::remove(probe.c_str());
    return true;
}

std::string takeUnsavableFolder()
{
    WriteFailures& failures = writeFailures();
    std::lock_guard<std::mutex> lock(failures.mutex);
    if (failures.handedOut || failures.folder.empty()) {
        return std::string();
    }
    failures.handedOut = true;
    return failures.folder;
}

void resetWriteFailures()
{
    WriteFailures& failures = writeFailures();
    std::lock_guard<std::mutex> lock(failures.mutex);
    failures.folder.clear();
    failures.handedOut = false;
    failures.unreadable.clear();
}

}  // namespace datafiles
