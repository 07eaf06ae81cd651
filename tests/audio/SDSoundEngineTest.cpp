/*
 * Exercises the sound engine through its public calls and, where a result cannot be read back any
 * other way, through OpenAL queries. The fixture gives each test a fresh engine with buffer 0
 * holding one second of silence. The tests cover source stealing and reservation, source groups,
 * the growth of the buffer table, gain and mute, interrupt groups, the output's countdown to rest,
 * releases from another thread, process exit, opening the device ahead, and loading from files.
 * Two sentinel names tell a refused play apart from one that found no source. Tests that fork,
 * spawn a thread or load asynchronously wait for their children, the thread or a notification
 * before they check anything.
 */
#include <gtest/gtest.h>

#include <AL/al.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "engine/audio/AudioData.h"
#include "engine/audio/AudioNotifications.h"
#include "engine/audio/AudioOutputPause.h"
#include "engine/audio/SDAudioInterruptTargetGroup.h"
#include "engine/audio/SDBufferManager.h"
#include "engine/audio/SDSoundEngine.h"
#include "engine/audio/SDSoundSource.h"
#include "tests/audio/OutputWait.h"
#include "tests/audio/WaveBuilder.h"
#include "tests/support/LogCapture.h"

using namespace engine::audio;

namespace {

// Returned when the engine declines to play at all: in these tests, when it is disabled, when the
// group is silenced, or when the buffer id is not loaded or was unloaded.
constexpr uint32_t kRefused = SDSoundEngine::kSDPlayRefused;
// Returned when the play cannot get a source: a full non-interruptible group, a group index
// outside the defined ones, or no current OpenAL context.
constexpr uint32_t kNoSource = SDSoundEngine::kSDNoSource;

// One second of 16-bit mono silence at 8 kHz; the tests loop it so it keeps playing.
class SoundEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine_.functioning()) << "OpenAL's null back-end should be available";
        ASSERT_EQ(engine_.sourceTotal(), SDSoundEngine::kMaxSources);
        // The size argument is in bytes, so 8000 samples × 2 bytes = 16000 bytes, which at 8000 Hz
        // mono 16-bit lasts 1.0 s, the duration SoundSourceGainMuteAndEnable expects.
        std::vector<int16_t> silence(8000, 0);
        ASSERT_TRUE(engine_.loadBufferFromData(0, silence.data(), kFormatMono16,
                                               static_cast<int>(silence.size() * 2), 8000));
    }

    // Every sound started here passes true as its last argument, so it keeps its source until it
    // is stopped or its source is taken for another sound.
    uint32_t play(int group = 0) { return engine_.playSound(0, group, 1.0f, 0.0f, 1.0f, true); }

    SDSoundEngine engine_;
};

TEST_F(SoundEngine, TheThirtyThirdSoundStealsTheFirstSource)
{
    std::vector<uint32_t> names;
    for (int i = 0; i < SDSoundEngine::kMaxSources; ++i) {
        names.push_back(play());
    }
    // A set drops duplicates, so equal sizes prove each play got a source of its own.
    std::set<uint32_t> distinct(names.begin(), names.end());
    EXPECT_EQ(distinct.size(), names.size());
    EXPECT_EQ(distinct.count(kNoSource), 0u);
    // With every source busy in the one interruptible default group, the next play takes the
    // source handed out first and the one after takes the second, so stealing goes oldest first.
    EXPECT_EQ(play(), names[0]);
    EXPECT_EQ(play(), names[1]);
}

TEST_F(SoundEngine, NonInterruptibleGroupRefusesWhenFullAndLockedSourcesAreSkipped)
{
    // Group 0 gets 2 sources and group 1 gets 3.
    ASSERT_TRUE(engine_.defineSourceGroups(std::vector<int>{2, 3}));
    EXPECT_EQ(engine_.sourceGroupTotal(), 2u);
    engine_.setSourceGroupNonInterruptible(0, true);
    uint32_t a = play(0);
    uint32_t b = play(0);
    ASSERT_NE(a, kNoSource);
    ASSERT_NE(b, kNoSource);
    // Both of group 0's sources are busy and the group may not interrupt, so the play fails with
    // no source instead of stealing.
    EXPECT_EQ(play(0), kNoSource);
    engine_.stopSound(a);
    EXPECT_EQ(play(0), a);

    // Reserving locks one of group 1's three sources, so the six plays below rotate through the
    // other two only.
    auto reserved = engine_.soundSourceForSound(0, 1);
    ASSERT_NE(reserved, nullptr);
    for (int i = 0; i < 6; ++i) {
        uint32_t name = play(1);
        EXPECT_NE(name, reserved->sourceId());
        EXPECT_NE(name, kNoSource);
    }
    uint32_t lockedName = reserved->sourceId();
    // Dropping the last handle releases the lock, so the three stolen sources now include the one
    // that was reserved.
    reserved.reset();
    std::set<uint32_t> seen;
    for (int i = 0; i < 3; ++i) {
        seen.insert(play(1));
    }
    EXPECT_EQ(seen.count(lockedName), 1u);
}

