#pragma once

#include "engine/platform/FileUtils.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// The check under FileUtils::openForReading against the caller's own bound of limit bytes, and
// quiet: for a reader that says in its own words why it refused (the game's readers). Only a
// regular file is opened: a pipe, a device or a folder is refused before it is opened, and so
// is one put in its place between the check and the open. Statuses and *fd as
// openForReading's (with a null fd the file is only checked); *size is the size found on OK
// and on TOO_LARGE. A missing file (READ_FAILED) or one that cannot be opened (OPEN_FAILED)
// leaves errno telling why.
FileUtils::Status openRegularFile(const std::string& path, int64_t limit, int* fd,
                                  int64_t* size);

// The whole of a regular file of at most limit bytes, through openRegularFile and as quiet,
// read to its end whatever size the file gives (a file under /proc says 0 and holds more; one
// that grows while it is read is held to the same bound). OK with the bytes; otherwise bytes is
// empty and the status says why: openRegularFile's, TOO_LARGE also when the bytes read pass the
// bound (*size then the bytes found so far), READ_FAILED when a read fails (errno tells why).
FileUtils::Status readRegularFile(const std::string& path, int64_t limit,
                                  std::vector<unsigned char>* bytes, int64_t* size);

// Why readRegularFile refused a file, in words for a log line: "not a file", how many bytes it
// holds over which bound, or what the failed open or read said (error, its errno).
std::string refusalReason(FileUtils::Status status, int64_t size, int64_t limit, int error);

// Whether anything has the name: a file, a folder, a pipe, or a link (even one that leads
// nowhere). For a reader that must tell a missing file from one there that it cannot read.
bool hasEntry(const std::string& path);

// A name beside path that nothing has (hasEntry), for a file kept aside rather than lost: path,
// mark and the local time ("20261216-154709"), with "-2", "-3" and on added while that is taken.
std::string unusedNameBeside(const std::string& path, const char* mark);

}  // namespace engine
