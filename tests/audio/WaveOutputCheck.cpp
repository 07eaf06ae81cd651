#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioData.h"
#include "engine/audio/AudioOutputPause.h"
#include "engine/audio/SDBufferManager.h"
#include "engine/audio/SDLongAudioSource.h"
#include "engine/audio/SDSoundEngine.h"
#include "tests/audio/OutputWait.h"
#include "tests/audio/ToolMadeAudio.h"
#include "tests/audio/WaveCapture.h"
#include "tests/audio/WaveBuilder.h"

// What the sound engine really mixes, as OpenAL Soft's wave output writes it: 16-bit mono at
// 44.1 kHz into a FIFO that the test reads while the engine plays. OpenAL Soft's wave writer,
// once paused, writes on over the start of a seekable file; a FIFO cannot seek, so every frame
// mixed arrives in order and a paused output simply adds none.

namespace {

using engine::audio::AudioData;
using engine::audio::AudioOutputPause;
using engine::audio::SDBufferManager;
using engine::audio::SDLongAudioSource;
using engine::audio::SDLongAudioSourceDelegate;
using engine::audio::SDSoundEngine;

constexpr int kRate = audiotest::kCaptureRate;
constexpr int kLengthSlack = 64;     // frames a heard sound may differ from its buffer

std::string fifo()
{
    return audiotest::waveOutputFolder() + "/output.wav";
}

// Runs before main and so before OpenAL reads its configuration.
const bool kWaveOutput =
    mkfifo(fifo().c_str(), 0600) == 0 &&
    audiotest::useWaveOutput(
        fifo(), "channels=mono\nsample-type=int16\nfrequency=" + std::to_string(kRate) + "\n");

using Capture = audiotest::FifoCapture;
using audiotest::Stretch;
using audiotest::heard;
using audiotest::tone;

class WaveOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kWaveOutput);
        engine_.reset(new SDSoundEngine());
        ASSERT_TRUE(engine_->functioning()) << "OpenAL's wave output should open";
        ASSERT_LE(engine_->outputSecondsUntilRest(), AudioOutputPause::kRestAfterSeconds)
            << "nothing plays yet";
    }

    void load(int soundId, const std::vector<int16_t>& frames)
    {
        ASSERT_TRUE(engine_->loadBufferFromData(soundId, frames.data(),
                                                engine::audio::kFormatMono16,
                                                static_cast<int>(frames.size() * 2), kRate));
    }

    void play(int soundId)
    {
        ASSERT_NE(engine_->playSound(soundId, 0, 1.0f, 0.0f, 1.0f, false),
                  SDSoundEngine::kSDNoSource);
        EXPECT_FALSE(engine_->outputPaused());
    }

    // Closes the device, which ends the capture.
    const std::vector<uint8_t>& captured()
    {
        engine_.reset();
        return capture_.finish();
    }

    // Two tones, 0.25 s and 0.5 s long, with the pause between them that `between` makes; both
    // must be heard whole. The frames of silence mixed between them, or 0 when they were not heard
    // as two whole sounds.
    size_t silenceMixedBetweenTwoSounds(const std::function<void()>& between)
    {
        const std::vector<int16_t> first = tone(0.25);
        const std::vector<int16_t> second = tone(0.5);
        load(0, first);
        load(1, second);
        play(0);
        between();
        play(1);
        EXPECT_TRUE(audiotest::waitForOutputRest(*engine_));

        const std::vector<Stretch> stretches = heard(captured());
        EXPECT_EQ(stretches.size(), 2u);
        if (stretches.size() != 2u) {
            return 0;
        }
        EXPECT_NEAR(static_cast<double>(stretches[0].length), first.size(), kLengthSlack);
        EXPECT_NEAR(static_cast<double>(stretches[1].length), second.size(), kLengthSlack);
        return stretches[1].start - (stretches[0].start + stretches[0].length);
    }

    Capture capture_{fifo()};  // reading before the engine opens the device
    std::unique_ptr<SDSoundEngine> engine_;
};

// The player thinks for two seconds between moves: the output runs on through the silence, so
// the next sound is mixed at once, whole, and sits in the output as far from the first as it
// was played.
TEST_F(WaveOutput, ASoundAfterSecondsOfSilenceIsHeardWholeAndOnTime)
{
    const size_t silence = silenceMixedBetweenTwoSounds([this] {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        EXPECT_FALSE(engine_->outputPaused()) << "the output rested within seconds of silence";
    });
    // 1.75 s of silence were played between them; an output that rested meanwhile would have
    // mixed only its last sound's tail before resting.
    EXPECT_GT(silence, static_cast<size_t>(1.5 * kRate));
}

