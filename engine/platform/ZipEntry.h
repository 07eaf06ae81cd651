#pragma once

#include <cstdint>
#include <string>

namespace engine {

// Reads one entry of a zip archive whole into a malloc'ed block (the caller frees it); the
// name is matched case-sensitively. Null with size 0 when the archive or entry cannot be
// read, when the entry is empty or larger than the inflation cap, or when it does not
// inflate to exactly its recorded size with a matching checksum.
unsigned char* readZipEntry(const std::string& zipPath, const std::string& entryName,
                            int64_t* size);

}  // namespace engine
