#include <gtest/gtest.h>

#include <AL/alc.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioData.h"
#include "engine/audio/AudioNotifications.h"
#include "engine/audio/LongAudioPlayer.h"
#include "engine/audio/SDAudioManager.h"
#include "engine/audio/SDBufferManager.h"
#include "engine/audio/SDLongAudioSource.h"
#include "engine/audio/SDSoundEngine.h"
#include "engine/audio/SDSoundSource.h"
#include "tests/audio/LosableOutput.h"
#include "tests/audio/OutputWait.h"
#include "tests/audio/WaveBuilder.h"
#include "tests/audio/WaveCapture.h"
#include "tests/support/DirectorFixture.h"
#include "tests/support/LogCapture.h"

// The output device going away and coming back (see LosableOutput.h).

namespace {

using engine::audio::AudioNotificationCenter;
using engine::audio::LongAudioPlayer;
using engine::audio::SDLongAudioSource;
using engine::audio::SDAudioManager;
using engine::audio::SDBufferManager;
using engine::audio::SDSoundEngine;

using audiotest::kLosableOutput;
using audiotest::outputPath;
using audiotest::pointOutputAt;

using audiotest::until;

// What the session's interruption notice brought, and whether the engine still had its device
// when the beginning was told.
struct Interruptions {
    explicit Interruptions(SDSoundEngine* engine)
    {
        AudioNotificationCenter::addObserver(
            engine::audio::kSDNAudioSessionInterruption, this,
            AudioNotificationCenter::InfoHandler([this, engine](int type) {
                types.push_back(type);
                deviceWhenTold.push_back(engine->functioning());
            }));
    }
    ~Interruptions() { AudioNotificationCenter::removeObserver(this); }
    std::vector<int> types;
    std::vector<bool> deviceWhenTold;
};

class DeviceReturn : public testsupport::DirectorFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kLosableOutput);
        DirectorFixture::SetUp();
        tone_ = files_.write("tone.wav", toneWave(0.25));
        hum_ = files_.write("hum.wav", toneWave(1.0));
    }
    void TearDown() override
    {
        SDAudioManager::end();
        DirectorFixture::TearDown();
    }

    static std::vector<uint8_t> toneWave(double seconds)
    {
        const std::vector<int16_t> frames = audiotest::tone(seconds);
        audiotest::WaveShape shape;
        shape.frequency = audiotest::kCaptureRate;
        shape.frames = static_cast<uint32_t>(frames.size());
        std::vector<uint8_t> wave = audiotest::buildWave(shape);
        const size_t data = wave.size() - frames.size() * 2;
        for (size_t i = 0; i < frames.size(); ++i) {
            wave[data + 2 * i] = static_cast<uint8_t>(frames[i]);
            wave[data + 2 * i + 1] = static_cast<uint8_t>(frames[i] >> 8);
        }
        return wave;
    }

    // The first device, whose reader goes at loseOutput; no device can be opened after it.
    void openFirstOutput()
    {
        first_ = std::make_unique<audiotest::FifoCapture>(
            outputPath("first"), SIZE_MAX, [] { pointOutputAt("absent/output.wav"); });
        pointOutputAt("first");
    }
    // The first reader goes (something must play for OpenAL to write and find it gone); waits,
    // running frames, until the engine has found the device gone and closed it.
    bool loseOutput(SDSoundEngine* engine)
    {
        first_->goAway();
        first_->finish();
        return until([&] { return engine->outputLost(); }, [&] { frame(); });
    }
    // A second device, whose output is read until it closes, opens at the next attempt; the end
    // of the interruption is told at the frame after.
    audiotest::FifoCapture& bringOutputBack(SDSoundEngine* engine)
    {
        second_ = std::make_unique<audiotest::FifoCapture>(outputPath("second"));
        pointOutputAt("second");
        EXPECT_TRUE(until([&] { return !engine->outputLost(); },
                          [&] { frame(static_cast<float>(SDSoundEngine::kReopenSeconds)); }));
        frame();
        return *second_;
    }
    // Waits, running frames, until something loud has reached the second device's output.
    bool heardOnSecond()
    {
        return until([&] { return second_->loudFramesSoFar() > 0; }, [&] { frame(); });
    }
    // The first device open, the audio up, and the tone on a source reserved for it: the
    // engine's first source, which a new device's bring-up probes.
    std::shared_ptr<engine::audio::SDSoundSource> reserveTheTone()
    {
        openFirstOutput();
        SDAudioManager* manager = SDAudioManager::sharedManager();
        const int tone = manager->bufferManager()->bufferForFile(tone_, true);
        return manager->soundEngine()->soundSourceForSound(tone, 0);
    }
    // An effect that hums on, so that the device writes its output.
    static int humAsEffect(SDAudioManager* manager, const std::string& hum)
    {
        const int soundId = manager->bufferManager()->bufferForFile(hum, true);
        EXPECT_LT(manager->soundEngine()->playSound(soundId, 0, 1.0f, 0.0f, 1.0f, true),
                  SDSoundEngine::kSDPlayRefused);
        return soundId;
    }

    audiotest::TempDir files_;
    std::string tone_;
    std::string hum_;
    std::unique_ptr<audiotest::FifoCapture> first_;
    std::unique_ptr<audiotest::FifoCapture> second_;
};

