#include <gtest/gtest.h>

#include <AL/al.h>
#include <sys/stat.h>

#include <string>

#include "engine/audio/SDBufferManager.h"
#include "engine/audio/SDSoundEngine.h"
#include "tests/audio/WaveBuilder.h"
#include "tests/support/LogCapture.h"

// A sound server that comes up after the game: OpenAL's wave output writes into a folder that
// does not exist yet, so opening the device fails until the folder is made.

namespace {

using engine::audio::SDBufferManager;
using engine::audio::SDSoundEngine;

// The folder the wave output writes into, made by the test.
std::string laterFolder()
{
    return audiotest::waveOutputFolder() + "/later";
}

// Runs before main and so before OpenAL reads its configuration.
const bool kLateOutput = audiotest::useWaveOutput(laterFolder() + "/output.wav");

// Each load tries the bring-up once while it fails; the first that succeeds brings the engine
// up with the gain and mute set meanwhile, and its sound plays.
TEST(SoundEngineBringUp, ABringUpThatFailsAtFirstSucceedsAtALaterLoad)
{
    ASSERT_TRUE(kLateOutput);
    audiotest::TempDir files;
    const std::string click =
        files.write("click.wav", audiotest::buildWave(audiotest::WaveShape()));
    testsupport::LogCapture capture;
    SDSoundEngine engine;
    EXPECT_FALSE(engine.functioning());
    EXPECT_EQ(capture.count("no audio device"), 1);
    engine.setMasterGain(0.4f);
    engine.setMute(true);

    SDBufferManager buffers(&engine);
    EXPECT_EQ(buffers.bufferForFile(click, true), -1);
    EXPECT_EQ(capture.count("no audio device"), 2) << "one attempt per load";
    EXPECT_EQ(engine.playSound(0, 0, 1.0f, 0.0f, 1.0f, false), SDSoundEngine::kSDPlayRefused);

    ASSERT_EQ(mkdir(laterFolder().c_str(), 0700), 0);
    EXPECT_EQ(buffers.bufferForFile(click, true), 0);
    EXPECT_TRUE(engine.functioning());
    EXPECT_EQ(capture.count("no audio device"), 2);
    EXPECT_EQ(engine.sourceTotal(), SDSoundEngine::kMaxSources);
    EXPECT_TRUE(engine.mute());
    EXPECT_FLOAT_EQ(engine.masterGain(), 0.4f);
    ALfloat listenerGain = 1.0f;
    alGetListenerf(AL_GAIN, &listenerGain);
    EXPECT_EQ(listenerGain, 0.0f);
    engine.setMute(false);
    alGetListenerf(AL_GAIN, &listenerGain);
    EXPECT_FLOAT_EQ(listenerGain, 0.4f);

    const uint32_t played = engine.playSound(0, 0, 1.0f, 0.0f, 1.0f, false);
    EXPECT_NE(played, SDSoundEngine::kSDPlayRefused);
    EXPECT_NE(played, SDSoundEngine::kSDNoSource);
    struct stat written = {};
    EXPECT_EQ(stat((laterFolder() + "/output.wav").c_str(), &written), 0);
}

}  // namespace
