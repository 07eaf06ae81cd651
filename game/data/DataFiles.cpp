#include "game/data/DataFiles.h"

#include "engine/foundation/Data.h"
#include "engine/foundation/Log.h"
#include "engine/platform/FileUtils.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <mutex>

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
};

WriteFailures& writeFailures()
{
    static WriteFailures failures;
    return failures;
}

void noteFailedWrite(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
    WriteFailures& failures = writeFailures();
    std::lock_guard<std::mutex> lock(failures.mutex);
    if (failures.folder.empty()) {
        engine::log("Progress cannot be saved: writing %s failed", path.c_str());
        failures.folder = folder;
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
    bytes->clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    unsigned char buffer[16384];
    bool ok = true;
    for (;;) {
        size_t got = std::fread(buffer, 1, sizeof buffer, file);
        bytes->insert(bytes->end(), buffer, buffer + got);
        if (got < sizeof buffer) {
            ok = std::ferror(file) == 0;
            break;
        }
    }
    std::fclose(file);
    if (!ok) {
        bytes->clear();
    }
    return ok;
}

bool writeFileAtomically(const std::string& path, const unsigned char* bytes, size_t size)
{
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
}

}  // namespace datafiles
