#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioData.h"
#include "engine/audio/SDSoundEngine.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/audio/SimpleAudioEngineImpl.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/linux/SimulatedDevice.h"
#include "tests/audio/ToolMadeAudio.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

using namespace engine::audio;

// libsndfile 1.2.0 leaves libvorbis's stream description allocated when it refuses a damaged
// Ogg Vorbis header, before the reader has a handle to close: the library's leak, not ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libvorbis.so\n";
}

namespace {

std::vector<int16_t> samplesOf(const AudioData& data)
{
    std::vector<int16_t> samples(data.bytes.size() / 2);
    std::memcpy(samples.data(), data.bytes.data(), samples.size() * 2);
    return samples;
}

std::vector<uint8_t> firstBytes(std::vector<uint8_t> bytes, size_t size)
{
    bytes.resize(std::min(size, bytes.size()));
    return bytes;
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
}

// Files written once by the independent tools from a one-second signal, shared by the tests.
class ConvertedAudio : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dir_ = new testsupport::TempDir(); }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
        made_.clear();
    }

    // "<channels>-<rate>.<extension>", made on first use.
    static std::string made(int channels, int rate, const std::string& extension)
    {
        const std::string stem = std::to_string(channels) + "-" + std::to_string(rate);
        const std::string file = dir_->file(stem + "." + extension);
        if (made_.count(file) == 0) {
            const std::string wave = dir_->file(stem + "-signal.wav");
            if (made_.count(wave) == 0) {
                EXPECT_TRUE(audiotest::makeSignal(wave, channels, rate));
                made_.insert({wave, true});
            }
            EXPECT_TRUE(audiotest::encode(wave, file)) << file;
            made_.insert({file, true});
        }
        return file;
    }
    static std::vector<int16_t> signal(int channels, int rate)
    {
        const std::string stem = std::to_string(channels) + "-" + std::to_string(rate);
        made(channels, rate, "wav");
        return audiotest::soxSamples(dir_->file(stem + "-signal.wav"), dir_->file(stem + ".raw"));
    }

    static testsupport::TempDir* dir_;
    static std::map<std::string, bool> made_;
};

testsupport::TempDir* ConvertedAudio::dir_ = nullptr;
std::map<std::string, bool> ConvertedAudio::made_;

TEST_F(ConvertedAudio, EachContainerIsReadWholeAtItsOwnRateAndChannels)
{
    struct Case {
        const char* extension;
        int channels;
        int rate;
        double minimumDecibels;  // 0: sample for sample
    } cases[] = {
        {"aiff", 1, 22050, 0}, {"caf", 2, 44100, 0},  {"flac", 2, 44100, 0},
        {"ogg", 2, 44100, 20}, {"mp3", 1, 44100, 20}, {"opus", 1, 48000, 20},
    };
    for (const Case& c : cases) {
        const std::string path = made(c.channels, c.rate, c.extension);
        SCOPED_TRACE(path);
        testsupport::LogCapture capture;
        AudioData data;
        ASSERT_TRUE(readOpenALAudioData(path, data));
        EXPECT_TRUE(capture.lines().empty());
        EXPECT_EQ(data.format, c.channels == 1 ? kFormatMono16 : kFormatStereo16);
        EXPECT_EQ(data.frequency, c.rate);
        const std::vector<int16_t> want = signal(c.channels, c.rate);
        const std::vector<int16_t> got = samplesOf(data);
        if (c.minimumDecibels == 0) {
            EXPECT_EQ(got, want);
        } else {
            EXPECT_NEAR(static_cast<double>(got.size()), static_cast<double>(want.size()),
                        0.1 * c.rate * c.channels);
            EXPECT_GE(audiotest::matchInDecibels(want, got, c.channels, 2000), c.minimumDecibels);
        }
    }
}