// The group flag switches silence: true stops the group's sound and refuses new ones.
TEST_F(SoundEngine, GroupsAreCheckedAndAGroupSetEnabledIsSilenced)
{
    ASSERT_TRUE(engine_.defineSourceGroups(std::vector<int>{1, 1}));
    EXPECT_FALSE(engine_.sourceGroupEnabled(1));
    const uint32_t playing = play(1);
    ASSERT_NE(playing, kRefused);
    engine_.setSourceGroupEnabled(1, true);
    EXPECT_TRUE(engine_.sourceGroupEnabled(1));
    // Seeded with AL_PLAYING so the check below passes only if OpenAL actually wrote AL_STOPPED.
    ALint state = AL_PLAYING;
    alGetSourcei(playing, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_STOPPED);
    EXPECT_EQ(play(1), kRefused);
    EXPECT_NE(play(0), kRefused);
    engine_.setSourceGroupEnabled(1, false);
    EXPECT_FALSE(engine_.sourceGroupEnabled(1));
    EXPECT_NE(play(1), kRefused);

    // Only groups 0 and 1 exist, so 2 and -1 give no source rather than a refusal.
    EXPECT_EQ(play(2), kNoSource);
    EXPECT_EQ(play(-1), kNoSource);
    EXPECT_FALSE(engine_.sourceGroupEnabled(7));
    // Buffer 5 was never loaded, so the play is refused before any source is sought.
    EXPECT_EQ(engine_.playSound(5, 0, 1, 0, 1, false), kRefused);

    testsupport::LogCapture capture;
    // Each rejected definition, 33 sources in all or a group of size 0, is logged once and leaves
    // the two existing groups in place.
    EXPECT_FALSE(engine_.defineSourceGroups(std::vector<int>{30, 3}));
    EXPECT_FALSE(engine_.defineSourceGroups(std::vector<int>{2, 0}));
    EXPECT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(engine_.sourceGroupTotal(), 2u);

    // Disabling the engine refuses every play until it is enabled again.
    engine_.setEnabled(false);
    EXPECT_EQ(play(0), kRefused);
    engine_.setEnabled(true);
    EXPECT_NE(play(0), kRefused);
}

