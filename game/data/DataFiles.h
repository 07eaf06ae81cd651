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

// The whole file; false when it cannot be opened or read.
bool readWholeFile(const std::string& path, std::vector<unsigned char>* bytes);

// Whether anything has the name: a file, a folder, a pipe, or a link (even one that leads
// nowhere).
bool hasEntry(const std::string& path);

enum class ReadResult { kRead, kMissing, kUnreadable };
// Reads one of the player's files. kMissing when nothing has the name. kUnreadable when
// something has it but cannot be read (no permission, an I/O error, a link to storage that is
// gone, not a file): it may hold what the player owns, unseen, so it is logged, the folder is
// remembered as unsavable (the player is told progress is not saved) and writeFileAtomically
// leaves it alone for the rest of the run, unless a later read of it succeeds.
ReadResult readPlayerFile(const std::string& path, std::vector<unsigned char>* bytes);
// What readPlayerFile does with such a file, for a file its owner found unreadable in another
// way (a database whose reads fail): logged with why, remembered as unsavable, not written
// over in this run.
void keepUnreadable(const std::string& path, const std::string& why);

// Temporary file beside path, flushed, renamed over it: the old file stays whole on failure.
// A failed write is remembered (see takeUnsavableFolder). A file that could not be read in
// this run is not written over (see readPlayerFile).
bool writeFileAtomically(const std::string& path, const unsigned char* bytes, size_t size);

// Writes a scratch file into the folder and removes it again: false (and the folder is
// remembered as unsavable) when the folder cannot be written.
bool probeWritable(const std::string& folder);
// The folder (ending with "/") of the first write that failed in this run, handed out once so
// that the player is told once a run; empty when every write succeeded or it was handed out.
std::string takeUnsavableFolder();
// Forgets failed writes, unreadable files and whether they were handed out (a fresh run, for
// tests).
void resetWriteFailures();

}  // namespace datafiles
