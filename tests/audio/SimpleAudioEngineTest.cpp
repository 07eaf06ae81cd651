#include <gtest/gtest.h>

#include "engine/audio/AudioOutputPause.h"
#include "engine/audio/SDAudioManager.h"
#include "engine/audio/SDSoundEngine.h"
#include "engine/audio/SDSoundSource.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/audio/SimpleAudioEngineImpl.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/linux/SimulatedDevice.h"
#include "tests/audio/OutputWait.h"
#include "tests/audio/WaveBuilder.h"
#include "tests/support/LogCapture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <functional>

using namespace engine::audio;

namespace {

// The game's set-up: the bundle chosen at launch holds the sounds, and the program runs from
// some other folder, so a short name is found only through the file layer's search.
class AudioFacade : public ::testing::Test {
protected:
    void SetUp() override
    {
        click_ = bundle_.write("click.wav", audiotest::buildWave(audiotest::WaveShape()));
        ASSERT_NE(getcwd(startFolder_, sizeof startFolder_), nullptr);
        ASSERT_EQ(chdir(elsewhere_.path.c_str()), 0);
        engine::LaunchOptions options;
        options.bundle = bundle_.path;
        engine::SimulatedDevice::setOptions(options);
        engine::FileUtils::destroyInstance();
    }
    void TearDown() override
    {
        SimpleAudioEngine::end();
        engine::FileUtils::destroyInstance();
        engine::SimulatedDevice::setOptions(engine::LaunchOptions());
        EXPECT_EQ(chdir(startFolder_), 0);
    }

    audiotest::TempDir bundle_;
    audiotest::TempDir elsewhere_;
    char startFolder_[PATH_MAX] = {};
    std::string click_;
};

TEST_F(AudioFacade, NothingStartsBeforeAFileIsNamed)
{
    SimpleAudioEngine* audio = SimpleAudioEngine::getInstance();
    ASSERT_NE(audio, nullptr);
    audio->pauseAllEffects();
    audio->resumeAllEffects();
    audio->stopEffect(3);
    audio->unloadEffect("click.wav");
    audio->setEffectsVolume(0.5f);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(audio->getEffectsVolume(), 0.0f);
    EXPECT_EQ(SDAudioManager::sharedManagerState(), SDAudioManager::kStateNotInitialised);
}

TEST_F(AudioFacade, EffectsLoadOncePlayAndClampTheVolume)
{
    SimpleAudioEngine* audio = SimpleAudioEngine::getInstance();
    audio->preloadEffect("click.wav");
    audio->preloadEffect("click.wav");
    SDSoundEngine* engine = SimpleAudioEngineImpl::sharedEngine()->soundEngine();
    EXPECT_TRUE(engine->validateBufferId(0));
    EXPECT_FALSE(engine->validateBufferId(1));

    EXPECT_EQ(audio->playEffect("missing.wav"), SDSoundEngine::kSDPlayRefused);
    unsigned int id = audio->playEffect("click.wav", true);
    EXPECT_NE(id, SDSoundEngine::kSDPlayRefused);
    EXPECT_NE(id, SDSoundEngine::kSDNoSource);

    audio->setEffectsVolume(1.7f);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 1.0f);
    audio->setEffectsVolume(-0.2f);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.0f);
    audio->setBackgroundMusicVolume(3.0f);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 1.0f);

    audio->unloadEffect("click.wav");
    EXPECT_FALSE(engine->validateBufferId(0));
}

// As the game does when it goes to the background and comes back: the output heads for rest in
// the background and when nothing is left to play, and runs on for what is. It rests once the
// silence has lasted.
TEST_F(AudioFacade, TheOutputRestsInTheBackgroundAndWhileIdleAndWakesForTheNextSound)
{
    audiotest::WaveShape second;
    second.frames = second.frequency;
    bundle_.write("long.wav", audiotest::buildWave(second));
    // The fixture's click lasts a millisecond, over before it could be looked at; this one
    // still plays when the output is looked at just after it started.
    audiotest::WaveShape quarter;
    quarter.frames = quarter.frequency / 4;
    bundle_.write("click.wav", audiotest::buildWave(quarter));
    SimpleAudioEngine* audio = SimpleAudioEngine::getInstance();
    audio->preloadEffect("click.wav");
    audio->preloadEffect("long.wav");
    SDSoundEngine* engine = SimpleAudioEngineImpl::sharedEngine()->soundEngine();
    // Counting down to rest: nothing plays, and the silence will soon have lasted.
    const auto resting = [engine] {
        return engine->outputSecondsUntilRest() <= AudioOutputPause::kRestAfterSeconds;
    };
    ASSERT_TRUE(resting()) << "preloading plays nothing";
    auto background = [audio] {
        audio->pauseBackgroundMusic();
        audio->pauseAllEffects();
    };
    auto foreground = [audio] {
        audio->resumeBackgroundMusic();
        audio->resumeAllEffects();
    };

    background();
    EXPECT_TRUE(resting());
    foreground();
    EXPECT_TRUE(resting()) << "nothing was left to play";
    EXPECT_TRUE(audiotest::waitForOutputRest(*engine));
    audio->playEffect("click.wav");
    EXPECT_FALSE(engine->outputPaused());
    EXPECT_FALSE(resting());
    EXPECT_TRUE(audiotest::waitForOutputRest(*engine)) << "the click has ended";

    unsigned int looping = audio->playEffect("click.wav", true);
    EXPECT_FALSE(engine->outputPaused());
    background();
    EXPECT_TRUE(resting());
    foreground();
    EXPECT_FALSE(resting()) << "the looping click plays on";
    audio->stopEffect(looping);
    EXPECT_TRUE(resting());

    audio->playEffect("long.wav");
    background();
    EXPECT_TRUE(resting());
    foreground();
    EXPECT_FALSE(resting()) << "the rest of the long sound plays";
    EXPECT_TRUE(audiotest::waitForOutputRest(*engine));
}

