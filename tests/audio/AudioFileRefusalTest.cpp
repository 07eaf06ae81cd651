#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioData.h"
#include "engine/audio/AudioFileReader.h"
#include "engine/audio/SDAudioManager.h"
#include "engine/audio/SDLongAudioSource.h"
#include "tests/audio/ToolMadeAudio.h"
#include "tests/audio/WaveBuilder.h"
#include "tests/support/LogCapture.h"

using namespace engine::audio;

namespace {

// Files whose headers state what no recording has, or nothing at all to play, reach every reader
// the engine has: the wave reader (an effect named .wav), the converting reader (an effect of any
// other name) and the music channel. Each refuses the file with one log line naming it, and
// allocates nothing by what the header claims.
class RefusedFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A mode that plays music, so that a file the channel took would play.
        SDAudioManager::configure(SDAudioManager::kModeSoloAmbient);
    }
    void TearDown() override
    {
        SDAudioManager::end();
        SDAudioManager::configure(SDAudioManager::kModeAmbient);
    }

    audiotest::TempDir dir_;
};

audiotest::WaveShape waveShape(uint16_t channels, uint32_t frequency, uint32_t frames)
{
    audiotest::WaveShape shape;
    shape.channels = channels;
    shape.frequency = frequency;
    shape.frames = frames;
    return shape;
}

// The one line a refusal leaves, or why it is not that.
testing::AssertionResult oneLineNaming(const testsupport::LogCapture& capture,
                                       const std::string& path)
{
    const std::vector<std::string> lines = capture.lines();
    if (lines.size() == 1 && lines[0].find(path) != std::string::npos) {
        return testing::AssertionSuccess();
    }
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << lines.size() << " lines:";
    for (const std::string& line : lines) {
        failure << "\n  " << line;
    }
    return failure;
}

TEST_F(RefusedFiles, HeadersNoRecordHasAndEmptyFilesAreRefusedByEveryReaderWithOneLine)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;  // empty: made by sox below
    } cases[] = {
        // 0.25 s of it would be 500,000,000 frames in the music's refill block.
        {"rate of two gigahertz", audiotest::buildWave(waveShape(1, 2000000000u, 64))},
        {"rate just above the highest", audiotest::buildWave(waveShape(2, 768001, 64))},
        {"rate just below the lowest", audiotest::buildWave(waveShape(1, 999, 64))},
        {"three channels", audiotest::buildWave(waveShape(3, 8000, 64))},
        {"no channel", audiotest::buildWave(waveShape(0, 8000, 64))},
        {"a header and no frames", audiotest::buildWave(waveShape(1, 8000, 0))},
        {"a header and no frames, by sox", {}},
    };
    SDLongAudioSource* music = SDAudioManager::sharedManager()->backgroundMusic();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string stem = dir_.path + "/" + std::to_string(&c - cases);
        const std::string wave = stem + ".wav";
        if (c.bytes.empty()) {
            ASSERT_TRUE(audiotest::runTool("sox -n -r 8000 -c 1 -b 16 '" + wave + "' trim 0 0"));
        } else {
            dir_.write(stem.substr(dir_.path.size() + 1) + ".wav", c.bytes);
        }
        // The same bytes under a name the converting reader takes.
        const std::string other = stem + ".sound";
        ASSERT_TRUE(audiotest::runTool("cp '" + wave + "' '" + other + "'"));

        struct Reader {
            const char* name;
            std::string path;
            std::function<bool(const std::string&)> takes;
        } readers[] = {
            {"wave reader", wave,
             [](const std::string& path) {
                 AudioData data;
                 return readOpenALAudioData(path, data);
             }},
            {"converting reader", other,
             [](const std::string& path) {
                 AudioData data;
                 return readOpenALAudioData(path, data);
             }},
            {"file reader", wave,
             [](const std::string& path) { return AudioFileReader::open(path) != nullptr; }},
            {"music", wave,
             [music](const std::string& path) {
                 SDAudioManager::sharedManager()->playBackgroundMusic(path, true);
                 return music->hasPlayer() || music->isPlaying();
             }},
        };
        for (const Reader& reader : readers) {
            SCOPED_TRACE(reader.name);
            testsupport::LogCapture capture;
            EXPECT_FALSE(reader.takes(reader.path));
            EXPECT_TRUE(oneLineNaming(capture, reader.path));
        }
    }
}

// The rates recordings are made at, lowest and highest, are played.
TEST_F(RefusedFiles, TheLowestAndHighestRatesArePlayed)
{
    for (uint32_t rate :
         {static_cast<uint32_t>(kMinSampleRate), 8000u, static_cast<uint32_t>(kMaxSampleRate)}) {
        SCOPED_TRACE(rate);
        const std::string path =
            dir_.write(std::to_string(rate) + ".wav", audiotest::buildWave(waveShape(2, rate, 64)));
        testsupport::LogCapture capture;
        AudioData data;
        EXPECT_TRUE(readOpenALAudioData(path, data));
        EXPECT_EQ(data.frequency, static_cast<int>(rate));
        std::unique_ptr<AudioFileReader> reader = AudioFileReader::open(path);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->frequency(), static_cast<int>(rate));
        EXPECT_TRUE(capture.lines().empty());
    }
}

// A header that states more frames than the file's bytes hold: the reader's length, which sizes
// what is allocated for the samples, is no more than the bytes hold (libsndfile bounds it so),
// and the frames present are read.
TEST_F(RefusedFiles, AStatedLengthBeyondTheFileIsBoundedByItsBytes)
{
    const std::string signal = dir_.path + "/signal.wav";
    ASSERT_TRUE(audiotest::makeSignal(signal, 2, 8000, 0.1));
    struct Case {
        const char* extension;
        const char* lengthField;  // the chunk whose length is made to lie
        size_t offsetInChunk;     // of the 32-bit length, after the chunk's id
        bool bigEndian;
    } cases[] = {
        {"wav", "data", 4, false},
        {"aiff", "SSND", 4, true},
        {"aiff", "COMM", 10, true},  // the frame count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.extension) + " " + c.lengthField);
        const std::string made = dir_.path + "/made." + c.extension;
        ASSERT_TRUE(audiotest::encode(signal, made));
        std::vector<uint8_t> bytes = audiotest::fileBytes(made);
        size_t at = 0;
        while (at + 4 <= bytes.size() && std::memcmp(&bytes[at], c.lengthField, 4) != 0) {
            ++at;
        }
        ASSERT_LT(at + c.offsetInChunk + 4, bytes.size());
        for (size_t i = 0; i < 4; ++i) {
            bytes[at + c.offsetInChunk + i] = i == (c.bigEndian ? 0 : 3) ? 0x7F : 0xFF;
        }
        const std::string lying =
            dir_.write(std::string("lying-") + c.lengthField + "." + c.extension, bytes);

        std::unique_ptr<AudioFileReader> reader = AudioFileReader::open(lying);
        if (reader == nullptr) {
            continue;  // refused outright is bounded too
        }
        EXPECT_LE(reader->frames() * 4, static_cast<int64_t>(bytes.size()));
        std::vector<int16_t> block(2 * 1024);
        int64_t frames = 0;
        for (int64_t got; (got = reader->read(block.data(), 1024)) > 0;) {
            frames += got;
        }
        EXPECT_EQ(frames, 800);
    }
}

}  // namespace