TEST_F(SoundEngine, BufferTableGrowsInStepsOfSixteen)
{
    const int16_t samples[4] = {1, 2, 3, 4};
    struct Case {
        int id;
        int total;
    } cases[] = {{63, 64}, {64, 80}, {100, 112}, {111, 112}, {112, 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // 8 bytes are the four 16-bit samples.
        EXPECT_TRUE(engine_.loadBufferFromData(c.id, samples, kFormatMono16, 8, 8000));
        EXPECT_EQ(engine_.bufferTotal(), c.total);
        EXPECT_TRUE(engine_.validateBufferId(c.id));
    }
    EXPECT_FALSE(engine_.loadBufferFromData(-1, samples, kFormatMono16, 8, 8000));
    EXPECT_FALSE(engine_.loadBufferFromData(3, nullptr, kFormatMono16, 8, 8000));
    // Id 3 lies within the table but was never loaded, so it is not valid.
    EXPECT_FALSE(engine_.validateBufferId(3));
    EXPECT_FALSE(engine_.validateBufferId(500));
}

TEST_F(SoundEngine, BufferFactsAndUnloading)
{
    std::vector<uint8_t> second(176400, 0);
    ASSERT_TRUE(engine_.loadBufferFromData(1, second.data(), kFormatStereo16, 176400, 44100));
    // 44100 frames × 2 channels × 2 bytes = 176400 bytes, so one second.
    EXPECT_FLOAT_EQ(engine_.bufferDurationInSeconds(1), 1.0f);
    EXPECT_EQ(engine_.bufferSizeInBytes(1), 176400);
    EXPECT_EQ(engine_.bufferFrequencyInHertz(1), 44100);
    // An id that was never loaded reports -1 for both the duration and the size.
    EXPECT_FLOAT_EQ(engine_.bufferDurationInSeconds(9), -1.0f);
    EXPECT_EQ(engine_.bufferSizeInBytes(9), -1);

    uint32_t name = play();
    ASSERT_NE(name, kNoSource);
    // Buffer 0 can be unloaded while a looping sound still plays it, and later plays of it are
    // refused.
    EXPECT_TRUE(engine_.unloadBuffer(0));
    EXPECT_FALSE(engine_.validateBufferId(0));
    EXPECT_EQ(play(), kRefused);
    EXPECT_FALSE(engine_.unloadBuffer(500));
    // Reloading a ready record replaces its data.
    EXPECT_TRUE(engine_.loadBufferFromData(1, second.data(), kFormatMono8, 44100, 44100));
    // 44100 one-byte mono frames at 44100 Hz again last 1.0 s, so the duration follows the new
    // format rather than the stereo one.
    EXPECT_FLOAT_EQ(engine_.bufferDurationInSeconds(1), 1.0f);
}

TEST_F(SoundEngine, MasterGainAndMuteSequences)
{
    engine_.setMasterGain(0.5f);
    engine_.setMute(true);
    EXPECT_TRUE(engine_.mute());
    // Mute does not alter the reported master gain, and a gain set while muted is the one kept on
    // unmute.
    EXPECT_FLOAT_EQ(engine_.masterGain(), 0.5f);
    engine_.setMute(false);
    EXPECT_FLOAT_EQ(engine_.masterGain(), 0.5f);

    engine_.setMute(true);
    engine_.setMasterGain(0.3f);
    EXPECT_FLOAT_EQ(engine_.masterGain(), 0.3f);
    engine_.setMute(true);  // unchanged: keeps the stored gain
    engine_.setMute(false);
    EXPECT_FLOAT_EQ(engine_.masterGain(), 0.3f);
}

TEST_F(SoundEngine, SoundSourceGainMuteAndEnable)
{
    auto source = engine_.soundSourceForSound(0, 0);
    ASSERT_NE(source, nullptr);
    // A fresh reserved source starts at gain 1, pitch 1 and not looping.
    EXPECT_FLOAT_EQ(source->gain(), 1.0f);
    EXPECT_FLOAT_EQ(source->pitch(), 1.0f);
    EXPECT_FALSE(source->looping());
    source->setPan(0.25f);
    EXPECT_FLOAT_EQ(source->pan(), 0.25f);
    source->setGain(0.6f);
    source->setMute(true);
    EXPECT_FLOAT_EQ(source->gain(), 0.6f);
    source->setGain(0.2f);
    EXPECT_FLOAT_EQ(source->gain(), 0.2f);
    source->setMute(false);
    EXPECT_FLOAT_EQ(source->gain(), 0.2f);
    // The 1.0 s comes from the 8000 samples at 8000 Hz loaded in SetUp.
    EXPECT_FLOAT_EQ(source->durationInSeconds(), 1.0f);

    source->setLooping(true);
    EXPECT_TRUE(source->play());
    EXPECT_TRUE(source->isPlaying());
    source->setEnabled(false);
    EXPECT_FALSE(source->isPlaying());
    // A disabled source stops and refuses to play, and it does so without an OpenAL error being
    // recorded.
    EXPECT_FALSE(source->play());
    EXPECT_EQ(source->lastError(), 0);
    // Buffer 42 was never loaded, so the source keeps its current one.
    EXPECT_FALSE(source->setSoundId(42));
}

TEST_F(SoundEngine, InterruptGroupAppliesItsStateToLaterMembers)
{
    SDAudioInterruptTargetGroup group;
    std::shared_ptr<SDSoundSource> first = engine_.soundSourceForSound(0, 0);
    group.addAudioInterruptTarget(first);
    group.setMute(true);
    EXPECT_TRUE(first->mute());
    std::shared_ptr<SDSoundSource> second = engine_.soundSourceForSound(0, 0);
    group.addAudioInterruptTarget(second);
    // A member added after setMute(true) takes on the group's mute on joining.
    EXPECT_TRUE(second->mute());
    group.removeAudioInterruptTarget(first.get());
    group.setEnabled(false);
    // After removal, the first source no longer receives the group's changes.
    EXPECT_TRUE(first->enabled());
    EXPECT_FALSE(second->enabled());
}

// The device's mixer counts down to rest exactly while no source plays, whichever call started
// or ended it, and rests once the silence has lasted.
TEST_F(SoundEngine, TheOutputCountsDownToRestWheneverNothingPlays)
{
    // True once the time left until rest is no more than the rest delay, which these steps treat
    // as nothing playing.
    const auto counting = [this] {
        return engine_.outputSecondsUntilRest() <= AudioOutputPause::kRestAfterSeconds;
    };
    ASSERT_TRUE(counting()) << "nothing has played yet";
    uint32_t looping = 0;
    std::shared_ptr<SDSoundSource> reserved;
    struct Step {
        const char* what;
        std::function<void()> act;
        // The expected value of counting() after act runs.
        bool rests;
    };
    const Step steps[] = {
        {"a looping sound starts", [&] { looping = play(); }, false},
        {"it is paused", [&] { engine_.pauseSound(looping); }, true},
        {"every paused sound resumes", [&] { engine_.resumeAllSounds(); }, false},
        {"it is stopped", [&] { engine_.stopSound(looping); }, true},
        {"nothing paused to resume", [&] { engine_.resumeAllSounds(); }, true},
        {"a reserved source plays",
         [&] {
             reserved = engine_.soundSourceForSound(0, 0);
             reserved->setLooping(true);
             reserved->play();
         },
         false},
        {"it is rewound", [&] { reserved->rewind(); }, true},
        {"it plays again and all pause",
         [&] {
             reserved->play();
             engine_.pauseAllSounds();
         },
         true},
        {"it alone resumes", [&] { engine_.resumeSound(reserved->sourceId()); }, false},
        {"it is stopped through its handle", [&] { reserved->stop(); }, true},
        {"a sound plays and the engine is disabled",
         [&] {
             play();
             engine_.setEnabled(false);
         },
         true},
        {"enabled, a sound plays and its group is silenced",
         [&] {
             engine_.setEnabled(true);
             play();
             engine_.setSourceGroupEnabled(0, true);
         },
         true},
        {"a sound plays and the groups are redefined",
         [&] {
             engine_.setSourceGroupEnabled(0, false);
             play();
             engine_.defineSourceGroups(std::vector<int>{4});
         },
         true},
        {"a sound plays once, its end a second ahead",
         [&] { engine_.playSound(0, 0, 1.0f, 0.0f, 1.0f, false); }, false},
        {"its buffer is unloaded under it", [&] { engine_.unloadBuffer(0); }, true},
    };
    // The steps share looping and reserved, so their order matters, and each runs right after the
    // previous one's check.
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(counting(), step.rests) << "after: " << step.what;
        // Each check comes right after a step, before the silence could have lasted the rest
        // delay, so the output is never yet paused.
        EXPECT_FALSE(engine_.outputPaused()) << "after: " << step.what;
    }
    // Only now does the test wait for the countdown to finish and the output to rest.
    EXPECT_TRUE(audiotest::waitForOutputRest(engine_));
}

