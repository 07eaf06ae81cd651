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
bool writeFileAtomically(const std::string& path, const unsigned char* bytes, size_t size);

}  // namespace datafiles
