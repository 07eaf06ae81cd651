/*
 * Unpacks zlib or gzip data in memory and reads the ZPK container: a 16-byte header holding "ZPK"
 * plus a variant byte, big-endian compression and version fields, and at offset 12 a big-endian
 * unpacked length, followed by a zlib stream. The 'p' variant is first deciphered in place by XOR
 * with a key stream made by XXTEA-encrypting a zero block under a process-wide key. That key, a
 * flag and the cached stream share one mutex-guarded state; the stream is built lazily on first
 * use and dropped whenever the key is set or cleared, so setZPKEncryptionKey must run before any
 * 'p' buffer is inflated.
 */
#include "engine/foundation/ZipUtils.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/foundation/Lasting.h"
#include "engine/foundation/Log.h"

namespace engine {

namespace {

// The zlib stream starts right after this header.
constexpr int64_t kZPKHeaderLength = 16;
constexpr size_t kZPKLengthOffset = 12;  // also where encryption starts
// zlib's 32 KB window plus 32: the zlib or gzip header is detected automatically.
constexpr int kAutoHeaderWindowBits = 15 + 32;

// The key stream: 1024 words from the cipher; the first 512 data words are all covered,
// then one word in every 64.
constexpr size_t kKeyStreamWords = 1024;
constexpr size_t kFullyCoveredWords = 512;
constexpr size_t kSparseStride = 64;
constexpr uint32_t kTeaDelta = 0x9E3779B9u;

// Shared key state: set says whether key is usable, and streamReady says whether stream was
// derived from the current key; every field is read and written only under mutex.
struct ZPKKey {
    std::mutex mutex;
    bool set = false;
    std::array<uint32_t, 4> key{};
    bool streamReady = false;
    std::array<uint32_t, kKeyStreamWords> stream{};
};

// All callers reach the one shared state through this accessor.
ZPKKey& zpkKey()
{
    static Lasting<ZPKKey> state;
    return *state;
}

// Example: bytes 0x01 0x02 give 0x0102, which is 258.
uint16_t readBigEndian16(const unsigned char* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

uint32_t readBigEndian32(const unsigned char* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

// Corrected Block TEA (XXTEA) encryption of v in place, in the cipher's published form.
void encryptBlock(uint32_t* v, size_t n, const std::array<uint32_t, 4>& key)
{
    // A block of fewer than two words is left unchanged.
    if (n < 2) {
        return;
    }
    // Shorter blocks get more rounds; for the 1024-word key stream, 52 / 1024 is 0, giving 6
    // rounds.
    unsigned rounds = 6 + 52 / static_cast<unsigned>(n);
    uint32_t sum = 0;
    // z starts as the last word because the first word's mix uses its left neighbor, which wraps
    // around.
    uint32_t z = v[n - 1];
    uint32_t y = 0;
    do {
        sum += kTeaDelta;
        const uint32_t e = (sum >> 2) & 3;
        size_t p = 0;
        // Each word is updated from its neighbors y and z, the round sum and a key word chosen by
        // its position and e.
        auto mix = [&](size_t index) {
            return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^
                   ((sum ^ y) + (key[(index & 3) ^ e] ^ z));
        };
        for (; p < n - 1; ++p) {
            y = v[p + 1];
            // Each updated word becomes the next iteration's z.
            z = v[p] += mix(p);
        }
        y = v[0];
        // The last word wraps around to word 0 as its right neighbor.
        z = v[n - 1] += mix(p);
    } while (--rounds != 0);
}

// XORs the data words (native order, as stored) with the key stream. False when no key is
// set.
bool decipherWords(unsigned char* data, size_t wordCount)
{
    ZPKKey& state = zpkKey();
    // The lock is held for the whole pass, so a concurrent key change cannot swap the stream
    // partway through a buffer.
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.set) {
        return false;
    }
    // The stream is rebuilt only after a key change, then reused by every later buffer.
    if (!state.streamReady) {
        state.stream.fill(0);
        encryptBlock(state.stream.data(), state.stream.size(), state.key);
        state.streamReady = true;
    }
    // Key words are consumed in order, one per data word touched, wrapping after 1024.
    size_t keyIndex = 0;
    auto xorWord = [&](size_t word) {
        uint32_t value;
        std::memcpy(&value, data + word * 4, 4);
        value ^= state.stream[keyIndex];
        std::memcpy(data + word * 4, &value, 4);
        keyIndex = (keyIndex + 1) % kKeyStreamWords;
    };
    size_t word = 0;
    for (; word < wordCount && word < kFullyCoveredWords; ++word) {
        xorWord(word);
    }
    // Past the first 512 words only every 64th word is touched: with 700 words, words 0 to 511
    // take stream words 0 to 511, then words 512, 576 and 640 take 512, 513 and 514.
    for (; word < wordCount; word += kSparseStride) {
        xorWord(word);
    }
    return true;
}

}  // namespace

bool ZipUtils::isGZipBuffer(const unsigned char* buffer, int64_t length)
{
    // Tests only the two gzip magic bytes; a zlib stream without a gzip header is not recognized.
    return buffer != nullptr && length >= 2 && buffer[0] == 0x1F && buffer[1] == 0x8B;
}

bool ZipUtils::isZPKBuffer(const unsigned char* buffer, int64_t length)
{
    // Requires the full header length even though only four bytes are compared, so the header
    // fields read later are in bounds.
    return buffer != nullptr && length >= kZPKHeaderLength && std::memcmp(buffer, "ZPK", 3) == 0 &&
           (buffer[3] == '!' || buffer[3] == 'p');
}

int64_t ZipUtils::inflateMemoryWithHint(unsigned char* in, int64_t inLength, unsigned char** out,
                                        int64_t outLengthHint)
{
    *out = nullptr;
    // zlib counts input in uInt, so longer input is refused rather than silently cut.
    if (in == nullptr || inLength <= 0 || static_cast<uint64_t>(inLength) > UINT_MAX) {
        return 0;
    }
    // The first buffer is the hint capped at kMaxInflatedLength; a missing or non-positive hint
    // falls back to kDefaultInflateHint.
    int64_t bufferSize =
        outLengthHint > 0 ? std::min(outLengthHint, kMaxInflatedLength) : kDefaultInflateHint;
    auto* buffer = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bufferSize)));
    if (buffer == nullptr) {
        return 0;
    }

    z_stream stream{};
    stream.next_in = in;
    stream.avail_in = static_cast<uInt>(inLength);
    stream.next_out = buffer;
    stream.avail_out = static_cast<uInt>(bufferSize);
    if (inflateInit2(&stream, kAutoHeaderWindowBits) != Z_OK) {
        std::free(buffer);
        return 0;
    }

    bool ok = false;
    // Each pass inflates into the free space; the buffer doubles whenever it fills without the
    // stream ending.
    for (;;) {
        const int status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_STREAM_END) {
            ok = true;
            break;
        }
        // Z_BUF_ERROR only means no progress was possible this call, so it is checked against the
        // free space rather than treated as failure.
        if (status != Z_OK && status != Z_BUF_ERROR) {
            break;  // data, dictionary, memory or stream error
        }
        if (stream.avail_out != 0) {
            break;  // room left but no progress: the input ended inside the stream
        }
        if (bufferSize >= kMaxInflatedLength) {
            log("ZipUtils::inflateMemoryWithHint: data unpack beyond %lld bytes; refused",
                static_cast<long long>(kMaxInflatedLength));
            break;
        }
        // Doubling up to the cap: a 1000-byte start grows to 2000, then 4000, and so on until
        // kMaxInflatedLength.
        const int64_t grown = std::min(bufferSize * 2, kMaxInflatedLength);
        auto* larger =
            static_cast<unsigned char*>(std::realloc(buffer, static_cast<size_t>(grown)));
        if (larger == nullptr) {
            break;
        }
        buffer = larger;
        // Output resumes where the old buffer ended, since realloc may have moved the data.
        stream.next_out = buffer + bufferSize;
        stream.avail_out = static_cast<uInt>(grown - bufferSize);
        bufferSize = grown;
    }
    // Bytes written are the buffer size minus the space still free.
    const int64_t unpacked = bufferSize - stream.avail_out;
    inflateEnd(&stream);

    // An empty result is reported like a failure, with no buffer left for the caller to free.
    if (!ok || unpacked == 0) {
        std::free(buffer);
        return 0;
    }
    *out = buffer;
    return unpacked;
}

