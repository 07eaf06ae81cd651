#include <gtest/gtest.h>

#include <AL/alc.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/audio/AudioNotifications.h"
#include "engine/audio/AudioOutputPause.h"
#include "engine/audio/AudioSession.h"
#include "engine/audio/SDAudioManager.h"
#include "engine/audio/SDLongAudioSource.h"
#include "engine/audio/SDPropertyModifier.h"
#include "engine/audio/SDSoundEngine.h"
#include "engine/audio/SimpleAudioEngineImpl.h"
#include "tests/audio/OutputWait.h"
#include "tests/audio/ToolMadeAudio.h"
#include "tests/audio/WaveBuilder.h"
#include "tests/support/DirectorFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Waiting.h"

using namespace engine::audio;

namespace {

// A session whose activation can be refused, as when another program holds the device.
class RefusingSession : public AudioSession {
public:
    bool setActive(bool active) override
    {
        if (active && refuse) {
            return false;
        }
        return AudioSession::setActive(active);
    }
    bool refuse = false;
};

// With a director, whose scheduler brings the music's end reports to this (the main) thread.
class AudioManager : public testsupport::DirectorFixture {
protected:
    void SetUp() override
    {
        DirectorFixture::SetUp();
        audiotest::WaveShape shape;
        shape.frames = 8000;
        music_ = dir_.write("music.wav", audiotest::buildWave(shape));
        other_ = dir_.write("other.wav", audiotest::buildWave(shape));
    }
    void TearDown() override
    {
        SDAudioManager::end();
        AudioSession::setShared(nullptr);
        DirectorFixture::TearDown();
    }

    // Ticks the scheduler until done holds (bounded); whether it does.
    template <class Predicate>
    bool tickUntil(Predicate done)
    {
        return testsupport::tickUntil(*director->getScheduler(), done,
                                      std::chrono::milliseconds(1));
    }

    SDAudioManager* managerWithMode(int mode)
    {
        SDAudioManager::configure(mode);
        return SDAudioManager::sharedManager();
    }

    audiotest::TempDir dir_;
    std::string music_;
    std::string other_;
};

TEST_F(AudioManager, DefaultModeLoadsMusicWithoutPlayingIt)
{
    SDAudioManager* manager = managerWithMode(SDAudioManager::kModeAmbient);
    EXPECT_EQ(SDAudioManager::sharedManagerState(), SDAudioManager::kStateInitialised);
    EXPECT_EQ(AudioSession::shared()->category(), AudioSession::Category::Ambient);
    manager->playBackgroundMusic(music_, true);
    EXPECT_TRUE(manager->backgroundMusic()->hasPlayer());
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
}

TEST_F(AudioManager, ResumeAfterPauseDependsOnModeAndMute)
{
    struct Case {
        int mode;
        bool muted;
        bool playsAgain;
    } cases[] = {
        {1, false, true}, {2, false, false}, {3, false, true}, {4, false, true}, {3, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " muted " << c.muted);
        SDAudioManager* manager = managerWithMode(c.mode);
        manager->backgroundMusic()->load(music_);
        manager->backgroundMusic()->setNumberOfLoops(-1);
        manager->backgroundMusic()->play();
        manager->pauseBackgroundMusic();
        EXPECT_FALSE(manager->isBackgroundMusicPlaying());
        manager->setMute(c.muted);
        manager->resumeBackgroundMusic();
        EXPECT_EQ(manager->isBackgroundMusicPlaying(), c.playsAgain);
        SDAudioManager::end();
    }
}

TEST_F(AudioManager, LongSourceReloadAndEnableLeaveItSilentAtItsStart)
{
    SDAudioManager* manager = managerWithMode(SDAudioManager::kModePlayback);
    SDLongAudioSource* channel = manager->audioSourceLoad(other_, 1);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(manager->audioSourceForChannel(2), nullptr);
    channel->setNumberOfLoops(-1);
    EXPECT_TRUE(channel->play());
    EXPECT_TRUE(channel->isPlaying());
    channel->load(other_);
    EXPECT_FALSE(channel->isPlaying());
    EXPECT_TRUE(channel->paused());
    EXPECT_FALSE(channel->stopped());

    channel->play();
    channel->setEnabled(false);
    EXPECT_FALSE(channel->isPlaying());
    EXPECT_FALSE(channel->play());
    channel->setEnabled(true);
    EXPECT_FALSE(channel->isPlaying());

    SDLongAudioSource* broken = manager->audioSourceLoad(dir_.path + "/missing.wav", 0);
    EXPECT_FALSE(broken->hasPlayer());
    EXPECT_FALSE(broken->play());
    EXPECT_FALSE(broken->isPlaying());
}

// Music asked for before its file is there is refused, with a line; once the file is there the
// same call plays it.
TEST_F(AudioManager, MusicWhoseFileWasMissingPlaysOnceTheFileIsThere)
{
    SDAudioManager* manager = managerWithMode(SDAudioManager::kModeSoloAmbient);
    const std::string later = dir_.path + "/later.wav";
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        testsupport::LogCapture capture;
        manager->playBackgroundMusic(later, true);
        EXPECT_FALSE(manager->isBackgroundMusicPlaying());
        EXPECT_EQ(capture.count(later), 1);
    }
    audiotest::WaveShape shape;
    shape.frames = 8000;
    ASSERT_EQ(dir_.write("later.wav", audiotest::buildWave(shape)), later);
    testsupport::LogCapture capture;
    manager->playBackgroundMusic(later, true);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    EXPECT_TRUE(capture.lines().empty());
}

