/*
 * Checks that with no usable audio device every engine call is silently refused rather than
 * crashing. It sets the OpenAL driver list to a driver name that does not exist, so the bring-up
 * fails. The test then counts the "no audio device" log lines and makes each control call. Last,
 * it checks the answers that stand in for a device: a refused play, no source, a stored gain, zero
 * sources and a -1 buffer.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/SDBufferManager.h"
#include "engine/audio/SDSoundEngine.h"
#include "tests/support/LogCapture.h"

namespace {

// Runs before main and so before OpenAL reads its configuration.
const bool kNoDriver = setenv("ALSOFT_DRIVERS", "no-such-driver", 1) == 0;

using engine::audio::SDBufferManager;
using engine::audio::SDSoundEngine;

TEST(SDSoundEngineNoDevice, EverythingIsSilentAndNothingCrashes)
{
    // If setenv failed, OpenAL could open a real device and none of the checks below would test
    // the no-device path.
    ASSERT_TRUE(kNoDriver);
    testsupport::LogCapture capture;
    SDSoundEngine engine;
    EXPECT_FALSE(engine.functioning());
    EXPECT_EQ(capture.count("no audio device"), 1);

    const int16_t samples[4] = {0, 1, 2, 3};
    EXPECT_FALSE(engine.loadBufferFromData(0, samples, 0x1101, sizeof samples, 8000));
    EXPECT_FALSE(engine.loadBufferFromData(1, samples, 0x1101, sizeof samples, 8000));
    // Each load tries the bring-up once more.
    EXPECT_EQ(capture.count("no audio device"), 3);

    EXPECT_EQ(engine.playSound(0, 0, 1, 0, 1, false), SDSoundEngine::kSDPlayRefused);
    EXPECT_EQ(engine.soundSourceForSound(0, 0), nullptr);
    engine.stopAllSounds();
    engine.pauseAllSounds();
    engine.resumeAllSounds();
    engine.stopSourceGroup(0);
    engine.setEnabled(false);
    engine.setEnabled(true);
    engine.setMasterGain(0.4f);
    engine.setMute(true);
    engine.setMute(false);
    // The gain set above is still kept and answered, even though no device exists to apply it to.
    EXPECT_FLOAT_EQ(engine.masterGain(), 0.4f);
    EXPECT_EQ(engine.sourceTotal(), 0);

    SDBufferManager buffers(&engine);
    EXPECT_EQ(buffers.bufferForFile("/no/such/click.wav", true), -1);
}

}  // namespace