TEST_F(AudioFacade, EndLetsTheNextFileOperationStartAfresh)
{
    SimpleAudioEngine* audio = SimpleAudioEngine::getInstance();
    audio->preloadEffect("click.wav");
    EXPECT_EQ(SDAudioManager::sharedManagerState(), SDAudioManager::kStateInitialised);
    SimpleAudioEngine::end();
    EXPECT_EQ(SDAudioManager::sharedManagerState(), SDAudioManager::kStateNotInitialised);

    audio = SimpleAudioEngine::getInstance();
    ASSERT_NE(audio, nullptr);
    audio->pauseAllEffects();
    EXPECT_EQ(SDAudioManager::sharedManagerState(), SDAudioManager::kStateNotInitialised);
    EXPECT_NE(audio->playEffect("click.wav"), SDSoundEngine::kSDPlayRefused);
    EXPECT_EQ(SDAudioManager::sharedManagerState(), SDAudioManager::kStateInitialised);
}

// The audio manager may be ended under the facade, by a listener the audio calls (the music's
// end, a notice): every facade call then works on the manager that exists now, never on the one
// ended. A call that names a file brings one up again, as the first did, with the switches set
// on the facade; any other does nothing and says so.
TEST_F(AudioFacade, EveryCallFollowsTheManagerThatExistsNow)
{
    using Call = std::function<void(SimpleAudioEngine*)>;
    struct Case {
        const char* name;
        Call call;
        bool bringsUp;
    } cases[] = {
        {"playEffect",
         [](SimpleAudioEngine* a) {
             EXPECT_LT(a->playEffect("click.wav"), SDSoundEngine::kSDPlayRefused);
         },
         true},
        {"preloadEffect", [](SimpleAudioEngine* a) { a->preloadEffect("click.wav"); }, true},
        {"playBackgroundMusic",
         [](SimpleAudioEngine* a) { a->playBackgroundMusic("click.wav"); }, true},
        {"preloadBackgroundMusic",
         [](SimpleAudioEngine* a) { a->preloadBackgroundMusic("click.wav"); }, true},
        {"stopBackgroundMusic", [](SimpleAudioEngine* a) { a->stopBackgroundMusic(); }, false},
        {"pauseBackgroundMusic", [](SimpleAudioEngine* a) { a->pauseBackgroundMusic(); }, false},
        {"resumeBackgroundMusic", [](SimpleAudioEngine* a) { a->resumeBackgroundMusic(); }, false},
        {"rewindBackgroundMusic", [](SimpleAudioEngine* a) { a->rewindBackgroundMusic(); }, false},
        {"willPlayBackgroundMusic",
         [](SimpleAudioEngine* a) { EXPECT_FALSE(a->willPlayBackgroundMusic()); }, false},
        {"isBackgroundMusicPlaying",
         [](SimpleAudioEngine* a) { EXPECT_FALSE(a->isBackgroundMusicPlaying()); }, false},
        {"backgroundMusicVolume",
         [](SimpleAudioEngine* a) { EXPECT_EQ(a->getBackgroundMusicVolume(), 0.0f); }, false},
        {"setBackgroundMusicVolume",
         [](SimpleAudioEngine* a) { a->setBackgroundMusicVolume(0.5f); }, false},
        {"effectsVolume",
         [](SimpleAudioEngine* a) { EXPECT_EQ(a->getEffectsVolume(), 0.0f); }, false},
        {"setEffectsVolume", [](SimpleAudioEngine* a) { a->setEffectsVolume(0.5f); }, false},
        {"pauseEffect", [](SimpleAudioEngine* a) { a->pauseEffect(1); }, false},
        {"pauseAllEffects", [](SimpleAudioEngine* a) { a->pauseAllEffects(); }, false},
        {"resumeEffect", [](SimpleAudioEngine* a) { a->resumeEffect(1); }, false},
        {"resumeAllEffects", [](SimpleAudioEngine* a) { a->resumeAllEffects(); }, false},
        {"stopEffect", [](SimpleAudioEngine* a) { a->stopEffect(1); }, false},
        {"stopAllEffects", [](SimpleAudioEngine* a) { a->stopAllEffects(); }, false},
        {"unloadEffect", [](SimpleAudioEngine* a) { a->unloadEffect("click.wav"); }, false},
    };
    SimpleAudioEngine* audio = SimpleAudioEngine::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        audio->preloadEffect("click.wav");
        ASSERT_EQ(SDAudioManager::sharedManagerState(), SDAudioManager::kStateInitialised);
        SDAudioManager::end();
        testsupport::LogCapture capture;
        c.call(audio);
        EXPECT_EQ(SDAudioManager::sharedManagerState() == SDAudioManager::kStateInitialised,
                  c.bringsUp);
        EXPECT_EQ(capture.count("has been ended"), c.bringsUp ? 0 : 1);
    }

    SimpleAudioEngineImpl::sharedEngine()->setMute(true);
    SDAudioManager::end();
    EXPECT_LT(audio->playEffect("click.wav"), SDSoundEngine::kSDPlayRefused);
    ASSERT_EQ(SDAudioManager::sharedManagerState(), SDAudioManager::kStateInitialised);
    EXPECT_TRUE(SDAudioManager::sharedManager()->mute());
}