// Damaged, foreign or unplayable files: refused with one log line naming the file, and the
// caller's data left as it was.
TEST_F(ConvertedAudio, DamagedOrUnplayableFilesAreRefusedWithOneLine)
{
    const std::vector<uint8_t> flac = audiotest::fileBytes(made(2, 44100, "flac"));
    const std::vector<uint8_t> ogg = audiotest::fileBytes(made(2, 44100, "ogg"));
    const std::vector<uint8_t> opus = audiotest::fileBytes(made(1, 48000, "opus"));
    const std::vector<uint8_t> caf = audiotest::fileBytes(made(2, 44100, "caf"));
    std::vector<uint8_t> garbage(5000);
    for (size_t i = 0; i < garbage.size(); ++i) {
        garbage[i] = static_cast<uint8_t>((i * 7919u) >> 3);
    }
    const std::string three = dir_->file("three.flac");
    ASSERT_TRUE(audiotest::runTool("sox -n -r 8000 -c 3 '" + three + "' synth 0.1 sine 440"));
    const std::string threeCaf = dir_->file("three.caf");
    ASSERT_TRUE(audiotest::runTool("sox -n -r 8000 -c 3 '" + threeCaf + "' synth 0.1 sine 440"));
    const std::string folder = dir_->file("folder.ogg");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);

    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;  // written to the name unless empty and the file exists
        const char* logText;
    } cases[] = {
        {"three.flac", {}, "3 channels"},
        {"three.caf", {}, "3 channels"},
        // Cut inside the sample frames: the decoder loses its sync part way through.
        {"half.flac", firstBytes(flac, flac.size() / 2), "cannot read"},
        {"head.flac", firstBytes(flac, 200), "cannot read"},
        {"half.ogg", firstBytes(ogg, ogg.size() / 2), "cannot decode"},
        {"head.ogg", firstBytes(ogg, 100), "cannot decode"},
        {"half.opus", firstBytes(opus, opus.size() / 2), "cannot decode"},
        {"half.caf", firstBytes(caf, caf.size() / 2), "cannot decode"},
        {"garbage.ogg", garbage, "cannot decode"},
        {"garbage.mp3", garbage, "cannot decode"},
        {"garbage.flac", garbage, "cannot decode"},
        {"empty.ogg", {}, "cannot decode"},
        {"missing.mp3", {}, "no file"},
        {"folder.ogg", {}, "no file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir_->file(c.name);
        struct stat info;
        if (!c.bytes.empty() || (c.name == "empty.ogg")) {
            writeBytes(path, c.bytes);
        } else if (c.name != "missing.mp3") {
            ASSERT_EQ(stat(path.c_str(), &info), 0);
        }
        testsupport::LogCapture capture;
        AudioData data;
        data.bytes = {1, 2, 3, 4};
        data.format = kFormatMono8;
        data.frequency = 1234;
        EXPECT_FALSE(readOpenALAudioData(path, data));
        EXPECT_EQ(capture.lines().size(), 1u);
        EXPECT_EQ(capture.count(c.logText), 1);
        EXPECT_EQ(capture.count(path), 1);
        EXPECT_EQ(data.bytes, (std::vector<uint8_t>{1, 2, 3, 4}));
        EXPECT_EQ(data.format, kFormatMono8);
        EXPECT_EQ(data.frequency, 1234);
    }
}

// A plain-sample container or an MP3 cut inside its frames plays the frames present, as a wave
// file cut short does; never more than the file holds.
TEST_F(ConvertedAudio, AFileCutInsideItsFramesGivesTheFramesPresent)
{
    for (const char* extension : {"aiff", "mp3"}) {
        SCOPED_TRACE(extension);
        const std::string whole = made(2, 44100, extension);
        AudioData all;
        ASSERT_TRUE(readOpenALAudioData(whole, all));
        const std::vector<uint8_t> bytes = audiotest::fileBytes(whole);
        const std::string half = dir_->file(std::string("cut.") + extension);
        writeBytes(half, firstBytes(bytes, bytes.size() / 2));
        AudioData part;
        ASSERT_TRUE(readOpenALAudioData(half, part));
        EXPECT_GT(part.bytes.size(), all.bytes.size() / 3);
        EXPECT_LT(part.bytes.size(), all.bytes.size() * 2 / 3);
        EXPECT_EQ(part.bytes.size() % 4, 0u) << "whole frames";
        if (std::string(extension) == "aiff") {
            EXPECT_TRUE(std::equal(part.bytes.begin(), part.bytes.end(), all.bytes.begin()));
        }
    }
}

// The game's way in: an Ogg effect named by the facade is decoded into the sound engine's
// buffer at its own rate and length, and played.
TEST_F(ConvertedAudio, AnOggEffectLoadsIntoTheSoundEngineAndPlays)
{
    testsupport::TempDir bundle;
    ASSERT_TRUE(audiotest::makeSignal(bundle.file("chime.wav"), 1, 22050, 0.5));
    ASSERT_TRUE(audiotest::encode(bundle.file("chime.wav"), bundle.file("chime.ogg")));
    engine::LaunchOptions options;
    options.bundle = bundle.path();
    engine::SimulatedDevice::setOptions(options);
    engine::FileUtils::destroyInstance();

    SimpleAudioEngine* audio = SimpleAudioEngine::getInstance();
    unsigned int id = audio->playEffect("chime.ogg");
    EXPECT_NE(id, SDSoundEngine::kSDPlayRefused);
    EXPECT_NE(id, SDSoundEngine::kSDNoSource);
    SDSoundEngine* engine = SimpleAudioEngineImpl::sharedEngine()->soundEngine();
    ASSERT_TRUE(engine->validateBufferId(0));
    EXPECT_EQ(engine->bufferFrequencyInHertz(0), 22050);
    EXPECT_NEAR(engine->bufferDurationInSeconds(0), 0.5, 0.05);

    SimpleAudioEngine::end();
    engine::FileUtils::destroyInstance();
    engine::SimulatedDevice::setOptions(engine::LaunchOptions());
}

}  // namespace
