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
// Temporary file beside path, flushed, renamed over it: the old file stays whole on failure.
// A failed write is remembered (see takeUnsavableFolder).
bool writeFileAtomically(const std::string& path, const unsigned char* bytes, size_t size);

// Writes a scratch file into the folder and removes it again: false (and the folder is
// remembered as unsavable) when the folder cannot be written.
bool probeWritable(const std::string& folder);
// The folder (ending with "/") of the first write that failed in this run, handed out once so
// that the player is told once a run; empty when every write succeeded or it was handed out.
std::string takeUnsavableFolder();
// Forgets failed writes and whether they were handed out (a fresh run, for tests).
void resetWriteFailures();

}  // namespace datafiles