// A caller that drives an effect itself asks for a source for the file: the file's buffer is
// loaded when absent (once), and the source is reserved from the effects' group, so a plain
// effect never takes it. A file that does not load gives no source, and leaves its id for reuse.
TEST_F(AudioFacade, ASourceForAFileIsReservedFromTheEffectsGroup)
{
    const std::string garbage = bundle_.write("garbage.wav", std::vector<uint8_t>(64, 'x'));
    SimpleAudioEngine::getInstance()->preloadEffect("click.wav");  // brings the platform side up
    SimpleAudioEngineImpl* impl = SimpleAudioEngineImpl::sharedEngine();
    SDSoundEngine* engine = impl->soundEngine();
    ASSERT_TRUE(engine->functioning());
    impl->unloadEffect(click_);
    ASSERT_FALSE(engine->validateBufferId(0));
    // The effects' group holds one source, the rest another group.
    ASSERT_TRUE(engine->defineSourceGroups({1, engine->sourceTotal() - 1}));

    struct Case {
        const char* name;
        std::string path;
        bool given;
    } cases[] = {
        {"missing", bundle_.path + "/missing.wav", false},
        {"not a sound", garbage, false},
        {"a sound", click_, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture capture;
        std::shared_ptr<SDSoundSource> source = impl->soundSourceForFile(c.path);
        EXPECT_EQ(source != nullptr, c.given);
        if (!c.given) {
            EXPECT_FALSE(engine->validateBufferId(0)) << "the refused id stays free";
            EXPECT_FALSE(capture.lines().empty()) << "the refusal is logged";
            continue;
        }
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->soundId(), 0) << "the id the refusals left free";
        EXPECT_TRUE(engine->validateBufferId(0));
        EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), SDSoundEngine::kSDNoSource)
            << "the effects' only source is reserved";
        EXPECT_TRUE(source->play());
        EXPECT_TRUE(source->isPlaying());
        // Asked again while the only source is reserved: the same buffer, no source.
        EXPECT_EQ(impl->soundSourceForFile(c.path), nullptr);
        EXPECT_FALSE(engine->validateBufferId(1)) << "loaded once";
        source.reset();
        std::shared_ptr<SDSoundSource> again = impl->soundSourceForFile(c.path);
        ASSERT_NE(again, nullptr) << "released with its handle";
        EXPECT_EQ(again->soundId(), 0);
    }
}

}  // namespace

namespace {

TEST_F(AudioFacade, NamesInsideBundleFoldersResolveToo)
{
    ASSERT_EQ(mkdir((bundle_.path + "/sfx").c_str(), 0755), 0);
    bundle_.write("sfx/pop.wav", audiotest::buildWave(audiotest::WaveShape()));
    SimpleAudioEngine* audio = SimpleAudioEngine::getInstance();
    EXPECT_NE(audio->playEffect("sfx/pop.wav"), SDSoundEngine::kSDPlayRefused);
    EXPECT_EQ(audio->playEffect("pop.wav"), SDSoundEngine::kSDPlayRefused);
}

}  // namespace
