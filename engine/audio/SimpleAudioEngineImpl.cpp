/*
 * Implements the single platform-side audio object. Its pointer is guarded by a mutex made on
 * first use. Every operation fetches the audio manager afresh: calls that name a file use
 * startedManager, which may make a manager, and all others use runningManager, which only logs
 * when none exists. The mute and enabled switches are stored here and pushed to a manager when it
 * is made again. Both playEffect and soundSourceForFile use source group 0.
 */
#include "engine/audio/SimpleAudioEngineImpl.h"

#include <mutex>

#include "engine/audio/AudioNotifications.h"
#include "engine/audio/AudioSingleton.h"
#include "engine/audio/SDAudioManager.h"
#include "engine/audio/SDBufferManager.h"
#include "engine/audio/SDSoundEngine.h"
#include "engine/foundation/Lasting.h"
#include "engine/foundation/Log.h"

namespace engine {
namespace audio {

namespace {

constexpr int kEffectsSourceGroup = 0;

std::mutex& instanceMutex()
{
    // A function-local static, constructed on its first call.
    static Lasting<std::mutex> mutex;
    return *mutex;
}

SimpleAudioEngineImpl* gInstance = nullptr;  // owned; guarded by instanceMutex()

}  // namespace

SimpleAudioEngineImpl* SimpleAudioEngineImpl::sharedEngine()
{
    std::lock_guard<std::mutex> lock(instanceMutex());
    if (gInstance == nullptr) {
        // gInstance owns the released pointer until end() deletes it.
        gInstance = allocLocked().release();
    }
    return gInstance;
}

std::unique_ptr<SimpleAudioEngineImpl> SimpleAudioEngineImpl::alloc()
{
    std::lock_guard<std::mutex> lock(instanceMutex());
    // The instance returned here is never stored in gInstance, so a later sharedEngine still makes
    // its own.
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
    // The instance and the manager are both released under the lock, so a concurrent sharedEngine
    // waits until both are gone.
    delete gInstance;
    gInstance = nullptr;
    SDAudioManager::end();
}

SimpleAudioEngineImpl::SimpleAudioEngineImpl()
{
    // The manager is brought up, but no pointer to it is kept.
    SDAudioManager::sharedManager();
}

SimpleAudioEngineImpl::~SimpleAudioEngineImpl() = default;

SDAudioManager* SimpleAudioEngineImpl::startedManager(const char* operation)
{
    // An existing manager is returned as it is; setMute and setEnabled have already pushed the
    // switches to it while it lived.
    if (SDAudioManager* manager = SDAudioManager::sharedManagerIfExists()) {
        return manager;
    }
    SDAudioManager* manager = SDAudioManager::sharedManager();
    // sharedManager returning null means a listener ended the manager while it was being made.
    if (manager == nullptr) {
        log("SimpleAudioEngine::%s: the audio manager was ended as it was made; nothing done",
            operation);
        return nullptr;
    }
    // A manager made again under the facade takes the facade's switches.
    manager->setMute(mute_);
    manager->setEnabled(enabled_);
    return manager;
}

SDAudioManager* SimpleAudioEngineImpl::runningManager(const char* operation) const
{
    SDAudioManager* manager = SDAudioManager::sharedManagerIfExists();
    if (manager == nullptr) {
        // Every call without a manager logs, queries included.
        log("SimpleAudioEngine::%s: the audio manager has been ended; nothing done", operation);
    }
    return manager;
}

SDSoundEngine* SimpleAudioEngineImpl::soundEngine() const
{
    SDAudioManager* manager = SDAudioManager::sharedManagerIfExists();
    return manager != nullptr ? manager->soundEngine() : nullptr;
}

void SimpleAudioEngineImpl::preloadBackgroundMusic(const std::string& filePath)
{
    if (SDAudioManager* manager = startedManager("preloadBackgroundMusic")) {
        manager->preloadBackgroundMusic(filePath);
    }
}

void SimpleAudioEngineImpl::playBackgroundMusic(const std::string& filePath, bool loop)
{
    if (SDAudioManager* manager = startedManager("playBackgroundMusic")) {
        manager->playBackgroundMusic(filePath, loop);
    }
}

void SimpleAudioEngineImpl::stopBackgroundMusic()
{
    if (SDAudioManager* manager = runningManager("stopBackgroundMusic")) {
        manager->stopBackgroundMusic();
    }
}

void SimpleAudioEngineImpl::pauseBackgroundMusic()
{
    if (SDAudioManager* manager = runningManager("pauseBackgroundMusic")) {
        manager->pauseBackgroundMusic();
    }
}

void SimpleAudioEngineImpl::resumeBackgroundMusic()
{
    if (SDAudioManager* manager = runningManager("resumeBackgroundMusic")) {
        manager->resumeBackgroundMusic();
    }
}

void SimpleAudioEngineImpl::rewindBackgroundMusic()
{
    if (SDAudioManager* manager = runningManager("rewindBackgroundMusic")) {
        manager->rewindBackgroundMusic();
    }
}

bool SimpleAudioEngineImpl::isBackgroundMusicPlaying() const
{
    SDAudioManager* manager = runningManager("isBackgroundMusicPlaying");
    return manager != nullptr && manager->isBackgroundMusicPlaying();
}

bool SimpleAudioEngineImpl::willPlayBackgroundMusic() const
{
    SDAudioManager* manager = runningManager("willPlayBackgroundMusic");
    return manager != nullptr && manager->willPlayBackgroundMusic();
}

float SimpleAudioEngineImpl::backgroundMusicVolume() const
{
    SDAudioManager* manager = runningManager("backgroundMusicVolume");
    // 0.0 is the answer when no manager exists.
    return manager != nullptr ? manager->backgroundMusic()->volume() : 0.0f;
}

void SimpleAudioEngineImpl::setBackgroundMusicVolume(float volume)
{
    if (SDAudioManager* manager = runningManager("setBackgroundMusicVolume")) {
        manager->backgroundMusic()->setVolume(volume);
    }
}

float SimpleAudioEngineImpl::effectsVolume() const
{
    SDAudioManager* manager = runningManager("effectsVolume");
    return manager != nullptr ? manager->soundEngine()->masterGain() : 0.0f;
}

void SimpleAudioEngineImpl::setEffectsVolume(float volume)
{
    if (SDAudioManager* manager = runningManager("setEffectsVolume")) {
        manager->soundEngine()->setMasterGain(volume);
    }
}

uint32_t SimpleAudioEngineImpl::playEffect(const std::string& filePath, bool loop, float pitch,
                                           float pan, float gain)
{
    const AudioCallScope call;  // the manager is used across two calls into the audio
    SDAudioManager* manager = startedManager("playEffect");
    if (manager == nullptr) {
        return SDSoundEngine::kSDPlayRefused;
    }
    int soundId = manager->bufferManager()->bufferForFile(filePath, true);
    // A buffer id of -1 means the file did not load, and nothing is played.
    if (soundId == -1) {
        return SDSoundEngine::kSDPlayRefused;
    }
    // The sound engine takes the group first, then pitch, pan, gain and loop, so the facade's
    // order differs.
    return manager->soundEngine()->playSound(soundId, kEffectsSourceGroup, pitch, pan, gain, loop);
}

void SimpleAudioEngineImpl::stopEffect(uint32_t soundId)
{
    if (SDAudioManager* manager = runningManager("stopEffect")) {
        manager->soundEngine()->stopSound(soundId);
    }
}

void SimpleAudioEngineImpl::pauseEffect(uint32_t soundId)
{
    if (SDAudioManager* manager = runningManager("pauseEffect")) {
        manager->soundEngine()->pauseSound(soundId);
    }
}

void SimpleAudioEngineImpl::resumeEffect(uint32_t soundId)
{
    if (SDAudioManager* manager = runningManager("resumeEffect")) {
        manager->soundEngine()->resumeSound(soundId);
    }
}

void SimpleAudioEngineImpl::pauseAllEffects()
{
    if (SDAudioManager* manager = runningManager("pauseAllEffects")) {
        manager->soundEngine()->pauseAllSounds();
    }
}

void SimpleAudioEngineImpl::resumeAllEffects()
{
    if (SDAudioManager* manager = runningManager("resumeAllEffects")) {
        manager->soundEngine()->resumeAllSounds();
    }
}

void SimpleAudioEngineImpl::stopAllEffects()
{
    if (SDAudioManager* manager = runningManager("stopAllEffects")) {
        manager->soundEngine()->stopAllSounds();
    }
}

void SimpleAudioEngineImpl::preloadEffect(const std::string& filePath)
{
    const AudioCallScope call;  // the manager is used across two calls into the audio
    if (SDAudioManager* manager = startedManager("preloadEffect")) {
        // The buffer id is discarded; only loading the buffer matters here.
        manager->bufferManager()->bufferForFile(filePath, true);
    }
}

void SimpleAudioEngineImpl::unloadEffect(const std::string& filePath)
{
    if (SDAudioManager* manager = runningManager("unloadEffect")) {
        manager->bufferManager()->releaseBufferForFile(filePath);
    }
}

std::shared_ptr<SDSoundSource> SimpleAudioEngineImpl::soundSourceForFile(
    const std::string& filePath)
{
    SDAudioManager* manager = startedManager("soundSourceForFile");
    if (manager == nullptr) {
        return nullptr;
    }
    // -1 again means the file did not load, and no source is reserved.
    int soundId = manager->bufferManager()->bufferForFile(filePath, true);
    if (soundId == -1) {
        return nullptr;
    }
    return manager->soundEngine()->soundSourceForSound(soundId, kEffectsSourceGroup);
}

void SimpleAudioEngineImpl::setMute(bool mute)
{
    // An unchanged value returns at once; a new one is stored even with no manager, so that
    // startedManager applies it to the next manager.
    if (mute == mute_) {
        return;
    }
    mute_ = mute;
    if (SDAudioManager* manager = runningManager("setMute")) {
        manager->setMute(mute);
    }
}

void SimpleAudioEngineImpl::setEnabled(bool enabled)
{
    if (enabled == enabled_) {
        return;
    }
    // Stored before the manager check for the same reason as in setMute.
    enabled_ = enabled;
    if (SDAudioManager* manager = runningManager("setEnabled")) {
        manager->setEnabled(enabled);
    }
}

}  // namespace audio
}  // namespace engine
