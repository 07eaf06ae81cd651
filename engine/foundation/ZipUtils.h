#pragma once

#include <cstdint>

namespace engine {

// Unpacks compressed resources held in memory: zlib or gzip streams, and the ZPK container
// (a 16-byte header and a zlib stream) in its plain and encrypted forms. Buffers handed back
// come from malloc and the caller frees them with free. Safe from any thread.
class ZipUtils {
public:
    // Largest unpacked size accepted, in bytes: above every resource of the bundle (the
    // largest texture with its mipmaps is under 100 MB), so a small hostile stream cannot
    // claim the machine's memory.
    static constexpr int64_t kMaxInflatedLength = int64_t{256} * 1024 * 1024;
    // First output buffer of inflateMemory, in bytes; it doubles whenever it is full.
    static constexpr int64_t kDefaultInflateHint = 256 * 1024;

    static bool isGZipBuffer(const unsigned char* buffer, int64_t length);
    static bool isZPKBuffer(const unsigned char* buffer, int64_t length);

    // Inflates a zlib or gzip stream (detected from its header). Returns the unpacked length
    // with *out holding the data (the buffer may be larger); 0 with *out null on a damaged or
    // truncated stream, an empty result, or a result above kMaxInflatedLength.
    static int64_t inflateMemoryWithHint(unsigned char* in, int64_t inLength, unsigned char** out,
                                         int64_t outLengthHint);
    static int64_t inflateMemory(unsigned char* in, int64_t inLength, unsigned char** out);

    // Unpacks a ZPK buffer (checked with isZPKBuffer first). Returns the header's unpacked
    // length with *out holding exactly that many bytes, or -1 with *out null. The encrypted
    // form is deciphered in place and is refused while no key is set.
    static int32_t inflateZPKBuffer(unsigned char* buffer, int64_t length, unsigned char** out);

    // The 128-bit key of encrypted ZPK data; the application sets it before loading such
    // data. Nothing is built in.
    static void setZPKEncryptionKey(uint32_t k0, uint32_t k1, uint32_t k2, uint32_t k3);
    // Forgets the key, so encrypted data is refused again.
    static void clearZPKEncryptionKey();
};

}  // namespace engine