// The loaded file named again: kept, paused at its start, while it is as it was opened; opened
// afresh (as another file is) once it changed on disk, however it changed.
TEST_F(AudioManager, AFileChangedOnDiskIsOpenedAfreshWhenItsNameIsLoadedAgain)
{
    struct Delegate : SDLongAudioSourceDelegate {
        void sdAudioSourceFileDidChange(SDLongAudioSource*) override { ++opened; }
        int opened = 0;
    };
    audiotest::WaveShape track;
    track.frames = 8000;
    audiotest::WaveShape shorter;
    shorter.frames = 4000;
    audiotest::WaveShape sameSize = track;
    sameSize.frequency = 11025;
    const std::string flac = dir_.path + "/other.flac";
    ASSERT_TRUE(audiotest::runTool("sox '" + music_ + "' '" + flac + "'"));
    const auto rewrite = [](const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    };
    struct Case {
        const char* name;
        std::function<void(const std::string&)> change;
        bool openedAfresh;
    } cases[] = {
        {"unchanged", [](const std::string&) {}, false},
        {"rewritten in place, shorter",
         [&](const std::string& path) { rewrite(path, audiotest::buildWave(shorter)); }, true},
        {"rewritten in place, another format",
         [&](const std::string& path) { rewrite(path, audiotest::fileBytes(flac)); }, true},
        {"replaced by another file",
         [&](const std::string& path) {
             const std::string fresh = dir_.write("fresh.wav", audiotest::buildWave(shorter));
             ASSERT_EQ(std::rename(fresh.c_str(), path.c_str()), 0);
         },
         true},
        // The same length, written within the same tick of the file system's clock: the
        // modification time is set as a copying tool would set it.
        {"rewritten in place, the same size",
         [&](const std::string& path) {
             rewrite(path, audiotest::buildWave(sameSize));
             struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
             ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
         },
         true},
    };
    SDAudioManager* manager = managerWithMode(SDAudioManager::kModePlayback);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir_.write("track.wav", audiotest::buildWave(track));
        SDLongAudioSource* channel = manager->audioSourceLoad(path, 1);
        Delegate delegate;
        channel->setDelegate(&delegate);
        channel->load(other_);  // another file between the cases
        channel->load(path);
        ASSERT_EQ(delegate.opened, 2);
        channel->setNumberOfLoops(-1);
        ASSERT_TRUE(channel->play());
        c.change(path);
        channel->load(path);
        EXPECT_EQ(delegate.opened, c.openedAfresh ? 3 : 2);
        EXPECT_FALSE(channel->isPlaying());
        EXPECT_TRUE(channel->play());
        EXPECT_TRUE(channel->isPlaying());
        channel->setDelegate(nullptr);
    }
}

TEST_F(AudioManager, ResigningPausesAndBecomingActiveResumes)
{
    SDAudioManager* manager = managerWithMode(SDAudioManager::kModeSoloAmbient);
    manager->setResignBehavior(SDAudioManager::kResignPause, false);
    manager->playBackgroundMusic(music_, true);
    ASSERT_TRUE(manager->isBackgroundMusicPlaying());
    manager->applicationWillResignActive();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    EXPECT_TRUE(manager->backgroundMusic()->systemPaused());
    EXPECT_EQ(AudioSession::shared()->category(), AudioSession::Category::Ambient);
    manager->applicationDidBecomeActive();
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    EXPECT_FALSE(manager->backgroundMusic()->systemPaused());
    EXPECT_EQ(AudioSession::shared()->category(), AudioSession::Category::SoloAmbient);
}