// A reserved source may be let go on another thread (an end listener dropping its source, on
// the output's watcher) while the frames' thread reserves sources and arranges the groups anew:
// the lock marks stay where they belong and no group is read while it is replaced.
TEST_F(SoundEngine, SourcesReleasedOnAnotherThreadWhileGroupsChange)
{
    std::vector<std::shared_ptr<SDSoundSource>> handedOver;
    std::mutex handOver;
    std::condition_variable released;
    bool done = false;
    std::thread releaser([&] {
        std::unique_lock<std::mutex> lock(handOver);
        // The loop ends only when done is set and the queue is empty, so handles pushed just
        // before done are still dropped on this thread.
        while (!done || !handedOver.empty()) {
            released.wait(lock, [&] { return done || !handedOver.empty(); });
            std::vector<std::shared_ptr<SDSoundSource>> dropping;
            dropping.swap(handedOver);
            // The handles are dropped without holding handOver, so the main thread can queue the
            // next round while releases run inside the engine.
            lock.unlock();
            dropping.clear();
            lock.lock();
        }
    });
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::shared_ptr<SDSoundSource>> reserved;
        for (int i = 0; i < 4; ++i) {
            reserved.push_back(engine_.soundSourceForSound(0, 0));
        }
        {
            std::lock_guard<std::mutex> lock(handOver);
            for (auto& source : reserved) {
                handedOver.push_back(std::move(source));
            }
        }
        released.notify_one();
        // The groups are redefined with sizes 1 to 4 plus 28 while the other thread may still be
        // releasing the round's reservations.
        engine_.defineSourceGroups(std::vector<int>{1 + round % 4, 28});
    }
    {
        std::lock_guard<std::mutex> lock(handOver);
        done = true;
    }
    released.notify_one();
    releaser.join();
    // Every source can be reserved again.
    ASSERT_TRUE(engine_.defineSourceGroups(std::vector<int>{SDSoundEngine::kMaxSources}));
    std::set<uint32_t> names;
    std::vector<std::shared_ptr<SDSoundSource>> all;
    for (int i = 0; i < SDSoundEngine::kMaxSources; ++i) {
        all.push_back(engine_.soundSourceForSound(0, 0));
        ASSERT_NE(all.back(), nullptr);
        names.insert(all.back()->sourceId());
    }
    EXPECT_EQ(names.size(), static_cast<size_t>(SDSoundEngine::kMaxSources));
    // With every source reserved, one more reservation returns null.
    EXPECT_EQ(engine_.soundSourceForSound(0, 0), nullptr);
}