// A player whose sound server goes away and comes back hears the game again without
// restarting it: the audio manager is told on the frames' thread while the engine still has
// its device, the engine opens a device again on its own once one can be opened, with the
// buffers, the gain and the groups it had, and the output still comes to rest in silence.
TEST_F(DeviceReturn, ALostOutputComesBackAndIsHeardAgain)
{
    audiotest::FifoCapture first(outputPath("first"), SIZE_MAX,
                                 [] { pointOutputAt("absent/output.wav"); });
    pointOutputAt("first");
    SDAudioManager* manager = SDAudioManager::sharedManager();
    SDSoundEngine* engine = manager->soundEngine();
    ASSERT_TRUE(engine->functioning());
    Interruptions told(engine);
    testsupport::LogCapture capture;
    SDBufferManager* buffers = manager->bufferManager();
    const int hum = buffers->bufferForFile(hum_, true);
    const int tone = buffers->bufferForFile(tone_, true);
    ASSERT_GE(hum, 0);
    ASSERT_GE(tone, 0);
    engine->setMasterGain(0.5f);
    ASSERT_TRUE(engine->defineSourceGroups(std::vector<int>{2, 30}));
    // It hums on until the reader goes.
    ASSERT_LT(engine->playSound(hum, 1, 1.0f, 0.0f, 1.0f, true), SDSoundEngine::kSDPlayRefused);
    first.goAway();  // once the test is ready for the loss
    first.finish();

    ASSERT_TRUE(until([&] { return manager->interrupted(); }, [&] { frame(); }))
        << "the loss was found while the hum played";
    EXPECT_EQ(told.types, std::vector<int>{engine::audio::kInterruptionBegan});
    EXPECT_EQ(told.deviceWhenTold, std::vector<bool>{true});
    EXPECT_TRUE(engine->outputLost());
    EXPECT_FALSE(engine->functioning());
    EXPECT_EQ(engine->openALContext(), nullptr);
    EXPECT_EQ(engine->playSound(tone, 0, 1.0f, 0.0f, 1.0f, false), SDSoundEngine::kSDPlayRefused);
    // The director's scheduler tries again every few seconds of frames; nothing opens yet.
    for (int i = 0; i < 3; ++i) {
        frame(static_cast<float>(SDSoundEngine::kReopenSeconds));
    }
    EXPECT_TRUE(engine->outputLost());

    audiotest::FifoCapture second(outputPath("second"));
    pointOutputAt("second");
    frame(static_cast<float>(SDSoundEngine::kReopenSeconds));
    ASSERT_FALSE(engine->outputLost()) << "the device opened at the next attempt";
    frame();  // the end of the interruption is told after the call that opened the device
    EXPECT_EQ(told.types, (std::vector<int>{engine::audio::kInterruptionBegan,
                                            engine::audio::kInterruptionEnded}));
    EXPECT_FALSE(manager->interrupted());
    EXPECT_TRUE(engine->functioning());
    EXPECT_EQ(engine->openALContext(), alcGetCurrentContext());
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.5f);
    EXPECT_EQ(engine->sourceGroupTotal(), 2u);
    EXPECT_EQ(capture.count("could not be loaded again"), 0);
    EXPECT_EQ(capture.count("no audio device"), 0) << "the attempts say nothing";

    // The tone's buffer came back with the device; it plays without being loaded again.
    ASSERT_LT(engine->playSound(tone, 0, 1.0f, 0.0f, 1.0f, false), SDSoundEngine::kSDPlayRefused);
    EXPECT_TRUE(audiotest::waitForOutputRest(*engine));
    SDAudioManager::end();

    const std::vector<audiotest::Stretch> stretches = audiotest::heard(second.finish());
    ASSERT_EQ(stretches.size(), 1u) << "the tone, and nothing of the hum cut off";
    EXPECT_NEAR(static_cast<double>(stretches[0].length), audiotest::tone(0.25).size(), 64);
}

