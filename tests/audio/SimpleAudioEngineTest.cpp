#include <gtest/gtest.h>

#include "engine/audio/SDAudioManager.h"
#include "engine/audio/SDSoundEngine.h"
#include "engine/audio/SDUtilities.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/audio/SimpleAudioEngineImpl.h"
#include "tests/audio/WaveBuilder.h"

using namespace engine::audio;

namespace {

// Resource names resolve into a temporary folder, as they would into the bundle.
class AudioFacade : public ::testing::Test {
protected:
    void SetUp() override
    {
        click_ = dir_.write("click.wav", audiotest::buildWave(audiotest::WaveShape()));
        std::string folder = dir_.path;
        SDUtilities::setPathResolver([folder](const std::string& name) {
            std::string path = folder + "/" + name;
            return access(path.c_str(), F_OK) == 0 ? path : std::string();
        });
    }
    void TearDown() override
    {
        SimpleAudioEngine::end();
        SDUtilities::setPathResolver(nullptr);
    }

    audiotest::TempDir dir_;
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

}  // namespace
