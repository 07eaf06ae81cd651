#include "engine/audio/SimpleAudioEngineImpl.h"

#include <mutex>

#include "engine/audio/AudioSingleton.h"
#include "engine/audio/SDAudioManager.h"
#include "engine/audio/SDBufferManager.h"
#include "engine/audio/SDSoundEngine.h"

namespace engine {
namespace audio {

namespace {

constexpr int kEffectsSourceGroup = 0;

std::mutex& instanceMutex()
{
    static std::mutex mutex;
    return mutex;
}

SimpleAudioEngineImpl* gInstance = nullptr;  // owned; guarded by instanceMutex()

}  // namespace

SimpleAudioEngineImpl* SimpleAudioEngineImpl::sharedEngine()
{
    std::lock_guard<std::mutex> lock(instanceMutex());
    if (gInstance == nullptr) {
        gInstance = allocLocked().release();
    }
    return gInstance;
}

std::unique_ptr<SimpleAudioEngineImpl> SimpleAudioEngineImpl::alloc()
{
    std::lock_guard<std::mutex> lock(instanceMutex());
    return allocLocked();
}

std::unique_ptr<SimpleAudioEngineImpl> SimpleAudioEngineImpl::allocLocked()
{
    if (refuseSecondInstance(gInstance != nullptr)) {
        return nullptr;
    }
    return std::unique_ptr<SimpleAudioEngineImpl>(new SimpleAudioEngineImpl());
}

void SimpleAudioEngineImpl::end()
{
    std::lock_guard<std::mutex> lock(instanceMutex());
    delete gInstance;
    gInstance = nullptr;
    SDAudioManager::end();
}

SimpleAudioEngineImpl::SimpleAudioEngineImpl()
    : audioManager_(SDAudioManager::sharedManager()),
      soundEngine_(audioManager_->soundEngine()),
      bufferManager_(audioManager_->bufferManager())
{
}

SimpleAudioEngineImpl::~SimpleAudioEngineImpl() = default;

void SimpleAudioEngineImpl::preloadBackgroundMusic(const std::string& filePath)
{
    audioManager_->preloadBackgroundMusic(filePath);
}

void SimpleAudioEngineImpl::playBackgroundMusic(const std::string& filePath, bool loop)
{
    audioManager_->playBackgroundMusic(filePath, loop);
}

void SimpleAudioEngineImpl::stopBackgroundMusic()
{
    audioManager_->stopBackgroundMusic();
}

void SimpleAudioEngineImpl::pauseBackgroundMusic()
{
    audioManager_->pauseBackgroundMusic();
}

void SimpleAudioEngineImpl::resumeBackgroundMusic()
{
    audioManager_->resumeBackgroundMusic();
}

void SimpleAudioEngineImpl::rewindBackgroundMusic()
{
    audioManager_->rewindBackgroundMusic();
}

bool SimpleAudioEngineImpl::isBackgroundMusicPlaying() const
{
    return audioManager_->isBackgroundMusicPlaying();
}

bool SimpleAudioEngineImpl::willPlayBackgroundMusic() const
{
    return audioManager_->willPlayBackgroundMusic();
}

float SimpleAudioEngineImpl::backgroundMusicVolume() const
{
    return audioManager_->backgroundMusic()->volume();
}

void SimpleAudioEngineImpl::setBackgroundMusicVolume(float volume)
{
    audioManager_->backgroundMusic()->setVolume(volume);
}

float SimpleAudioEngineImpl::effectsVolume() const
{
    return soundEngine_->masterGain();
}

void SimpleAudioEngineImpl::setEffectsVolume(float volume)
{
    soundEngine_->setMasterGain(volume);
}

uint32_t SimpleAudioEngineImpl::playEffect(const std::string& filePath, bool loop, float pitch,
                                           float pan, float gain)
{
    int soundId = bufferManager_->bufferForFile(filePath, true);
    if (soundId == -1) {
        return SDSoundEngine::kSDPlayRefused;
    }
    return soundEngine_->playSound(soundId, kEffectsSourceGroup, pitch, pan, gain, loop);
}

void SimpleAudioEngineImpl::stopEffect(uint32_t soundId)
{
    soundEngine_->stopSound(soundId);
}

void SimpleAudioEngineImpl::pauseEffect(uint32_t soundId)
{
    soundEngine_->pauseSound(soundId);
}

void SimpleAudioEngineImpl::resumeEffect(uint32_t soundId)
{
    soundEngine_->resumeSound(soundId);
}

void SimpleAudioEngineImpl::pauseAllEffects()
{
    soundEngine_->pauseAllSounds();
}

void SimpleAudioEngineImpl::resumeAllEffects()
{
    soundEngine_->resumeAllSounds();
}

void SimpleAudioEngineImpl::stopAllEffects()
{
    soundEngine_->stopAllSounds();
}

void SimpleAudioEngineImpl::preloadEffect(const std::string& filePath)
{
    bufferManager_->bufferForFile(filePath, true);
}

void SimpleAudioEngineImpl::unloadEffect(const std::string& filePath)
{
    bufferManager_->releaseBufferForFile(filePath);
}

void SimpleAudioEngineImpl::setMute(bool mute)
{
    if (mute == mute_) {
        return;
    }
    mute_ = mute;
    audioManager_->setMute(mute);
}

void SimpleAudioEngineImpl::setEnabled(bool enabled)
{
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    audioManager_->setEnabled(enabled);
}

}  // namespace audio
}  // namespace engine
