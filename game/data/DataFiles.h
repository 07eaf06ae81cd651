#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Helpers for the player's files in the writable folder.
namespace datafiles {

// The writable folder, ending with "/".
std::string writableFolder();

// path + ".damaged-YYYYMMDD-HHMMSS" (local time), with "-N" added while that name is taken.
std::string damagedBackupName(const std::string& path);

// Renames a damaged file to its backup name and logs both names with the reason. Answers the
// backup name, empty when the rename failed.
std::string moveAside(const std::string& path, const char* reason);

// What the readers of the player's and the game's own files take into memory at most; a file
// over its bound is not read (one log line says so) and nothing of it is kept.
constexpr size_t kSettingsFileLimit = size_t{1} << 20;     // ".ncfg" and ".scfg" files
constexpr size_t kProgressFileLimit = size_t{4} << 20;     // ".mvs": 4 bytes a puzzle
constexpr size_t kStatisticsFileLimit = size_t{16} << 20;  // the stored statistics and copies
constexpr size_t kDatabaseFileLimit = size_t{64} << 20;    // the player database, read to check
constexpr size_t kLegacyFileLimit = size_t{64} << 10;      // "game.sav", "game.cfg"
constexpr size_t kVersionFileLimit = 64;                   // "version.dat" (4 bytes are used)

// The whole file when it is a regular file of at most limit bytes; false (and bytes empty)
// otherwise. Anything else under the name (a pipe, a device, a folder) is refused before it
// is opened; that, a file over the bound or one that cannot be read is logged in one line (a
// missing one is not).
bool readWholeFile(const std::string& path, std::vector<unsigned char>* bytes, size_t limit);

// Whether anything has the name: a file, a folder, a pipe, or a link (even one that leads
// nowhere).
bool hasEntry(const std::string& path);

enum class ReadResult { kRead, kMissing, kUnreadable };
// Reads one of the player's files. kMissing when nothing has the name. kUnreadable when
// something has it but cannot be read (no permission, an I/O error, a link to storage that is
// gone, not a regular file, refused before it is opened, or over limit bytes): it may hold what
// the player owns, unseen, so it is logged, the folder is remembered as unsavable (the player
// is told progress is not saved) and writeFileAtomically leaves it alone for the rest of the
// run, unless a later read of it succeeds.
ReadResult readPlayerFile(const std::string& path, std::vector<unsigned char>* bytes, size_t limit);
// What readPlayerFile does with such a file, for a file its owner found unreadable in another
// way (a database whose reads fail): logged with why, remembered as unsavable, not written
// over in this run.
void keepUnreadable(const std::string& path, const std::string& why);

// What the player loses when a file of theirs cannot be saved, as they are told it; ordered
// from the most to the least they would miss.
enum class Record { kProgress, kStatistics, kSettings };
// The record a player file holds, by its name: the settings and user-defaults files are
// settings, the stored statistics (and their other versions) statistics, everything else
// (progress files, profiles, the player database) progress.
Record recordOf(const std::string& path);
// Remembers that a save of the record into the file failed, so that the player is told (see
// takeUnsaved); the first failure of each record gives its folder. Nothing without a file.
void noteUnsaved(Record record, const std::string& path);

// Temporary file beside path, flushed, renamed over it: the old file stays whole on failure.
// A failed write is remembered as the loss of the file's record (recordOf). A file that could
// not be read in this run is not written over (see readPlayerFile).
bool writeFileAtomically(const std::string& path, const unsigned char* bytes, size_t size);
// The same for a file that is none of the player's records (a copy for another program, a
// check, the version file): its failure is the caller's to log, and nothing the player lost.
bool writeSpareFileAtomically(const std::string& path, const unsigned char* bytes, size_t size);

// Writes a scratch file into the folder and removes it again: false when the folder cannot be
// written. Only a failed save of a record has the player told.
bool probeWritable(const std::string& folder);

// A record that could not be saved in this run, and the folder (ending with "/") of its first
// failed save.
struct Unsaved {
    Record record = Record::kProgress;
    std::string folder;  // empty: nothing to tell
};
// The record the player most needs to hear about among those whose saves failed and were not
// told yet; handed out once, together with every other record that failed in the same folder
// (one message about the folder tells of them), so that the player is told once a run of
// each. Empty folder when there is nothing new to tell.
Unsaved takeUnsaved();
// The folder of takeUnsaved.
std::string takeUnsavableFolder();
// Forgets failed writes, unreadable files and whether they were handed out (a fresh run, for
// tests).
void resetWriteFailures();

}  // namespace datafiles