TEST_F(AudioManager, InterruptionDropsTheContextAndAResumeRestoresIt)
{
    auto session = std::make_shared<RefusingSession>();
    AudioSession::setShared(session);
    SDAudioManager* manager = managerWithMode(SDAudioManager::kModeAmbient);
    ASSERT_TRUE(manager->soundEngine()->functioning());

    testsupport::LogCapture capture;
    manager->handleInterruption(true, 7);
    EXPECT_EQ(capture.count("Audio Session Interruption Notification case default."), 1);
    EXPECT_FALSE(manager->interrupted());
    manager->handleInterruption(false, 1);
    EXPECT_FALSE(manager->interrupted());

    manager->handleInterruption(true, 1);
    EXPECT_TRUE(manager->interrupted());
    EXPECT_FALSE(SDSoundEngine::isAnyContextCurrent());

    // A refused activation is a failure, not a wait: the manager stays interrupted.
    session->refuse = true;
    EXPECT_FALSE(manager->audioSessionResumed());
    EXPECT_TRUE(manager->interrupted());
    EXPECT_FALSE(SDSoundEngine::isAnyContextCurrent());
    EXPECT_EQ(capture.count("could not be activated"), 1);

    // The next attempt, here from a sound that found no context, succeeds.
    session->refuse = false;
    manager->badAlContextHandler();
    EXPECT_FALSE(manager->interrupted());
    EXPECT_TRUE(manager->audioSessionActive());
    EXPECT_TRUE(SDSoundEngine::isAnyContextCurrent());
}

// At the end of an interruption a channel that it paused plays again; the background music only
// in a mode that plays background music. A channel that was not playing stays silent.
TEST_F(AudioManager, TheEndOfAnInterruptionPlaysTheInterruptedChannelsAgain)
{
    struct Case {
        int mode;
        int channel;
        bool startsPlaying;
        bool playsAgain;
    } cases[] = {
        {SDAudioManager::kModeSoloAmbient, 0, true, true},
        {SDAudioManager::kModeAmbient, 0, true, false},
        {SDAudioManager::kModeAmbient, 1, true, true},
        {SDAudioManager::kModePlayback, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " channel " << c.channel);
        SDAudioManager* manager = managerWithMode(c.mode);
        SDLongAudioSource* channel = manager->audioSourceLoad(music_, c.channel);
        channel->setNumberOfLoops(-1);
        if (c.startsPlaying) {
            ASSERT_TRUE(channel->play());
        }
        manager->handleInterruption(true, 1);
        EXPECT_FALSE(channel->isPlaying());
        manager->handleInterruption(true, 0);
        EXPECT_EQ(channel->isPlaying(), c.playsAgain);
        SDAudioManager::end();
    }
}