// The notice of a sound started without a context comes after the engine's lock is given back:
// its listener may stop a sound or set a gain.
TEST_F(SoundEngine, ABadContextListenerMayCallTheEngine)
{
    const uint32_t playing = play();
    int notices = 0;
    AudioNotificationCenter::addObserver(kSDNBadAlContext, this, [&] {
        ++notices;
        engine_.stopSound(playing);
        engine_.setMasterGain(0.5f);
    });
    // With no current context, the next play gives no source and posts kSDNBadAlContext once,
    // whose listener then calls back into the engine.
    SDSoundEngine::releaseCurrentContext();
    EXPECT_EQ(engine_.playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kNoSource);
    AudioNotificationCenter::removeObserver(this);
    // The context is made current again, and the call reports success.
    EXPECT_TRUE(engine_.restoreContext());
    EXPECT_EQ(notices, 1);
}

// A program may end without destroying its sound engine, even as the output is about to come
// to rest; OpenAL tears itself down at exit, and nothing of the engine may call into it then.
// Each run ends at another moment around the rest, so some end while the exit is under way.
// The runs go side by side: each waits out the seconds of silence before the rest.
TEST(SoundEngineExit, AProgramEndingAsTheOutputComesToRestEndsCleanly)
{
    const std::vector<int16_t> blip(8, 1000);
    // The blip is 8 samples at 8 kHz, 1 ms long, so afterPlay is the moment the output should
    // reach rest.
    const double afterPlay = 1e-3 + AudioOutputPause::kRestAfterSeconds;  // the blip, then
    std::vector<std::pair<int, pid_t>> children;
    // 31 children each sleep afterPlay plus step × 0.2 ms, from 5 ms before the rest to 1 ms after
    // it.
    for (int step = -25; step <= 5; ++step) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto* engine = new SDSoundEngine();  // never destroyed
            engine->loadBufferFromData(0, blip.data(), kFormatMono16, 16, 8000);
            engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false);
            std::this_thread::sleep_for(std::chrono::duration<double>(afterPlay + step * 2e-4));
            // std::exit runs the process's exit handlers with the engine still alive, which is the
            // ending under test.
            std::exit(0);
        }
        children.emplace_back(step, child);
    }
    int unclean = 0;
    for (const auto& [step, child] : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A signal or a nonzero exit code counts as unclean, and the message gives the offset as
        // step × 0.2 ms.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            ++unclean;
            ADD_FAILURE() << "ending " << step * 0.2 << " ms from the rest: status " << status;
        }
    }
    EXPECT_EQ(unclean, 0);
}

