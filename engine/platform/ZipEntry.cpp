/*
 * Reads one zip entry into a malloc'ed block sized from the entry's recorded uncompressed size. It
 * fills the block in chunks and keeps it only when exactly that many bytes arrive and closing the
 * entry succeeds; any other outcome frees the block and returns null.
 */
#include "engine/platform/ZipEntry.h"

#include "engine/foundation/ZipUtils.h"

#include <unzip.h>

#include <cstdlib>

namespace engine {

namespace {
constexpr size_t kNameBufferBytes = 260;
// A 1 GiB chunk always fits the unsigned length argument; a 2.5 GiB entry, if the cap allowed it,
// would take reads of 1, 1 and 0.5 GiB.
constexpr size_t kReadChunkBytes = size_t{1} << 30;  // unzReadCurrentFile takes an unsigned
}  // namespace

unsigned char* readZipEntry(const std::string& zipPath, const std::string& entryName,
                            int64_t* size)
{
    if (size != nullptr) {
        *size = 0;
    }
    unzFile zip = unzOpen64(zipPath.c_str());
    if (zip == nullptr) {
        return nullptr;
    }
    unsigned char* bytes = nullptr;
    char name[kNameBufferBytes];
    unz_file_info64 info;
    if (unzLocateFile(zip, entryName.c_str(), 1) == UNZ_OK &&
        unzGetCurrentFileInfo64(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) ==
            UNZ_OK &&
        info.uncompressed_size > 0 &&
        info.uncompressed_size <= static_cast<uint64_t>(ZipUtils::kMaxInflatedLength) &&
        unzOpenCurrentFile(zip) == UNZ_OK) {
        const auto expected = static_cast<size_t>(info.uncompressed_size);
        bytes = static_cast<unsigned char*>(std::malloc(expected));
        size_t total = 0;
        // A failed malloc skips the loop; total then stays below expected, so the entry is
        // refused.
        while (bytes != nullptr && total < expected) {
            const size_t chunk = expected - total < kReadChunkBytes ? expected - total
                                                                    : kReadChunkBytes;
            const int read = unzReadCurrentFile(zip, bytes + total, static_cast<unsigned>(chunk));
            // Zero means the data ended and a negative value is an error; either leaves total
            // short of expected.
            if (read <= 0) {
                break;
            }
            total += static_cast<size_t>(read);
        }
        // Closing checks the checksum; an entry that ends early, or fails it, is refused.
        const bool whole = total == expected && unzCloseCurrentFile(zip) == UNZ_OK;
        if (whole && size != nullptr) {
            *size = static_cast<int64_t>(expected);
        }
        if (!whole) {
            std::free(bytes);
            bytes = nullptr;
        }
    }
    unzClose(zip);
    return bytes;
}

}  // namespace engine
