/*
 * Reads each shipped sound's raw bytes and checks the canonical 44-byte WAV header field by field.
 * It then scans the 16-bit samples for length, peak level and silent ends. le32 and le16 read
 * little-endian integers from the byte string at a given offset.
 */
#include "AssetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace assettest;

namespace {

// Each byte is cast to uint8_t first so that a negative char cannot sign-extend. The top byte is
// widened to uint32_t before the shift by 24.
std::uint32_t le32(const std::string& b, std::size_t at)
{
    return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
           static_cast<std::uint8_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}

std::uint16_t le16(const std::string& b, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) |
                                      static_cast<std::uint8_t>(b[at + 1]) << 8);
}

struct SoundCase {
    const char* file;
    double maxSeconds;
};
// maxSeconds is an upper bound for each sound, and every sound must also last longer than 0.01 s.
const SoundCase kSounds[] = {{"click.wav", 0.1}, {"touched.wav", 0.2}, {"solved.wav", 1.5}};

constexpr int kHeaderBytes = 44;
constexpr int kFullScale = 32767;

}  // namespace

TEST(Sound, BundleSoundsAreShortCleanMono16BitPcm)
{
    for (const SoundCase& sound : kSounds) {
        SCOPED_TRACE(sound.file);
        const std::string wav = readText(std::string(PARVOLUX_TEST_BUNDLE_DIR) + "/" + sound.file);
        ASSERT_GT(wav.size(), static_cast<std::size_t>(kHeaderBytes));
        EXPECT_EQ(wav.substr(0, 4), "RIFF");
        // The RIFF size counts every byte after its own first 8.
        EXPECT_EQ(le32(wav, 4), wav.size() - 8);
        EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(le32(wav, 16), 16u);
        EXPECT_EQ(le16(wav, 20), 1);  // PCM
        EXPECT_EQ(le16(wav, 22), 1);  // mono
        EXPECT_EQ(le32(wav, 24), 44100u);
        // The byte rate of mono 16-bit sound is 44100 samples times 2 bytes, which is 88200, and
        // the block alignment is 2.
        EXPECT_EQ(le32(wav, 28), 88200u);
        EXPECT_EQ(le16(wav, 32), 2);
        EXPECT_EQ(le16(wav, 34), 16);
        EXPECT_EQ(wav.substr(36, 4), "data");
        const std::uint32_t bytes = le32(wav, 40);
        // The data chunk must run to the end of the file, so no chunk may follow the samples.
        ASSERT_EQ(bytes, wav.size() - kHeaderBytes);

        const std::size_t samples = bytes / 2;
        // For example, 8820 data bytes are 4410 samples, which is 0.1 s.
        const double seconds = samples / 44100.0;
        EXPECT_GT(seconds, 0.01);
        EXPECT_LT(seconds, sound.maxSeconds);
        int peak = 0;
        for (std::size_t i = 0; i < samples; ++i) {
            // Each sample is reinterpreted as int16_t to recover its sign before the absolute
            // value is taken.
            peak = std::max(peak, std::abs(static_cast<int>(static_cast<std::int16_t>(
                                      le16(wav, kHeaderBytes + i * 2)))));
        }
        // Audible, with headroom: never at or near full scale.
        EXPECT_GT(peak, kFullScale / 4);
        // The bounds in integer arithmetic are 8191 below and 29490 above.
        EXPECT_LT(peak, kFullScale * 9 / 10);
        // Starts and ends at silence, so playing it clicks at neither end.
        EXPECT_LT(std::abs(static_cast<std::int16_t>(le16(wav, kHeaderBytes))), 200);
        // The last sample starts two bytes before the end of the file.
        EXPECT_LT(std::abs(static_cast<std::int16_t>(le16(wav, wav.size() - 2))), 200);
    }
}