// The background music's end reaches the completion listener once per play to the end, on the
// main thread, from a tick of the scheduler: not before one. A stop reports nothing, nor a start
// that fails.
TEST_F(AudioManager, TheMusicsEndReachesTheCompletionListenerOnceOnTheMainThread)
{
    struct Listener {
        int reports = 0;
        bool onMainThread = true;
        std::thread::id mainThread = std::this_thread::get_id();
    } listener;
    SDAudioManager* manager = managerWithMode(SDAudioManager::kModeSoloAmbient);
    manager->setBackgroundMusicCompletionListener(&listener, [](void* target) {
        auto* l = static_cast<Listener*>(target);
        ++l->reports;
        l->onMainThread = l->onMainThread && std::this_thread::get_id() == l->mainThread;
    });

    manager->playBackgroundMusic(music_, false);
    ASSERT_TRUE(manager->isBackgroundMusicPlaying());
    for (int i = 0; i < 1000 && manager->isBackgroundMusicPlaying(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(manager->isBackgroundMusicPlaying());
    EXPECT_EQ(listener.reports, 0) << "reported before the scheduler ran";
    ASSERT_TRUE(tickUntil([&] { return listener.reports > 0; }));
    EXPECT_TRUE(listener.onMainThread);

    manager->playBackgroundMusic(music_, false);
    manager->stopBackgroundMusic();
    manager->backgroundMusic()->setEnabled(false);
    EXPECT_FALSE(manager->backgroundMusic()->play());
    // Once the output rests, nothing plays or is left to report.
    ASSERT_TRUE(audiotest::waitForOutputRest(*manager->soundEngine()));
    for (int i = 0; i < 10; ++i) {
        director->getScheduler()->update(0.0f);
    }
    EXPECT_EQ(listener.reports, 1);
}

// An end report belongs to the play that ended. A caller who, in the tick in which the music
// ended, stops it or starts a track afresh hears nothing of the play it left (a playlist would
// skip the track that just began), and the new track's end in its turn; a caller who does
// nothing, or only pauses the ended music, hears the end once.
TEST_F(AudioManager, AnEndReportBelongsToThePlayThatEnded)
{
    audiotest::WaveShape shape;
    shape.frames = shape.frequency / 10;
    const std::string first = dir_.write("first.wav", audiotest::buildWave(shape));
    const std::string next = dir_.write("next.wav", audiotest::buildWave(shape));
    struct Case {
        const char* name;
        std::function<void(SDAudioManager&)> act;
        int reports;  // once every play is over
    } cases[] = {
        {"nothing", [](SDAudioManager&) {}, 1},
        {"paused", [](SDAudioManager& m) { m.pauseBackgroundMusic(); }, 1},
        {"stopped", [](SDAudioManager& m) { m.stopBackgroundMusic(); }, 0},
        {"next track", [&](SDAudioManager& m) { m.playBackgroundMusic(next, false); }, 1},
        {"same track", [&](SDAudioManager& m) { m.playBackgroundMusic(first, false); }, 1},
        {"rewound", [](SDAudioManager& m) { m.rewindBackgroundMusic(); }, 1},
    };
    static int reports = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDAudioManager* manager = managerWithMode(SDAudioManager::kModeSoloAmbient);
        reports = 0;
        manager->setBackgroundMusicCompletionListener(nullptr, [](void*) { ++reports; });
        manager->playBackgroundMusic(first, false);
        ASSERT_TRUE(manager->isBackgroundMusicPlaying());
        for (int i = 0; i < 1000 && manager->isBackgroundMusicPlaying(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_FALSE(manager->isBackgroundMusicPlaying());
        c.act(*manager);
        // Once the output rests, every play is over and its end on its way.
        for (int i = 0; i < 1000 && manager->isBackgroundMusicPlaying(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(audiotest::waitForOutputRest(*manager->soundEngine()));
        for (int i = 0; i < 10; ++i) {
            director->getScheduler()->update(0.0f);
        }
        EXPECT_EQ(reports, c.reports);
        SDAudioManager::end();
    }
}

// The listener that loads and plays the next file in its own long source, or deletes the
// source, or ends the whole manager, does so from inside the report.
TEST_F(AudioManager, AnEndListenerMayReloadReleaseOrEndItAll)
{
    struct Delegate : SDLongAudioSourceDelegate {
        void sdAudioSourceDidFinishPlaying(SDLongAudioSource* source) override
        {
            if (++reports == 1) {
                source->load(next);
                source->play();
            } else {
                delete source;
            }
        }
        std::string next;
        int reports = 0;
    } delegate;
    audiotest::WaveShape shape;
    shape.frames = shape.frequency / 10;
    delegate.next = dir_.write("next.wav", audiotest::buildWave(shape));
    const std::string first = dir_.write("first.wav", audiotest::buildWave(shape));
    SDAudioManager* manager = managerWithMode(SDAudioManager::kModeSoloAmbient);
    auto* source = new SDLongAudioSource(manager->soundEngine());
    source->setDelegate(&delegate);
    source->load(first);
    ASSERT_TRUE(source->play());
    EXPECT_TRUE(tickUntil([&] { return delegate.reports == 2; }));

    static bool ended = false;
    manager->setBackgroundMusicCompletionListener(nullptr, [](void*) {
        SDAudioManager::end();
        ended = true;
    });
    manager->playBackgroundMusic(first, false);
    ASSERT_TRUE(tickUntil([&] { return ended; }));
    EXPECT_EQ(SDAudioManager::sharedManagerState(), SDAudioManager::kStateNotInitialised);
}

// Music keeps the output running, however long it plays; paused or stopped, it lets the output
// rest after the usual seconds of silence, and the next play wakes it.
TEST_F(AudioManager, MusicKeepsTheOutputRunningAndPausedOrStoppedLetsItRest)
{
    SDAudioManager* manager = managerWithMode(SDAudioManager::kModeSoloAmbient);
    SDSoundEngine* engine = manager->soundEngine();
    const auto playsOn = [engine] {
        return engine->outputSecondsUntilRest() == AudioOutputPause::kPlaysOn;
    };
    struct Case {
        const char* name;
        void (SDAudioManager::*halt)();
        void (SDAudioManager::*start)();
    } cases[] = {
        {"paused", &SDAudioManager::pauseBackgroundMusic, &SDAudioManager::resumeBackgroundMusic},
        {"stopped", &SDAudioManager::stopBackgroundMusic, &SDAudioManager::rewindBackgroundMusic},
    };
    manager->playBackgroundMusic(music_, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(manager->isBackgroundMusicPlaying());
        EXPECT_TRUE(playsOn());
        (manager->*c.halt)();
        EXPECT_LE(engine->outputSecondsUntilRest(), AudioOutputPause::kRestAfterSeconds);
        ASSERT_TRUE(audiotest::waitForOutputRest(*engine));
        (manager->*c.start)();
        EXPECT_FALSE(engine->outputPaused());
        EXPECT_TRUE(playsOn());
    }
}

// The effects' controls, as the game's facade forwards them, leave the music playing, and
// resuming every effect does not start music that was paused.
TEST_F(AudioManager, TheEffectsControlsLeaveTheMusicAlone)
{
    struct Case {
        const char* name;
        void (*action)(SDSoundEngine&);
    } cases[] = {
        {"stop all", [](SDSoundEngine& e) { e.stopAllSounds(); }},
        {"pause all", [](SDSoundEngine& e) { e.pauseAllSounds(); }},
        {"group silenced", [](SDSoundEngine& e) { e.setSourceGroupEnabled(0, true); }},
        {"disabled", [](SDSoundEngine& e) { e.setEnabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDAudioManager* manager = managerWithMode(SDAudioManager::kModeSoloAmbient);
        manager->playBackgroundMusic(music_, true);
        c.action(*manager->soundEngine());
        EXPECT_TRUE(manager->isBackgroundMusicPlaying());
        manager->pauseBackgroundMusic();
        manager->soundEngine()->resumeAllSounds();
        EXPECT_FALSE(manager->isBackgroundMusicPlaying());
        EXPECT_TRUE(manager->backgroundMusic()->paused());
        SDAudioManager::end();
    }
}

TEST_F(AudioManager, MuteAndEnableReachEngineAndChannels)
{
    SDAudioManager* manager = managerWithMode(SDAudioManager::kModeAmbient);
    manager->setMute(true);
    EXPECT_TRUE(manager->soundEngine()->mute());
    EXPECT_TRUE(manager->audioSourceForChannel(1)->mute());
    manager->setEnabled(false);
    EXPECT_FALSE(manager->soundEngine()->enabled());
    EXPECT_FALSE(manager->backgroundMusic()->enabled());
}

// Only one audio manager and one platform engine exist at a time: a second is refused, and
// said so, until the first is ended.
TEST_F(AudioManager, ASecondInstanceIsRefused)
{
    const char* const refusal = "Attempted to allocate a second instance of a singleton.";
    testsupport::LogCapture capture;
    SDAudioManager* manager = SDAudioManager::sharedManager();
    EXPECT_EQ(SDAudioManager::alloc(SDAudioManager::kModeAmbient), nullptr);
    EXPECT_EQ(SDAudioManager::sharedManager(), manager);
    SimpleAudioEngineImpl::sharedEngine();
    EXPECT_EQ(SimpleAudioEngineImpl::alloc(), nullptr);
    EXPECT_EQ(capture.count(refusal), 2);

    SimpleAudioEngineImpl::end();
    EXPECT_NE(SDAudioManager::alloc(SDAudioManager::kModeAmbient), nullptr);
    EXPECT_EQ(capture.count(refusal), 2);
}

// The engine answers the context it plays through.
TEST_F(AudioManager, TheSoundEngineAnswersItsContext)
{
    SDSoundEngine* engine = managerWithMode(SDAudioManager::kModeAmbient)->soundEngine();
    ASSERT_NE(engine->openALContext(), nullptr);
    EXPECT_EQ(engine->openALContext(), alcGetCurrentContext());
}

// With a director running, the notice of a sound started without a context reaches the audio
// manager on the frames' thread, at the end of the next tick, never inside the failed play. A
// manager ended before that tick, by anyone or by an earlier listener of the same notice, is not
// reached.
class AudioReportsOnFrames : public testsupport::DirectorFixture {
protected:
    void TearDown() override
    {
        AudioNotificationCenter::removeObserver(this);
        SDAudioManager::end();
        DirectorFixture::TearDown();
    }
};

TEST_F(AudioReportsOnFrames, ABadContextNoticeComesWithTheNextFrame)
{
    const int16_t blip[8] = {1000, -1000, 1000, -1000, 1000, -1000, 1000, -1000};
    enum class Ending { No, BeforeTheFrame, ByAnEarlierListener };
    for (Ending ending : {Ending::No, Ending::BeforeTheFrame, Ending::ByAnEarlierListener}) {
        SCOPED_TRACE(static_cast<int>(ending));
        int earlierCalls = 0;
        AudioNotificationCenter::addObserver(kSDNBadAlContext, this, [&] {
            ++earlierCalls;
            if (ending == Ending::ByAnEarlierListener) {
                SDAudioManager::end();
            }
        });
        SDAudioManager* manager = SDAudioManager::sharedManager();
        SDSoundEngine* engine = manager->soundEngine();
        ASSERT_TRUE(engine->loadBufferFromData(0, blip, 0x1101, sizeof blip, 8000));
        manager->handleInterruption(true, kInterruptionBegan);
        ASSERT_TRUE(manager->interrupted());

        EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, false), SDSoundEngine::kSDNoSource);
        EXPECT_EQ(earlierCalls, 0);
        EXPECT_TRUE(manager->interrupted()) << "the notice waits for the frame";
        EXPECT_FALSE(SDSoundEngine::isAnyContextCurrent());
        if (ending == Ending::BeforeTheFrame) {
            SDAudioManager::end();
        }
        frame();
        EXPECT_EQ(earlierCalls, 1);
        if (ending == Ending::No) {
            EXPECT_FALSE(manager->interrupted());
            EXPECT_TRUE(SDSoundEngine::isAnyContextCurrent());
        } else {
            EXPECT_EQ(SDAudioManager::sharedManagerState(), SDAudioManager::kStateNotInitialised);
        }
        AudioNotificationCenter::removeObserver(this);
        SDAudioManager::end();
    }
}

TEST(SDFloatInterpolator, CurveTable)
{
    struct Case {
        int type;
        float start, end, t, value;
    } cases[] = {
        {0, 0, 1, 0.25f, 0.25f},  {1, 0, 1, 0.5f, 0.5f},     {1, 0, 1, 0.25f, 0.15625f},
        {2, 0, 1, 0, 0},          {2, 0, 1, 0.5f, 0.03025f}, {2, 1, 0, 0.5f, 1 - 0.96875f},
        {0, 0.2f, 0.8f, 1, 0.8f}, {1, 0, 1, 3, 1},           {2, 0, 1, NAN, 1},
        {9, 0, 1, 0.5f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " t " << c.t);
        EXPECT_NEAR(SDFloatInterpolator(c.type, c.start, c.end).interpolate(c.t), c.value, 1e-6);
    }
}

TEST_F(AudioManager, FadersDriveTheirTargets)
{
    SDAudioManager* manager = managerWithMode(SDAudioManager::kModeAmbient);
    SDSoundEngineFader engineFader(manager->soundEngine(), SDFloatInterpolator::kLinear, 0.2f,
                                   0.8f);
    EXPECT_FLOAT_EQ(engineFader.endValue(), 0.8f);
    engineFader.modify(0.5f);
    EXPECT_FLOAT_EQ(manager->soundEngine()->masterGain(), 0.5f);
    engineFader.modify(1.0f);
    EXPECT_FLOAT_EQ(manager->soundEngine()->masterGain(), 0.8f);

    SDLongAudioSource* channel = manager->audioSourceLoad(music_, 1);
    channel->setNumberOfLoops(-1);
    channel->play();
    SDLongAudioSourceFader fader(channel, SDFloatInterpolator::kLinear, 1.0f, 0.0f);
    fader.setStopTargetWhenComplete(true);
    fader.modify(0.25f);
    EXPECT_FLOAT_EQ(channel->volume(), 0.75f);
    EXPECT_TRUE(channel->isPlaying());
    fader.modify(1.0f);
    EXPECT_FLOAT_EQ(channel->volume(), 0.0f);
    EXPECT_FALSE(channel->isPlaying());
}

}  // namespace
