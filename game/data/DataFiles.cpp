/*
 * Reads and writes the game's data files in the writable folder. For each record (progress,
 * statistics, settings) it remembers the folder of the first failed save or read, so the player
 * can be told once. A file that exists but cannot be read is kept in a set for the rest of the
 * run, and writes over it are refused so its unseen contents are not replaced. All of this shared
 * state sits in one WriteFailures under its mutex. takeUnsaved hands out folders not yet reported,
 * and resetWriteFailures clears everything.
 */
#include "game/data/DataFiles.h"
#include "engine/foundation/Lasting.h"

#include "engine/foundation/Data.h"
#include "engine/foundation/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/RegularFile.h"
#include "game/data/StorageNames.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <set>

namespace datafiles {

namespace {

constexpr int kRecordCount = 3;

const char* recordName(Record record)
{
    switch (record) {
    case Record::kProgress:
        return "Progress";
    case Record::kStatistics:
        return "Statistics";
    case Record::kSettings:
        return "Settings";
    }
    // Reached only for a value outside the three enumerators.
    return "Progress";
}

// Saves run on the file worker thread too.
struct WriteFailures {
    std::mutex mutex;
    // An empty string means the record has had no failure yet; the index is the Record's integer
    // value.
    std::string folders[kRecordCount];  // of each record's first failed save
    // Set by takeUnsaved so that each folder is reported once.
    bool told[kRecordCount] = {};
    std::set<std::string> unreadable;  // files found but not readable in this run
};

WriteFailures& writeFailures()
{
    static engine::Lasting<WriteFailures> failures;
    return *failures;
}

std::string folderOf(const std::string& path)
{
    // For example, "/w/prefs.ncfg" gives "/w/", and a name without a slash gives "./".
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

// Remembers the file's folder as the first one the record cannot be saved in; what failed on
// the file ("reading", "writing") is logged with it.
void noteUnsavable(Record record, const std::string& path, const char* operation)
{
    WriteFailures& failures = writeFailures();
    std::lock_guard<std::mutex> lock(failures.mutex);
    std::string& folder = failures.folders[static_cast<int>(record)];
    // Only the first failure per record is logged and kept; later ones change nothing.
    if (folder.empty()) {
        engine::log("%s cannot be saved: %s %s failed", recordName(record), operation,
                    path.c_str());
        folder = folderOf(path);
    }
}

void noteFailedWrite(const std::string& path)
{
    noteUnsavable(recordOf(path), path, "writing");
}

// What a read found besides the bytes.
enum class Outcome { kRead, kFailed, kNotAFile, kTooLarge };

// The whole file, at most limit bytes of it, when it is a regular file; anything but kRead
// leaves bytes empty, with the reason (errno) in *error for kFailed and the size found in
// *size for kTooLarge.
Outcome readFile(const std::string& path, std::vector<unsigned char>* bytes, size_t limit,
                 int* error, uint64_t* size)
{
    *error = 0;
    using Status = engine::FileUtils::Status;
    int64_t found = 0;
    // The limit is clamped to the largest int64_t, because readRegularFile takes a signed 64-bit
    // bound.
    const auto bound = static_cast<int64_t>(
        std::min<uint64_t>(limit, static_cast<uint64_t>(std::numeric_limits<int64_t>::max())));
    // The engine's read, quiet: the lines below say why in the game's words.
    const Status status = engine::readRegularFile(path, bound, bytes, &found);
    *size = static_cast<uint64_t>(found);
    switch (status) {
    case Status::OK:
        return Outcome::kRead;
    case Status::NOT_REGULAR_FILE:
        return Outcome::kNotAFile;
    case Status::TOO_LARGE:
        return Outcome::kTooLarge;
    default:
        *error = errno;
        return Outcome::kFailed;
    }
}

std::string overBound(uint64_t size, size_t limit)
{
    // For example, size 5000 with limit 4096 gives "5000 bytes or more, over its bound of 4096".
    return std::to_string(size) + " bytes or more, over its bound of " + std::to_string(limit);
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
    return engine::unusedNameBeside(path, ".damaged-");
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

bool readWholeFile(const std::string& path, std::vector<unsigned char>* bytes, size_t limit)
{
    int error = 0;
    uint64_t size = 0;
    switch (readFile(path, bytes, limit, &error, &size)) {
    case Outcome::kRead:
        return true;
    case Outcome::kNotAFile:
        engine::log("Data file %s is not a file: not read", path.c_str());
        return false;
    case Outcome::kTooLarge:
        engine::log("Data file %s is %s: not read", path.c_str(), overBound(size, limit).c_str());
        return false;
    case Outcome::kFailed:
        // A missing file stays silent here; callers such as AppGroupCopy log that case themselves.
        if (hasEntry(path)) {
            engine::log("Data file %s cannot be read (%s)", path.c_str(),
                        error != 0 ? std::strerror(error) : "unknown error");
        }
        break;
    }
    return false;
}

bool hasEntry(const std::string& path)
{
    return engine::hasEntry(path);
}

ReadResult readPlayerFile(const std::string& path, std::vector<unsigned char>* bytes,
                          size_t limit)
{
    int error = 0;
    uint64_t size = 0;
    switch (readFile(path, bytes, limit, &error, &size)) {
    case Outcome::kRead:
        // A successful read lifts an earlier unreadable mark, so the file may be written again.
        setUnreadable(path, false);
        return ReadResult::kRead;
    case Outcome::kNotAFile:
        // Opening a pipe to read waits for a writer that never comes.
        keepUnreadable(path, "not a file");
        return ReadResult::kUnreadable;
    case Outcome::kTooLarge:
        // Not taken into memory, and so never seen: kept like a file that cannot be read.
        keepUnreadable(path, overBound(size, limit));
        return ReadResult::kUnreadable;
    case Outcome::kFailed:
        break;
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
    noteUnsavable(recordOf(path), path, "reading");
}

Record recordOf(const std::string& path)
{
    // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
    // taken as the name.
    const std::string name = path.substr(path.find_last_of('/') + 1);
    if (name == "prefs.ncfg" || name == "userdef.ncfg") {
        return Record::kSettings;
    }
    // Names starting with the storage prefix count as statistics; any other name, known or not,
    // counts as progress.
    if (name.rfind(storagenames::kPrefix, 0) == 0) {
        return Record::kStatistics;
    }
    return Record::kProgress;
}

void noteUnsaved(Record record, const std::string& path)
{
    // An empty path records nothing, so no folder is noted for it.
    if (path.empty()) {
        return;
    }
    noteUnsavable(record, path, "saving");
}

namespace {

bool writeAtomically(const std::string& path, const unsigned char* bytes, size_t size)
{
    if (isUnreadable(path)) {
        // What the player had there was never seen in this run: a save would replace it.
        engine::log("Data file %s could not be read in this run: not written over", path.c_str());
        return false;
    }
    engine::Data data;
    // With a zero size the Data is left empty rather than copied from bytes.
    if (size > 0) {
        data.copy(bytes, static_cast<int64_t>(size));
    }
    return engine::FileUtils::getInstance()->writeDataToFile(data, path);
}

}  // namespace

bool writeFileAtomically(const std::string& path, const unsigned char* bytes, size_t size)
{
    if (!writeAtomically(path, bytes, size)) {
        // The failure is charged to the record that recordOf derives from the path's file name.
        noteFailedWrite(path);
        return false;
    }
    return true;
}

bool writeSpareFileAtomically(const std::string& path, const unsigned char* bytes, size_t size)
{
    // No failure is noted, which suits copies and probes that hold no record of the player.
    return writeAtomically(path, bytes, size);
}

bool probeWritable(const std::string& folder)
{
    // The probe goes through the spare-file write, so a folder that cannot be written is reported
    // only by the return value and the log.
    const std::string probe = engine::FileUtils::withTrailingSlash(folder) + ".write-check";
    static const unsigned char kByte = 0;
    if (!writeSpareFileAtomically(probe, &kByte, 1)) {
        engine::log("The folder %s cannot be written now", folder.c_str());
        return false;
    }
    // The result of the removal is not checked; the probe has already shown the folder can be
    // written.
    std::remove(probe.c_str());
    return true;
}

Unsaved takeUnsaved()
{
    WriteFailures& failures = writeFailures();
    std::lock_guard<std::mutex> lock(failures.mutex);
    Unsaved unsaved;
    for (int i = 0; i < kRecordCount; ++i) {
        // Records are searched in enum order: progress, then statistics, then settings.
        if (!failures.told[i] && !failures.folders[i].empty()) {
            unsaved.record = static_cast<Record>(i);
            unsaved.folder = failures.folders[i];
            break;
        }
    }
    if (unsaved.folder.empty()) {
        return unsaved;
    }
    // Every record whose first failure was in the same folder is marked told. For example,
    // progress and settings both failing in "/w/" give one answer, and statistics failing in
    // another folder comes on the next call.
    for (int i = 0; i < kRecordCount; ++i) {
        if (failures.folders[i] == unsaved.folder) {
            failures.told[i] = true;
        }
    }
    return unsaved;
}

std::string takeUnsavableFolder()
{
    return takeUnsaved().folder;
}

void resetWriteFailures()
{
    WriteFailures& failures = writeFailures();
    std::lock_guard<std::mutex> lock(failures.mutex);
    for (int i = 0; i < kRecordCount; ++i) {
        failures.folders[i].clear();
        failures.told[i] = false;
    }
    // Also drops the unreadable marks, so those files can be written again after this.
    failures.unreadable.clear();
}

}  // namespace datafiles
