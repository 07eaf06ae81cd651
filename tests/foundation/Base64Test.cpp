/*
 * Tests the Base64 functions. A table of inputs checks base64Decode's return code, its stderr
 * message and the bytes it writes. It also checks that base64DecodeAlloc hands over a malloc'd
 * buffer on success and leaves the pointer null on failure, and that encoding produces the listed
 * strings and round-trips all 256 byte values.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/Base64.h"

namespace {

struct DecodeCase {
    const char* text;
    // 0 for success and 1 for input missing bits; bytes are still written when the result is 1.
    int result;
    std::string bytes;
};

// Stray characters are skipped, a single leftover character is ignored, and decoding stops at the
// first "=". Too much padding reports an error but keeps the bytes already decoded.
const DecodeCase kDecodeCases[] = {
    {"QUJD", 0, "ABC"},          {"QUI=", 0, "AB"},       {"QQ==", 0, "A"},        {"Q=", 1, ""},
    {"QUJDQ===", 1, "ABC"},      {"QUJDR", 0, "ABC"},     {"QU\r\nJ D", 0, "ABC"}, {"", 0, ""},
    {"////", 0, "\xFF\xFF\xFF"}, {"QUJD=QUJD", 0, "ABC"},
};

TEST(Base64, DecodeTable)
{
    for (const DecodeCase& c : kDecodeCases) {
        SCOPED_TRACE(c.text);
        const auto length = static_cast<unsigned int>(std::strlen(c.text));
        // Three output bytes per four input characters, plus one byte of slack.
        std::vector<unsigned char> out(length / 4 * 3 + 1, 0);
        // 999 is a sentinel that the decoder must overwrite in every case.
        unsigned int outLength = 999;
        testing::internal::CaptureStderr();
        EXPECT_EQ(engine::base64Decode(reinterpret_cast<const unsigned char*>(c.text), length,
                                       out.data(), &outLength),
                  c.result);
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_EQ(message, c.result == 0
                               ? ""
                               : "base64Decode: encoding incomplete: at least 2 bits missing");
        // The written length must cover exactly the expected bytes.
        EXPECT_EQ(std::string(out.begin(), out.begin() + outLength), c.bytes);
    }
}

TEST(Base64, DecodeAllocOwnsResultOrReturnsNull)
{
    unsigned char* out = nullptr;
    const std::string good = "SGVsbG8sIHdvcmxkIQ==";
    const int length =
        engine::base64DecodeAlloc(reinterpret_cast<const unsigned char*>(good.data()),
                                  static_cast<unsigned int>(good.size()), &out);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<size_t>(length)),
              "Hello, world!");
    // The decoded buffer belongs to the caller and is released with free.
    std::free(out);

    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    // The incomplete input makes the call return 0, print its message on stdout and leave out
    // null.
    const std::string bad = "QUJDQ=";
    EXPECT_EQ(engine::base64DecodeAlloc(reinterpret_cast<const unsigned char*>(bad.data()),
                                        static_cast<unsigned int>(bad.size()), &out),
              0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Base64Utils: error decoding");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, nullptr);
}

}  // namespace

TEST(Base64, EncodeRoundTripsThroughDecode)
{
    struct Case {
        const char* plain;
        const char* encoded;
    };
    // Inputs of 0 to 6 bytes cover each padding case: none, one "=" and two.
    const Case cases[] = {{"", ""},         {"f", "Zg=="},     {"fo", "Zm8="},
                          {"foo", "Zm9v"},  {"foob", "Zm9vYg=="}, {"foobar", "Zm9vYmFy"}};
    for (const Case& c : cases) {
        const std::string plain = c.plain;
        const std::string encoded =
            engine::base64Encode(reinterpret_cast<const unsigned char*>(plain.data()), plain.size());
        EXPECT_EQ(c.encoded, encoded);
    }
    // All 256 byte values must survive encoding and decoding unchanged.
    unsigned char bytes[256];
    for (int i = 0; i < 256; ++i) {
        bytes[i] = static_cast<unsigned char>(i);
    }
    const std::string encoded = engine::base64Encode(bytes, sizeof bytes);
    unsigned char* decoded = nullptr;
    const int length = engine::base64DecodeAlloc(
        reinterpret_cast<const unsigned char*>(encoded.data()),
        static_cast<unsigned int>(encoded.size()), &decoded);
    ASSERT_EQ(256, length);
    EXPECT_EQ(0, std::memcmp(bytes, decoded, 256));
    std::free(decoded);
}