// The music that played when the device went plays again when it comes back, on the new
// device; the background music only where the manager plays background music.
TEST_F(DeviceReturn, TheMusicThatPlayedPlaysAgain)
{
    struct Case {
        int mode;
        int channel;
        bool playsAgain;
    } cases[] = {
        {SDAudioManager::kModeAmbient, 1, true},
        {SDAudioManager::kModeSoloAmbient, SDAudioManager::kBackgroundMusicChannel, true},
        {SDAudioManager::kModeAmbient, SDAudioManager::kBackgroundMusicChannel, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " channel " << c.channel);
        audiotest::FifoCapture first(outputPath("first"), SIZE_MAX,
                                     [] { pointOutputAt("absent/output.wav"); });
        pointOutputAt("first");
        SDAudioManager::configure(c.mode);
        SDAudioManager* manager = SDAudioManager::sharedManager();
        engine::audio::SDLongAudioSource* music = manager->audioSourceLoad(hum_, c.channel);
        music->setNumberOfLoops(-1);
        ASSERT_TRUE(music->play());
        // The device goes once the music is heard on it.
        ASSERT_TRUE(until([&] { return first.loudFramesSoFar() > 0; }, [&] { frame(); }));
        first.goAway();
        first.finish();
        ASSERT_TRUE(until([&] { return manager->interrupted(); }, [&] { frame(); }));

        // The new device's output, music or silence, is read until it closes.
        audiotest::FifoCapture second(outputPath("second"));
        pointOutputAt("second");
        frame(static_cast<float>(SDSoundEngine::kReopenSeconds));
        frame(static_cast<float>(SDSoundEngine::kReopenSeconds));
        ASSERT_FALSE(manager->interrupted());
        EXPECT_EQ(music->isPlaying(), c.playsAgain);
        if (c.playsAgain) {
            EXPECT_TRUE(until([&] { return second.loudFramesSoFar() > 0; }, [&] { frame(); }));
        }
        SDAudioManager::end();
        second.finish();
        EXPECT_EQ(second.loudFramesSoFar() > 0, c.playsAgain);
    }
}

// A listener told of the loss may end the audio, engine and all, from inside the notice.
TEST_F(DeviceReturn, AListenerOfTheLossMayEndTheAudio)
{
    audiotest::FifoCapture first(outputPath("first"), SIZE_MAX,
                                 [] { pointOutputAt("absent/output.wav"); });
    pointOutputAt("first");
    SDSoundEngine* engine = SDAudioManager::sharedManager()->soundEngine();
    int told = 0;
    AudioNotificationCenter::addObserver(engine::audio::kSDNAudioSessionInterruption, &told,
                                         [&told] {
                                             ++told;
                                             SDAudioManager::end();
                                         });
    const std::vector<int16_t> hum = audiotest::tone(1.0);
    ASSERT_TRUE(engine->loadBufferFromData(0, hum.data(), engine::audio::kFormatMono16,
                                           static_cast<int>(hum.size() * 2),
                                           audiotest::kCaptureRate));
    ASSERT_LT(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true), SDSoundEngine::kSDPlayRefused);
    first.goAway();  // once the test is ready for the loss
    first.finish();
    EXPECT_TRUE(until([&] { return told > 0; }, [&] { frame(); }));
    for (int i = 0; i < 3; ++i) {
        frame(static_cast<float>(SDSoundEngine::kReopenSeconds));
    }
    AudioNotificationCenter::removeObserver(&told);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(SDAudioManager::sharedManagerState(), SDAudioManager::kStateNotInitialised);
}

