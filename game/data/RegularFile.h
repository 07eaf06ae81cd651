#pragma once

#include <string>

// The one check made before the game opens a file itself: only a regular file is opened. A
// pipe would keep the reader waiting for a writer (or hand over whatever one sends), a device
// may never end, a folder has no bytes.
namespace regularfile {

// Whether something other than a regular file has the name (links are followed); false when
// nothing has it, so that opening it reports it missing.
bool isOtherThanAFile(const std::string& path);

// Opens the file to read when it is a regular file, checked once more on the open file so
// that nothing swapped in meanwhile is read; -1 otherwise, with *notAFile set when that was
// the reason (else errno tells why).
int openToRead(const std::string& path, bool* notAFile);

}  // namespace regularfile