TEST_F(WaveOutput, ASoundAfterTheOutputRestedPlaysWholeAndTheRestIsNotMixed)
{
    const size_t silence = silenceMixedBetweenTwoSounds([this] {
        ASSERT_TRUE(audiotest::waitForOutputRest(*engine_));
        std::this_thread::sleep_for(std::chrono::seconds(1));
    });
    // The output rested through the last second, so the second sound follows the first by
    // about the silence before the rest only.
    EXPECT_GT(silence, 0u);
    EXPECT_LT(silence, static_cast<size_t>((AudioOutputPause::kRestAfterSeconds + 0.5) * kRate));
}

// Each sound starts about when the output would come to rest after the one before: just
// before the watcher looks, just after it paused the output, and as it does.
TEST_F(WaveOutput, ASoundStartedAsTheOutputComesToRestPlaysWhole)
{
    const std::vector<int16_t> sound = tone(0.1);
    load(0, sound);
    const double offsets[] = {-0.02, -0.005, 0.0, 0.002, 0.005, 0.01, 0.02, 0.05};
    for (double offset : offsets) {
        play(0);
        std::this_thread::sleep_for(
            std::chrono::duration<double>(0.1 + AudioOutputPause::kRestAfterSeconds + offset));
    }
    ASSERT_TRUE(audiotest::waitForOutputRest(*engine_));

    const std::vector<Stretch> stretches = heard(captured());
    ASSERT_EQ(stretches.size(), std::size(offsets));
    for (const Stretch& stretch : stretches) {
        EXPECT_NEAR(static_cast<double>(stretch.length), sound.size(), kLengthSlack);
    }
}

// A long source told to loop twice plays its file three times, back to back, and reports the
// end once, after the third.
TEST_F(WaveOutput, ALoopCountOfTwoIsHeardThreeTimesAndItsEndReportedOnce)
{
    struct Delegate : SDLongAudioSourceDelegate {
        void sdAudioSourceDidFinishPlaying(SDLongAudioSource* source) override
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++reports;
            playingAtReport = source->isPlaying();
            reported.notify_all();
        }
        std::mutex mutex;
        std::condition_variable reported;
        int reports = 0;
        bool playingAtReport = true;
    } delegate;
    // A tone, then as much quiet: each play is heard apart.
    const std::vector<int16_t> sound = tone(0.1);
    std::vector<int16_t> frames(sound);
    frames.resize(sound.size() * 2, 0);
    audiotest::WaveShape shape;
    shape.frequency = kRate;
    shape.frames = static_cast<uint32_t>(frames.size());
    std::vector<uint8_t> image = audiotest::buildWave(shape);
    std::memcpy(image.data() + image.size() - frames.size() * 2, frames.data(), frames.size() * 2);
    audiotest::TempDir files;
    const std::string path = files.write("loops.wav", image);
    {
        SDBufferManager buffers(engine_.get());
        SDLongAudioSource source(engine_.get(), &buffers);
        source.setDelegate(&delegate);
        source.load(path);
        source.setNumberOfLoops(2);
        ASSERT_TRUE(source.play());
        {
            std::unique_lock<std::mutex> lock(delegate.mutex);
            ASSERT_TRUE(delegate.reported.wait_for(lock, std::chrono::seconds(10),
                                                   [&] { return delegate.reports > 0; }));
        }
        ASSERT_TRUE(audiotest::waitForOutputRest(*engine_));
    }
    EXPECT_EQ(delegate.reports, 1);
    EXPECT_FALSE(delegate.playingAtReport);

    const std::vector<Stretch> stretches = heard(captured());
    ASSERT_EQ(stretches.size(), 3u);
    for (size_t i = 0; i < stretches.size(); ++i) {
        EXPECT_NEAR(static_cast<double>(stretches[i].length), sound.size(), kLengthSlack);
        if (i > 0) {
            EXPECT_NEAR(static_cast<double>(stretches[i].start - stretches[i - 1].start),
                        frames.size(), kLengthSlack);
        }
    }
}

// An Ogg Vorbis file, loaded by the engine from its path as an effect is, is heard once and
// whole: as long as the signal sox encoded.
TEST_F(WaveOutput, AnOggFileIsHeardForItsWholeLength)
{
    audiotest::TempDir files;
    const std::string wave = files.path + "/tone.wav";
    const std::string ogg = files.path + "/tone.ogg";
    ASSERT_TRUE(audiotest::makeSignal(wave, 1, kRate, 0.3));
    ASSERT_TRUE(audiotest::encode(wave, ogg));
    ASSERT_TRUE(engine_->loadBuffer(0, ogg));
    play(0);
    ASSERT_TRUE(audiotest::waitForOutputRest(*engine_));

    const std::vector<Stretch> stretches = heard(captured());
    ASSERT_EQ(stretches.size(), 1u);
    EXPECT_NEAR(static_cast<double>(stretches[0].length), 0.3 * kRate, kLengthSlack);
}

}  // namespace