int64_t ZipUtils::inflateMemory(unsigned char* in, int64_t inLength, unsigned char** out)
{
    return inflateMemoryWithHint(in, inLength, out, kDefaultInflateHint);
}

int32_t ZipUtils::inflateZPKBuffer(unsigned char* buffer, int64_t length, unsigned char** out)
{
    *out = nullptr;
    if (!isZPKBuffer(buffer, length)) {
        return -1;
    }
    // Both header fields are big-endian; any non-zero compression is refused by each variant.
    const uint16_t compression = readBigEndian16(buffer + 4);
    const uint16_t version = readBigEndian16(buffer + 6);
    // The '!' variant is plain and accepts versions 0 to 2; the 'p' variant is enciphered and
    // accepts only version 0.
    if (buffer[3] == '!') {
        if (version > 2 || compression != 0) {
            return -1;
        }
    } else {
        if (version != 0 || compression != 0) {
            return -1;
        }
        // Deciphering starts at offset 12, so the length field is itself enciphered and is read
        // only afterwards. The caller's buffer is changed in place, and trailing bytes beyond a
        // whole word stay as they are.
        if (!decipherWords(buffer + kZPKLengthOffset,
                           static_cast<size_t>(length - kZPKLengthOffset) / 4)) {
            log("ZipUtils::inflateZPKBuffer: encrypted data but no key is set; refused");
            return -1;
        }
    }

    // Read only now, after any deciphering.
    const uint32_t declared = readBigEndian32(buffer + kZPKLengthOffset);
    // A zero length or one above the cap is refused before any allocation.
    if (declared == 0 || declared > kMaxInflatedLength) {
        log("ZipUtils::inflateZPKBuffer: unpacked length %u out of range; refused", declared);
        return -1;
    }
    auto* data = static_cast<unsigned char*>(std::malloc(declared));
    if (data == nullptr) {
        return -1;
    }
    // uncompress takes the buffer size in and returns the bytes written.
    uLongf unpacked = declared;
    // The payload is a zlib stream, not gzip.
    const int status = uncompress(data, &unpacked, buffer + kZPKHeaderLength,
                                  static_cast<uLong>(length - kZPKHeaderLength));
    // The stream must fill exactly the length its header promised.
    if (status != Z_OK || unpacked != declared) {
        std::free(data);
        return -1;
    }
    *out = data;
    return static_cast<int32_t>(declared);
}

void ZipUtils::setZPKEncryptionKey(uint32_t k0, uint32_t k1, uint32_t k2, uint32_t k3)
{
    ZPKKey& state = zpkKey();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.key = {k0, k1, k2, k3};
    state.set = true;
    // Drops the cached stream so the next decipher derives one from the new key.
    state.streamReady = false;
}

void ZipUtils::clearZPKEncryptionKey()
{
    ZPKKey& state = zpkKey();
    std::lock_guard<std::mutex> lock(state.mutex);
    // With set false, 'p' buffers are refused until a new key is given.
    state.set = false;
    state.streamReady = false;
    state.key.fill(0);
}

}  // namespace engine
