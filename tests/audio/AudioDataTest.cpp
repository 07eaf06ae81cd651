/*
 * Tests the engine's WAV parsing and file reading on images that WaveBuilder makes from a
 * WaveShape. The table test parses each shape from memory and checks either the format, byte count
 * and rate, or that exactly one log line carries the refusal reason. The truncation test parses
 * every prefix of one image. The fixture test checks which reader readOpenALAudioData picks for
 * each file name. The last test checks audioDurationInSeconds for each format.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "engine/audio/AudioData.h"
#include "tests/audio/WaveBuilder.h"
#include "tests/support/LogCapture.h"

using namespace engine::audio;
using audiotest::WaveShape;

namespace {

// One built WAV and either the parse result it must give or the reason it must be refused.
struct WaveCase {
    const char* name;
    WaveShape shape;
    bool accepted;
    int format;
    size_t bytes;
    const char* logText;  // part of the refusal's log line
};

// Fields other than channels and bits keep WaveShape's defaults.
WaveShape shape(uint16_t channels, uint16_t bits)
{
    WaveShape s;
    s.channels = channels;
    s.bits = bits;
    return s;
}

// Takes a plain function pointer, so each captureless lambda in the table converts to it and
// changes a copy of the shape.
WaveShape with(WaveShape s, void (*change)(WaveShape&))
{
    change(s);
    return s;
}

// The expected byte counts are 8, 16, 16 and 32 for mono 8-bit, mono 16-bit, stereo 8-bit and
// stereo 16-bit, which fit 8 default frames times channels times bytes per sample.
const WaveCase kWaveCases[] = {
    {"mono 8", shape(1, 8), true, kFormatMono8, 8, ""},
    {"mono 16", shape(1, 16), true, kFormatMono16, 16, ""},
    {"stereo 8", shape(2, 8), true, kFormatStereo8, 16, ""},
    {"stereo 16", shape(2, 16), true, kFormatStereo16, 32, ""},
    {"odd chunk skipped", with(shape(1, 16), [](WaveShape& s) { s.extraChunk = true; }), true,
     kFormatMono16, 16, ""},
    // A data length beyond the file reads what is there, in whole frames.
    {"data length lies", with(shape(2, 16), [](WaveShape& s) { s.claimedDataSize = 0x7FFFFFF0; }),
     true, kFormatStereo16, 32, ""},
    {"24-bit", shape(1, 24), false, 0, 0, "24-bit"},
    {"three channels", shape(3, 16), false, 0, 0, "3 channels"},
    {"float samples", with(shape(1, 16), [](WaveShape& s) { s.formatTag = 3; }), false, 0, 0,
     "not linear PCM"},
    {"big-endian", with(shape(1, 16), [](WaveShape& s) { s.riff = "RIFX"; }), false, 0, 0,
     "big-endian"},
    {"not RIFF", with(shape(1, 16), [](WaveShape& s) { s.riff = "OggS"; }), false, 0, 0,
     "not a RIFF"},
    {"data first", with(shape(1, 16), [](WaveShape& s) { s.dataBeforeFormat = true; }), false, 0, 0,
     "before the format"},
    {"no frames", with(shape(1, 16), [](WaveShape& s) { s.frames = 0; }), false, 0, 0,
     "no sample frames"},
    {"zero rate", with(shape(1, 16), [](WaveShape& s) { s.frequency = 0; }), false, 0, 0,
     "sample rate"},
};

TEST(AudioData, WaveParserCaseTable)
{
    for (const WaveCase& c : kWaveCases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> image = audiotest::buildWave(c.shape);
        testsupport::LogCapture capture;
        AudioData data;
        // An ASSERT here ends the test at the first case whose acceptance is wrong, before its
        // data fields are read.
        ASSERT_EQ(parseWaveAudioData(image.data(), image.size(), data), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(data.format, c.format);
            EXPECT_EQ(data.bytes.size(), c.bytes);
            EXPECT_EQ(data.frequency, 8000);
            EXPECT_EQ(data.bytes.front(), 0);
            EXPECT_TRUE(capture.lines().empty());
        } else {
            // Exactly one matching line is required, so a refusal that is logged twice also fails.
            EXPECT_EQ(capture.count(c.logText), 1);
        }
    }
}

TEST(AudioData, EveryTruncationIsRefusedOrReadWithinTheImage)
{
    std::vector<uint8_t> image = audiotest::buildWave(shape(2, 16));
    testsupport::LogCapture capture;
    // Cuts run from 0 up to one byte short of the full image, so each is a proper prefix.
    for (size_t cut = 0; cut < image.size(); ++cut) {
        SCOPED_TRACE(cut);
        // A copy of exactly cut bytes, so that reading past it is caught by the sanitizers.
        std::vector<uint8_t> shortImage(image.begin(), image.begin() + static_cast<long>(cut));
        AudioData data;
        if (parseWaveAudioData(shortImage.data(), shortImage.size(), data)) {
            // Stereo 16-bit frames are 4 bytes, so an accepted prefix must yield whole frames and
            // never more bytes than the prefix holds.
            EXPECT_EQ(data.bytes.size() % 4, 0u);
            EXPECT_LE(data.bytes.size(), cut);
        }
    }
}

class AudioFiles : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        return dir_.write(name, bytes);
    }
    audiotest::TempDir dir_;
};

TEST_F(AudioFiles, ReaderIsChosenByExtension)
{
    // 8-bit samples tell the readers apart: the wave reader keeps them as they are, the
    // converting reader widens them to 16 bits.
    std::vector<uint8_t> wave = audiotest::buildWave(shape(1, 8));
    // The extension is matched without regard to case, and a name with no extension goes to the
    // wave reader. .WAVE is not .wav, so it goes to the converting reader and comes out as Mono16.
    struct Case {
        const char* name;
        int format;
    } cases[] = {{"CLICK.WAV", kFormatMono8},  {"click.wav", kFormatMono8},
                 {"click.Wav", kFormatMono8},  {"click", kFormatMono8},
                 {"music.mp3", kFormatMono16}, {"music.caf", kFormatMono16},
                 {"music.WAVE", kFormatMono16}};
    AudioData folder;
    // A directory path is refused.
    EXPECT_FALSE(readOpenALAudioData(dir_.path, folder));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = write(c.name, wave);
        testsupport::LogCapture capture;
        AudioData data;
        ASSERT_TRUE(readOpenALAudioData(path, data));
        EXPECT_EQ(data.format, c.format);
        EXPECT_EQ(data.frequency, 8000);
        EXPECT_TRUE(capture.lines().empty());
    }
    // A folder with a dot in its name leaves a file without extension to the wave reader.
    ASSERT_EQ(mkdir((dir_.path + "/sounds.d").c_str(), 0700), 0);
    AudioData data;
    ASSERT_TRUE(readOpenALAudioData(write("sounds.d/click", wave), data));
    EXPECT_EQ(data.format, kFormatMono8);
    // A path to a file that does not exist is refused.
    EXPECT_FALSE(readOpenALAudioData(dir_.path + "/missing.wav", data));
}

// Duration is size divided by rate times bytes per frame, so 22050 bytes of mono 8-bit at 44100
// give 0.5 s. An unknown format gives 0.
TEST(AudioData, DurationFollowsTheFormat)
{
    struct Case {
        int format;
        int64_t size;
        float seconds;
    } cases[] = {{kFormatStereo16, 176400, 1.0f},
                 {kFormatMono16, 88200, 1.0f},
                 {kFormatStereo8, 88200, 1.0f},
                 {kFormatMono8, 22050, 0.5f},
                 {0x1234, 1000, 0.0f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(audioDurationInSeconds(c.format, c.size, 44100), c.seconds);
    }
}

}  // namespace