// The game opens the device ahead while its splash draws; the engine made later takes that
// device, and an engine after it opens one of its own.
TEST(SoundEngineDevice, AnEngineTakesTheDeviceOpenedAheadAndTheNextOpensItsOwn)
{
    SDSoundEngine::openDeviceAhead();
    // The engine in the first round takes the device opened ahead, and the second round's engine
    // opens a new one.
    SDSoundEngine::openDeviceAhead();  // once per process: a second call changes nothing
    std::vector<int16_t> silence(800, 0);
    for (int engineNumber = 0; engineNumber < 2; ++engineNumber) {
        SCOPED_TRACE(engineNumber);
        SDSoundEngine engine;
        ASSERT_TRUE(engine.functioning());
        EXPECT_EQ(engine.sourceTotal(), SDSoundEngine::kMaxSources);
        ASSERT_TRUE(engine.loadBufferFromData(0, silence.data(), kFormatMono16,
                                              static_cast<int>(silence.size() * 2), 8000));
        const uint32_t source = engine.playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
        EXPECT_NE(source, kRefused);
        EXPECT_NE(source, kNoSource);
    }
}

class SoundFiles : public SoundEngine {
protected:
    // Writes a generated WAVE file with the given bit depth into the temporary folder and returns
    // its path.
    std::string writeWave(const std::string& name, uint16_t bits = 16)
    {
        audiotest::WaveShape shape;
        shape.bits = bits;
        return dir_.write(name, audiotest::buildWave(shape));
    }
    audiotest::TempDir dir_;
};

TEST_F(SoundFiles, BufferManagerKeepsOneBufferPerFileAndReusesFreedIds)
{
    SDBufferManager buffers(&engine_);
    std::string click = writeWave("click.wav");
    std::string solved = writeWave("solved.wav");
    // The 24-bit file is refused below, so it yields -1 and leaves its id unused.
    std::string broken = writeWave("broken.wav", 24);

    int clickId = buffers.bufferForFile(click, true);
    EXPECT_EQ(clickId, 0);
    EXPECT_EQ(buffers.bufferForFile(click, true), clickId);
    // With false as the second argument, a file not yet loaded is not loaded, and the result is
    // -1.
    EXPECT_EQ(buffers.bufferForFile(solved, false), -1);
    int solvedId = buffers.bufferForFile(solved, true);
    EXPECT_EQ(solvedId, 1);

    testsupport::LogCapture capture;
    EXPECT_EQ(buffers.bufferForFile(broken, true), -1);
    EXPECT_EQ(buffers.bufferForFile(dir_.path + "/missing.wav", true), -1);
    // The id refused twice is the one handed out next.
    std::string touched = writeWave("touched.wav");
    EXPECT_EQ(buffers.bufferForFile(touched, true), 2);

    buffers.releaseBufferForFile(click);
    // Releasing a file unloads its buffer from the engine and frees the id for the next file.
    EXPECT_FALSE(engine_.validateBufferId(clickId));
    std::string again = writeWave("again.wav");
    EXPECT_EQ(buffers.bufferForFile(again, true), clickId);
    // A path that never loaded is released without effect.
    buffers.releaseBufferForFile(dir_.path + "/never-loaded.wav");
}

TEST_F(SoundFiles, AsynchronousLoadReportsProgressAndCompletion)
{
    std::mutex mutex;
    std::condition_variable done;
    bool complete = false;
    AudioNotificationCenter::addObserver(kSDNAsynchLoadComplete, this, [&]() {
        std::lock_guard<std::mutex> lock(mutex);
        complete = true;
        done.notify_all();
    });
    engine_.loadBuffersAsynchronously(
        {{writeWave("a.wav"), 5}, {writeWave("b.wav"), 70}, {dir_.path + "/missing.wav", 6}});
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The 60 s bound turns a lost notification into a failure instead of a hang.
        ASSERT_TRUE(done.wait_for(lock, std::chrono::seconds(60), [&] { return complete; }));
    }
    AudioNotificationCenter::removeObserver(this);
    // Progress reaches 1.0 even though the missing file never loaded.
    EXPECT_FLOAT_EQ(engine_.asynchLoadProgress(), 1.0f);
    EXPECT_TRUE(engine_.validateBufferId(5));
    EXPECT_TRUE(engine_.validateBufferId(70));
    EXPECT_FALSE(engine_.validateBufferId(6));
    // Id 70 grew the table to 80, the first multiple of 16 above 70.
    EXPECT_EQ(engine_.bufferTotal(), 80);
}

}  // namespace
