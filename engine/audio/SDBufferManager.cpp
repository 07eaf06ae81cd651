/*
 * Hands out sound-engine buffer ids per file path. A lookup table answers repeat requests. New ids
 * come from a stack of freed ids first, and only then by counting up. A release unloads the
 * engine's buffer and pushes its id back for the next load. Both calls check the engine's lifeline
 * first, so a manager kept after the audio ended neither loads nor unloads.
 */
#include "engine/audio/SDBufferManager.h"

#include "engine/audio/AudioNotifications.h"
#include "engine/audio/SDSoundEngine.h"
#include "engine/foundation/Log.h"

namespace engine {
namespace audio {

SDBufferManager::SDBufferManager(SDSoundEngine* soundEngine)
    : soundEngine_(soundEngine), engineLives_(soundEngine->lifeline())
{
    loadedBuffers_.reserve(kInitialCapacity);
}

int SDBufferManager::bufferForFile(const std::string& filePath, bool create)
{
    const AudioCallScope call;  // a listener told of the output after the load may end all
    if (!engineLives_()) {
        log("SDBufferManager: the audio has ended; %s is not loaded", filePath.c_str());
        return -1;
    }
    auto found = loadedBuffers_.find(filePath);
    if (found != loadedBuffers_.end()) {
        return found->second;
    }
    if (!create) {
        return -1;
    }
    // A failed load puts the id back on the stack. For example, with files loaded as ids 0 and 1
    // and id 0 released, the next load takes 0 again rather than 2.
    int soundId = nextBufferId_;
    if (!freedBuffers_.empty()) {
        soundId = freedBuffers_.back();
        freedBuffers_.pop_back();
    } else {
        ++nextBufferId_;
    }
    if (!soundEngine_->loadBuffer(soundId, filePath)) {
        freedBuffers_.push_back(soundId);
        return -1;
    }
    loadedBuffers_[filePath] = soundId;
    return soundId;
}

void SDBufferManager::releaseBufferForFile(const std::string& filePath)
{
    if (!engineLives_()) {
        return;
    }
    // With create false this is only a lookup, so an unknown file unloads nothing.
    int soundId = bufferForFile(filePath, false);
    if (soundId == -1) {
        return;
    }
    soundEngine_->unloadBuffer(soundId);
    loadedBuffers_.erase(filePath);
    freedBuffers_.push_back(soundId);
}

}  // namespace audio
}  // namespace engine