// Music playing alone when the sound server goes (the music's own player finds the loss too, should
// the engine's watcher not be looking): once a device is back the channel plays on from about
// where it was, not from its start, to its end, which is reported once.
TEST_F(DeviceReturn, MusicPlayingWhenTheOutputGoesPlaysOnWhenItIsBack)
{
    // The device goes a second into two seconds of music.
    audiotest::FifoCapture first(outputPath("first"), SIZE_MAX,
                                 [] { pointOutputAt("absent/output.wav"); });
    pointOutputAt("first");
    SDAudioManager::configure(SDAudioManager::kModeSoloAmbient);
    SDAudioManager* manager = SDAudioManager::sharedManager();
    SDSoundEngine* engine = manager->soundEngine();
    ASSERT_TRUE(engine->functioning());
    static int ends = 0;
    ends = 0;
    manager->setBackgroundMusicCompletionListener(nullptr, [](void*) { ++ends; });
    manager->playBackgroundMusic(files_.write("music.wav", toneWave(2.0)), false);
    ASSERT_TRUE(manager->isBackgroundMusicPlaying());
    ASSERT_TRUE(until([&] { return first.loudFramesSoFar() >= audiotest::tone(1.0).size(); },
                      [&] { frame(); }));
    first.goAway();
    first.finish();

    ASSERT_TRUE(until([&] { return manager->interrupted(); }, [&] { frame(); }))
        << "the loss was found while the music played";
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());

    audiotest::FifoCapture second(outputPath("second"));
    pointOutputAt("second");
    ASSERT_TRUE(until([&] { return !engine->outputLost(); },
                      [&] { frame(static_cast<float>(SDSoundEngine::kReopenSeconds)); }));
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    ASSERT_TRUE(until([&] { return ends > 0; }, [&] { frame(); }));
    EXPECT_TRUE(audiotest::waitForOutputRest(*engine)) << "the output rests after the music";
    SDAudioManager::end();
    EXPECT_EQ(ends, 1);

    const std::vector<audiotest::Stretch> stretches = audiotest::heard(second.finish());
    ASSERT_EQ(stretches.size(), 1u);
    const double music = static_cast<double>(audiotest::tone(2.0).size());
    EXPECT_GT(static_cast<double>(stretches[0].length), 0.1 * music) << "the rest of it";
    EXPECT_LT(static_cast<double>(stretches[0].length), 0.9 * music) << "not from its start";
}

