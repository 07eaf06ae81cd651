/*
 * Checks ZipUtils: header detection for gzip and ZPK buffers, inflation of gzip and zlib streams
 * under any size hint, and failure on damaged input or output past kMaxInflatedLength. It also
 * covers ZPK unpacking with its header rules and optional key. Inputs come from sampleData's
 * deterministic text, compressed by zlib directly in deflateBytes or wrapped in a ZPK header by
 * makeZPK. Results arrive in malloc'd buffers that Unpacked frees. The ZPK key set through
 * ZipUtils is shared by every later call, so the encryption tests clear it before and after use.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/ZipUtils.h"
#include "tests/support/LogCapture.h"

using engine::ZipUtils;

namespace {

using Bytes = std::vector<unsigned char>;

// Text that compresses well but not trivially: words from a small deterministic generator.
Bytes sampleData(size_t length, uint32_t seed = 1)
{
    // Each byte is 'a' plus the top byte of the state modulo 8, so one of 'a' to 'h'. The same
    // length and seed always rebuild the same data for comparison.
    Bytes data(length);
    uint32_t state = seed;
    for (size_t i = 0; i < length; ++i) {
        state = state * 1664525u + 1013904223u;
        data[i] = static_cast<unsigned char>('a' + (state >> 24) % 8);
    }
    return data;
}

// Compresses with a zlib (windowBits 15) or gzip (31) header.
Bytes deflateBytes(const Bytes& data, int windowBits)
{
    // Zero-initialising leaves zalloc and zfree null, so zlib uses its default allocators.
    z_stream stream{};
    EXPECT_EQ(
        deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY),
        Z_OK);
    // deflateBound gives the worst-case output size, so one Z_FINISH call can end the stream.
    Bytes out(deflateBound(&stream, data.size()));
    stream.next_in = const_cast<unsigned char*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // Keeps only the bytes actually produced.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

struct Unpacked {
    int64_t length;
    unsigned char* bytes;  // from malloc
    // Frees on every way out of a test, including an ASSERT that returns early; free(nullptr) does
    // nothing if inflation never set bytes.
    ~Unpacked() { std::free(bytes); }
    Bytes data() const { return Bytes(bytes, bytes + length); }
};

TEST(ZipUtils, RecognisesHeaders)
{
    const unsigned char gzip[] = {0x1F, 0x8B};
    EXPECT_TRUE(ZipUtils::isGZipBuffer(gzip, 2));
    // The gzip magic needs both bytes; one byte is not enough.
    EXPECT_FALSE(ZipUtils::isGZipBuffer(gzip, 1));
    Bytes zpk(16, 0);
    std::memcpy(zpk.data(), "ZPK!", 4);
    EXPECT_TRUE(ZipUtils::isZPKBuffer(zpk.data(), 16));
    // A ZPK buffer needs the full 16-byte header, so 15 bytes are rejected.
    EXPECT_FALSE(ZipUtils::isZPKBuffer(zpk.data(), 15));
    zpk[3] = 'p';
    // The fourth byte may be '!' or 'p' but not 'x'.
    EXPECT_TRUE(ZipUtils::isZPKBuffer(zpk.data(), 16));
    zpk[3] = 'x';
    EXPECT_FALSE(ZipUtils::isZPKBuffer(zpk.data(), 16));
}

TEST(ZipUtils, InflatesGzipAndZlibOfAnySize)
{
    // 100 KB fits the first buffer; 600 KB makes it grow twice; a 1-byte hint grows often.
    const struct {
        size_t length;
        int windowBits;
        int64_t hint;
    } cases[] = {{102400, 31, ZipUtils::kDefaultInflateHint},
                 {614400, 31, ZipUtils::kDefaultInflateHint},
                 {614400, 15, ZipUtils::kDefaultInflateHint},
                 {5000, 15, 1},
                 {5000, 31, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " bytes, window " << c.windowBits);
        const Bytes data = sampleData(c.length);
        Bytes packed = deflateBytes(data, c.windowBits);
        Unpacked result{0, nullptr};
        result.length =
            ZipUtils::inflateMemoryWithHint(packed.data(), packed.size(), &result.bytes, c.hint);
        // ASSERT stops before data() would copy a wrong number of bytes.
        ASSERT_EQ(result.length, static_cast<int64_t>(c.length));
        EXPECT_EQ(result.data(), data);
    }
}

TEST(ZipUtils, DamagedStreamsFailWithNullOutput)
{
    const Bytes data = sampleData(300000);
    const Bytes packed = deflateBytes(data, 31);
    // Four kinds of damage: a stream cut in half, 40 bytes flipped inside the stream, uncompressed
    // text, and only the 10-byte gzip header.
    Bytes truncated(packed.begin(), packed.begin() + packed.size() / 2);
    Bytes corrupt = packed;
    for (size_t i = 20; i < 60; ++i) {
        corrupt[i] ^= 0x5A;
    }
    Bytes garbage = sampleData(1000);
    Bytes headerOnly(packed.begin(), packed.begin() + 10);
    for (Bytes* input : {&truncated, &corrupt, &garbage, &headerOnly}) {
        // A non-null sentinel proves the function itself writes nullptr on failure.
        unsigned char* out = reinterpret_cast<unsigned char*>(1);
        EXPECT_EQ(ZipUtils::inflateMemory(input->data(), input->size(), &out), 0);
        EXPECT_EQ(out, nullptr);
    }
    unsigned char* out = nullptr;
    // A null input with a nonzero length must also fail cleanly.
    EXPECT_EQ(ZipUtils::inflateMemory(nullptr, 10, &out), 0);
    EXPECT_EQ(out, nullptr);
}

TEST(ZipUtils, RefusesToInflatePastTheCap)
{
    // A few hundred kilobytes of zeros that would unpack to more than the cap. Run-length
    // matching packs zeros as tightly as the full search and takes a fraction of its time.
    z_stream stream{};
    ASSERT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 31, 8, Z_RLE), Z_OK);
    const Bytes zeros(1 << 20, 0);
    // The 1 MiB output buffer must hold the whole compressed stream, since the zeros pack tightly.
    Bytes packed(1 << 20);
    stream.next_out = packed.data();
    stream.avail_out = static_cast<uInt>(packed.size());
    // floor(cap / 2^20) + 1 chunks of 2^20 bytes always exceed the cap; for example, a cap of 3.5
    // MiB gives 4 chunks, or 4 MiB.
    const int64_t chunks = ZipUtils::kMaxInflatedLength / static_cast<int64_t>(zeros.size()) + 1;
    for (int64_t i = 0; i < chunks; ++i) {
        stream.next_in = const_cast<unsigned char*>(zeros.data());
        stream.avail_in = static_cast<uInt>(zeros.size());
        // Only the last chunk finishes the stream; the earlier ones just feed input.
        ASSERT_EQ(deflate(&stream, i + 1 == chunks ? Z_FINISH : Z_NO_FLUSH),
                  i + 1 == chunks ? Z_STREAM_END : Z_OK);
    }
    packed.resize(stream.total_out);
    deflateEnd(&stream);

    testsupport::LogCapture capture;
    unsigned char* out = nullptr;
    EXPECT_EQ(ZipUtils::inflateMemory(packed.data(), packed.size(), &out), 0);
    EXPECT_EQ(out, nullptr);
    // Going over the cap logs one line that names the function.
    EXPECT_EQ(capture.count("ZipUtils::inflateMemoryWithHint"), 1);
}

// A ZPK file: header fields as given, then a zlib stream of data.
Bytes makeZPK(const Bytes& data, char kind, uint16_t compression, uint16_t version,
              uint32_t declaredLength)
{
    // Header layout: "ZPK", the kind byte, big-endian compression at bytes 4-5, big-endian version
    // at bytes 6-7, zeros at bytes 8-11, and the big-endian declared length at bytes 12-15.
    Bytes out(16, 0);
    out[0] = 'Z';
    out[1] = 'P';
    out[2] = 'K';
    out[3] = static_cast<unsigned char>(kind);
    out[4] = static_cast<unsigned char>(compression >> 8);
    out[5] = static_cast<unsigned char>(compression);
    out[6] = static_cast<unsigned char>(version >> 8);
    out[7] = static_cast<unsigned char>(version);
    for (int i = 0; i < 4; ++i) {
        // The length is written high byte first, so 4000 (0x00000FA0) becomes 00 00 0F A0.
        out[12 + i] = static_cast<unsigned char>(declaredLength >> (24 - 8 * i));
    }
    // The zlib stream (window 15) follows directly after the 16-byte header.
    const Bytes packed = deflateBytes(data, 15);
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

TEST(ZipUtils, PlainZPKHeaderRules)
{
    const Bytes data = sampleData(4000);
    const auto length = static_cast<uint32_t>(data.size());
    const struct {
        const char* name;
        uint16_t compression;
        uint16_t version;
        uint32_t declared;
        bool ok;
    } cases[] = {
        {"version 0", 0, 0, length, true},
        {"version 1", 0, 1, length, true},
        {"version 2", 0, 2, length, true},
        {"version 3", 0, 3, length, false},
        {"compression 1", 1, 0, length, false},
        {"declared too long", 0, 0, length + 1, false},
        {"declared too short", 0, 0, length - 1, false},
        {"declared zero", 0, 0, 0, false},
        {"declared above the cap", 0, 0, 0xFFFFFFF0u, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes zpk = makeZPK(data, '!', c.compression, c.version, c.declared);
        // Kind '!' is the plain form, and the header check passes in every row.
        ASSERT_TRUE(ZipUtils::isZPKBuffer(zpk.data(), zpk.size()));
        Unpacked result{0, nullptr};
        result.length = ZipUtils::inflateZPKBuffer(zpk.data(), zpk.size(), &result.bytes);
        if (c.ok) {
            ASSERT_EQ(result.length, static_cast<int64_t>(length));
            EXPECT_EQ(result.data(), data);
        } else {
            // ZPK failure returns -1 and a null buffer, unlike inflateMemory's 0.
            EXPECT_EQ(result.length, -1);
            EXPECT_EQ(result.bytes, nullptr);
        }
    }
}

TEST(ZipUtils, DamagedZPKDataFails)
{
    const Bytes data = sampleData(4000);
    Bytes zpk = makeZPK(data, '!', 0, 0, static_cast<uint32_t>(data.size()));
    // Bytes 30 to 49 lie inside the zlib stream, which starts at byte 16.
    for (size_t i = 30; i < 50; ++i) {
        zpk[i] ^= 0xA5;
    }
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    EXPECT_EQ(ZipUtils::inflateZPKBuffer(zpk.data(), zpk.size(), &out), -1);
    EXPECT_EQ(out, nullptr);

    Bytes cut = makeZPK(data, '!', 0, 0, static_cast<uint32_t>(data.size()));
    // Dropping the last 40 bytes leaves the stream unfinished.
    cut.resize(cut.size() - 40);
    EXPECT_EQ(ZipUtils::inflateZPKBuffer(cut.data(), cut.size(), &out), -1);
    EXPECT_EQ(out, nullptr);
}

TEST(ZipUtils, EncryptedZPKNeedsAKey)
{
    // Clears any key left by another test, since the key is shared state.
    ZipUtils::clearZPKEncryptionKey();
    const Bytes data = sampleData(4000);
    Bytes zpk = makeZPK(data, 'p', 0, 0, static_cast<uint32_t>(data.size()));
    const Bytes original = zpk;
    testsupport::LogCapture capture;
    unsigned char* out = nullptr;
    EXPECT_EQ(ZipUtils::inflateZPKBuffer(zpk.data(), zpk.size(), &out), -1);
    EXPECT_EQ(out, nullptr);
    // Without a key the buffer is left untouched, and one "no key" line is logged.
    EXPECT_EQ(zpk, original);
    EXPECT_EQ(capture.count("no key"), 1);
}

TEST(ZipUtils, EncryptedZPKRoundTripUnderItsKey)
{
    // Deciphering is an XOR with the key stream, so deciphering a plain buffer once turns it
    // into the encrypted form of the same data. 40 KB of noise reaches the sparse part.
    Bytes data(40000);
    uint32_t state = 7;
    for (unsigned char& byte : data) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<unsigned char>(state >> 24);
    }
    Bytes plain = makeZPK(data, 'p', 0, 0, static_cast<uint32_t>(data.size()));
    // Random bytes hardly compress, so the ZPK exceeds 4 KB.
    ASSERT_GT(plain.size(), 4u * 1024u);

    ZipUtils::setZPKEncryptionKey(0x01234567u, 0x89ABCDEFu, 0xFEDCBA98u, 0x76543210u);
    Bytes encrypted = plain;
    unsigned char* out = nullptr;
    testsupport::LogCapture quiet;
    // This fails to unpack but deciphers in place, leaving encrypted in cipher form.
    EXPECT_EQ(ZipUtils::inflateZPKBuffer(encrypted.data(), encrypted.size(), &out), -1);
    ASSERT_NE(encrypted, plain);
    // Header bytes 0 to 11 come through unchanged.
    EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + 12, encrypted.begin()));

    Bytes attempt = encrypted;
    Unpacked result{0, nullptr};
    result.length = ZipUtils::inflateZPKBuffer(attempt.data(), attempt.size(), &result.bytes);
    ASSERT_EQ(result.length, static_cast<int64_t>(data.size()));
    EXPECT_EQ(result.data(), data);
    // The second pass deciphers the buffer back to its plain form and unpacks it.
    EXPECT_EQ(attempt, plain);

    // Another key gives another stream, and the data do not unpack.
    ZipUtils::setZPKEncryptionKey(1, 2, 3, 4);
    attempt = encrypted;
    EXPECT_EQ(ZipUtils::inflateZPKBuffer(attempt.data(), attempt.size(), &out), -1);
    EXPECT_EQ(out, nullptr);

    // The encrypted form carries version 0 only.
    Bytes versioned = makeZPK(data, 'p', 0, 1, static_cast<uint32_t>(data.size()));
    // A 'p' buffer with version 1 is rejected.
    EXPECT_EQ(ZipUtils::inflateZPKBuffer(versioned.data(), versioned.size(), &out), -1);
    // Clears the key so later tests see none.
    ZipUtils::clearZPKEncryptionKey();
}

}  // namespace