// Music a caller plays on a long source of its own, or on a player it made itself, gives back
// what it held on the device when the device goes and is made again when it comes back: it
// plays on there, stops and plays again, and nothing it does or its end lands on the engine's
// own sources and buffers.
TEST_F(DeviceReturn, ACallersOwnMusicComesBackWithTheDevice)
{
    // The music's calls, and its owner: dropped before the audio ends, as the engine outlives
    // whatever plays on its device.
    struct Music {
        std::function<bool()> play;
        std::function<bool()> stop;
        std::function<bool()> isPlaying;
        std::shared_ptr<void> owner;
    };
    const struct Case {
        const char* madeBy;
        std::function<Music(SDSoundEngine*, const std::string&)> make;
    } cases[] = {
        {"a long source",
         [](SDSoundEngine* engine, const std::string& path) {
             auto owner = std::make_shared<SDLongAudioSource>(engine);
             SDLongAudioSource* source = owner.get();
             source->load(path);
             source->setNumberOfLoops(-1);
             return Music{[source] { return source->play(); },
                          [source] { return source->stop(); },
                          [source] { return source->isPlaying(); }, owner};
         }},
        {"a player",
         [](SDSoundEngine* engine, const std::string& path) {
             std::shared_ptr<LongAudioPlayer> owner = LongAudioPlayer::open(engine, path, nullptr);
             LongAudioPlayer* player = owner.get();
             player->setNumberOfLoops(-1);
             return Music{[player] { return player->play(); },
                          [player] { return player->stop(); },
                          [player] { return player->isPlaying(); }, owner};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.madeBy);
        openFirstOutput();
        SDAudioManager* manager = SDAudioManager::sharedManager();
        SDSoundEngine* engine = manager->soundEngine();
        const int tone = manager->bufferManager()->bufferForFile(tone_, true);
        ASSERT_GE(tone, 0);
        Music music = c.make(engine, hum_);
        ASSERT_TRUE(music.play());
        ASSERT_TRUE(loseOutput(engine));
        EXPECT_FALSE(music.isPlaying());

        audiotest::FifoCapture& second = bringOutputBack(engine);
        EXPECT_TRUE(music.isPlaying()) << "it played when the device went";
        EXPECT_TRUE(music.stop());
        EXPECT_TRUE(music.play()) << "it plays again on the new device";
        EXPECT_TRUE(music.isPlaying());
        EXPECT_TRUE(heardOnSecond());
        EXPECT_TRUE(music.stop());
        music.owner.reset();

        // Every source of the engine plays the tone: none was taken away by the music.
        for (int i = 0; i < engine->sourceTotal(); ++i) {
            EXPECT_LT(engine->playSound(tone, 0, 1.0f, 0.0f, 1.0f, false),
                      SDSoundEngine::kSDPlayRefused)
                << "play " << i;
        }
        SDAudioManager::end();
        second.finish();
    }
}

// A reserved source comes back from the loss as the caller left it: its buffer attached, its
// pitch, gain, looping and place kept, and it is heard when played.
TEST_F(DeviceReturn, AReservedSourceComesBackAsItWas)
{
    std::shared_ptr<engine::audio::SDSoundSource> reserved = reserveTheTone();
    ASSERT_NE(reserved, nullptr);
    SDAudioManager* manager = SDAudioManager::sharedManager();
    SDSoundEngine* engine = manager->soundEngine();
    humAsEffect(manager, hum_);
    reserved->setPitch(0.75f);
    reserved->setGain(0.5f);
    reserved->setLooping(true);
    reserved->setPan(0.25f);
    ASSERT_TRUE(loseOutput(engine));

    audiotest::FifoCapture& second = bringOutputBack(engine);
    const struct {
        const char* property;
        float value;
        float expected;
    } kept[] = {
        {"pitch", reserved->pitch(), 0.75f},
        {"gain", reserved->gain(), 0.5f},
        {"looping", reserved->looping() ? 1.0f : 0.0f, 1.0f},
        {"pan", reserved->pan(), 0.25f},
    };
    for (const auto& k : kept) {
        EXPECT_FLOAT_EQ(k.value, k.expected) << k.property;
    }
    EXPECT_TRUE(reserved->play());
    EXPECT_TRUE(reserved->isPlaying()) << "a looping tone plays on";
    EXPECT_TRUE(heardOnSecond());
    reserved.reset();
    SDAudioManager::end();
    second.finish();
}

// A reserved source played while the device is away fails, and leaves the interruption as it
// is: when the device really comes back, the music that played plays again.
TEST_F(DeviceReturn, APlayWhileTheDeviceIsAwayDoesNotEndTheInterruption)
{
    std::shared_ptr<engine::audio::SDSoundSource> reserved = reserveTheTone();
    ASSERT_NE(reserved, nullptr);
    SDAudioManager* manager = SDAudioManager::sharedManager();
    SDSoundEngine* engine = manager->soundEngine();
    SDLongAudioSource* music = manager->audioSourceLoad(hum_, 1);
    music->setNumberOfLoops(-1);
    ASSERT_TRUE(music->play());
    ASSERT_TRUE(loseOutput(engine));
    ASSERT_TRUE(manager->interrupted());

    EXPECT_FALSE(reserved->play());
    for (int i = 0; i < 3; ++i) {
        frame();
    }
    EXPECT_TRUE(manager->interrupted()) << "the device is still away";

    bringOutputBack(engine);
    EXPECT_FALSE(manager->interrupted());
    EXPECT_TRUE(music->isPlaying());
    reserved.reset();
    SDAudioManager::end();
}

// With no output device when the audio starts, the background music brings the engine up once
// a device is there, as an effect's load does; until then a play says why it stays silent.
TEST_F(DeviceReturn, MusicBringsTheEngineUpOnceADeviceIsThere)
{
    pointOutputAt("absent/output.wav");
    SDAudioManager::configure(SDAudioManager::kModeSoloAmbient);
    SDAudioManager* manager = SDAudioManager::sharedManager();
    SDSoundEngine* engine = manager->soundEngine();
    ASSERT_FALSE(engine->functioning());
    {
        testsupport::LogCapture capture;
        manager->playBackgroundMusic(hum_, true);
        EXPECT_FALSE(manager->isBackgroundMusicPlaying());
        EXPECT_GE(capture.count("no audio device"), 1) << "not silent without a word";
    }

    second_ = std::make_unique<audiotest::FifoCapture>(outputPath("second"));
    pointOutputAt("second");
    manager->playBackgroundMusic(hum_, true);
    EXPECT_TRUE(engine->functioning());
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    EXPECT_TRUE(heardOnSecond());
    SDAudioManager::end();
}

// What the caller asks of the music while the device is away is what holds when it comes back:
// another track plays, a paused or stopped one stays silent.
TEST_F(DeviceReturn, WhatTheCallerAskedForLastHoldsWhenTheDeviceIsBack)
{
    const std::string shortTrack = files_.write("short.wav", toneWave(0.5));
    const struct Case {
        const char* whileAway;
        std::function<void(SDAudioManager*)> ask;
        bool plays;
        size_t heardFrames;  // 0: the hum on and on
    } cases[] = {
        {"nothing", [](SDAudioManager*) {}, true, 0},
        {"another track", [&](SDAudioManager* m) { m->playBackgroundMusic(shortTrack, false); },
         true, audiotest::tone(0.5).size()},
        {"pause", [](SDAudioManager* m) { m->pauseBackgroundMusic(); }, false, 0},
        {"stop", [](SDAudioManager* m) { m->stopBackgroundMusic(); }, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.whileAway);
        openFirstOutput();
        SDAudioManager::configure(SDAudioManager::kModeSoloAmbient);
        SDAudioManager* manager = SDAudioManager::sharedManager();
        SDSoundEngine* engine = manager->soundEngine();
        manager->playBackgroundMusic(hum_, true);
        ASSERT_TRUE(manager->isBackgroundMusicPlaying());
        ASSERT_TRUE(loseOutput(engine));
        c.ask(manager);

        audiotest::FifoCapture& second = bringOutputBack(engine);
        if (c.heardFrames == 0) {
            EXPECT_EQ(manager->isBackgroundMusicPlaying(), c.plays);
            if (c.plays) {
                EXPECT_TRUE(heardOnSecond());
            }
        } else {
            EXPECT_TRUE(until([&] { return !manager->isBackgroundMusicPlaying(); },
                              [&] { frame(); }))
                << "the short track ends";
        }
        SDAudioManager::end();
        second.finish();
        EXPECT_EQ(second.loudFramesSoFar() > 0, c.plays);
        if (c.heardFrames > 0) {
            const std::vector<audiotest::Stretch> stretches = audiotest::heard(second.finish());
            ASSERT_EQ(stretches.size(), 1u);
            EXPECT_NEAR(static_cast<double>(stretches[0].length), c.heardFrames, 1024)
                << "the short track, whole";
        }
    }
}

// Buffers loaded on the loader's thread while the device is away are loaded when it is back,
// and say so meanwhile; none is lost without a word.
TEST_F(DeviceReturn, BuffersLoadedWhileTheDeviceIsAwayAreThereWhenItIsBack)
{
    openFirstOutput();
    SDAudioManager* manager = SDAudioManager::sharedManager();
    SDSoundEngine* engine = manager->soundEngine();
    humAsEffect(manager, hum_);
    ASSERT_TRUE(loseOutput(engine));

    testsupport::LogCapture capture;
    const std::vector<engine::audio::SDBufferLoadRequest> requests = {{tone_, 40}, {hum_, 70}};
    engine->loadBuffersAsynchronously(requests);
    ASSERT_TRUE(until([&] { return engine->asynchLoadProgress() >= 1.0f; }, [&] { frame(); }));
    EXPECT_EQ(capture.count("tone.wav"), 1);
    EXPECT_EQ(capture.count("hum.wav"), 1);

    audiotest::FifoCapture& second = bringOutputBack(engine);
    for (const auto& request : requests) {
        SCOPED_TRACE(request.filePath);
        EXPECT_TRUE(engine->validateBufferId(request.soundId));
    }
    EXPECT_LT(engine->playSound(40, 0, 1.0f, 0.0f, 1.0f, false), SDSoundEngine::kSDPlayRefused);
    EXPECT_TRUE(audiotest::waitForOutputRest(*engine));
    SDAudioManager::end();
    const std::vector<audiotest::Stretch> stretches = audiotest::heard(second.finish());
    ASSERT_EQ(stretches.size(), 1u);
    EXPECT_NEAR(static_cast<double>(stretches[0].length), audiotest::tone(0.25).size(), 64);
}

// Loads a hum (buffer 0) and the given tone (buffer 1), and starts the hum looping, so that the
// engine writes to its output until the output's reader goes.
void humOn(SDSoundEngine& engine, const std::vector<int16_t>& tone)
{
    const std::vector<int16_t> hum = audiotest::tone(1.0);
    for (const auto& [soundId, frames] : {std::make_pair(0, &hum), std::make_pair(1, &tone)}) {
        ASSERT_TRUE(engine.loadBufferFromData(soundId, frames->data(),
                                              engine::audio::kFormatMono16,
                                              static_cast<int>(frames->size() * 2),
                                              audiotest::kCaptureRate));
    }
    ASSERT_LT(engine.playSound(0, 0, 1.0f, 0.0f, 1.0f, true), SDSoundEngine::kSDPlayRefused);
}

// Without a director nothing runs on the frames' thread by itself: the caller's next play finds
// the device gone, and a later play opens it again and is heard.
TEST(DeviceReturnUndirected, ThePlaysThemselvesFindTheLossAndTheReturn)
{
    ASSERT_TRUE(kLosableOutput);
    audiotest::FifoCapture first(outputPath("first"), SIZE_MAX,
                                 [] { pointOutputAt("absent/output.wav"); });
    pointOutputAt("first");
    auto engine = std::make_unique<SDSoundEngine>();
    ASSERT_TRUE(engine->functioning());
    const std::vector<int16_t> tone = audiotest::tone(0.25);
    humOn(*engine, tone);
    if (HasFatalFailure()) {
        return;
    }
    first.goAway();  // once the test is ready for the loss
    first.finish();

    const auto play = [&] { return engine->playSound(1, 0, 1.0f, 0.0f, 1.0f, false); };
    ASSERT_TRUE(until([&] { return engine->outputLost(); }, [&] { play(); }));
    EXPECT_EQ(play(), SDSoundEngine::kSDPlayRefused);

    audiotest::FifoCapture second(outputPath("second"));
    pointOutputAt("second");
    uint32_t played = SDSoundEngine::kSDPlayRefused;
    ASSERT_TRUE(until([&] { return played < SDSoundEngine::kSDPlayRefused; },
                      [&] { played = play(); }));
    EXPECT_FALSE(engine->outputLost());
    EXPECT_TRUE(audiotest::waitForOutputRest(*engine));
    engine.reset();

    const std::vector<audiotest::Stretch> stretches = audiotest::heard(second.finish());
    ASSERT_EQ(stretches.size(), 1u);
    EXPECT_NEAR(static_cast<double>(stretches[0].length), tone.size(), 64);
}

// Without a director, the loss a call finds and the return a call brings about are told after
// that call, never inside it: a listener that ends the audio there leaves nothing of the call
// reading what it freed. Each row: the call that finds it, and which end of the interruption
// the listener ends the audio at.
TEST(DeviceReturnUndirected, AListenerTheCallsReachMayEndTheAudio)
{
    ASSERT_TRUE(kLosableOutput);
    audiotest::TempDir files;
    const std::string toneFile = files.write("tone.wav", [] {
        const std::vector<int16_t> frames = audiotest::tone(0.1);
        audiotest::WaveShape shape;
        shape.frequency = audiotest::kCaptureRate;
        shape.frames = static_cast<uint32_t>(frames.size());
        return audiotest::buildWave(shape);
    }());
    const std::vector<int16_t> tone = audiotest::tone(0.1);
    using Call = std::function<void(SDAudioManager&)>;
    const Call play = [](SDAudioManager& m) { m.soundEngine()->playSound(1, 0, 1, 0, 1, false); };
    const Call loadData = [&tone](SDAudioManager& m) {
        m.soundEngine()->loadBufferFromData(2, tone.data(), engine::audio::kFormatMono16,
                                            static_cast<int>(tone.size() * 2),
                                            audiotest::kCaptureRate);
    };
    const Call loadFile = [&toneFile](SDAudioManager& m) {
        m.bufferManager()->releaseBufferForFile(toneFile);
        m.bufferManager()->bufferForFile(toneFile, true);
    };
    struct Case {
        const char* name;
        Call call;
        int endAt;  // the interruption's beginning or end
    } cases[] = {
        {"play, at the loss", play, engine::audio::kInterruptionBegan},
        {"load from data, at the loss", loadData, engine::audio::kInterruptionBegan},
        {"load a file, at the loss", loadFile, engine::audio::kInterruptionBegan},
        {"play, at the return", play, engine::audio::kInterruptionEnded},
        {"load from data, at the return", loadData, engine::audio::kInterruptionEnded},
        {"load a file, at the return", loadFile, engine::audio::kInterruptionEnded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        audiotest::FifoCapture first(outputPath("first"), SIZE_MAX,
                                     [] { pointOutputAt("absent/output.wav"); });
        pointOutputAt("first");
        SDAudioManager* manager = SDAudioManager::sharedManager();
        SDSoundEngine* engine = manager->soundEngine();
        ASSERT_TRUE(engine->functioning());
        humOn(*engine, tone);
        if (HasFatalFailure()) {
            return;
        }
        first.goAway();  // once the test is ready for the loss
        first.finish();
        std::unique_ptr<audiotest::FifoCapture> second;
        if (c.endAt == engine::audio::kInterruptionEnded) {
            ASSERT_TRUE(until([&] { return engine->outputLost(); }, [&] { c.call(*manager); }));
            second = std::make_unique<audiotest::FifoCapture>(outputPath("second"));
            pointOutputAt("second");
        }
        int told = 0;
        AudioNotificationCenter::addObserver(
            engine::audio::kSDNAudioSessionInterruption, &told,
            AudioNotificationCenter::InfoHandler([&told, &c](int type) {
                if (type == c.endAt) {
                    ++told;
                    SDAudioManager::end();
                }
            }));
        EXPECT_TRUE(until([&] { return told > 0; }, [&] { c.call(*manager); }));
        AudioNotificationCenter::removeObserver(&told);
        EXPECT_EQ(told, 1);
        EXPECT_EQ(SDAudioManager::sharedManagerState(), SDAudioManager::kStateNotInitialised);
        SDAudioManager::end();
    }
}

}  // namespace
