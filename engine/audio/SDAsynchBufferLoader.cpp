#include "engine/audio/SDAsynchBufferLoader.h"

#include "engine/audio/AudioNotifications.h"

namespace engine {
namespace audio {

SDAsynchBufferLoader::SDAsynchBufferLoader(std::vector<SDBufferLoadRequest> loadRequests,
                                           SDSoundEngine* soundEngine)
    : loadRequests_(std::move(loadRequests)), soundEngine_(soundEngine)
{
}

void SDAsynchBufferLoader::main()
{
    soundEngine_->setAsynchLoadProgress(0.0f);
    float step = loadRequests_.empty() ? 0.0f : 1.0f / static_cast<float>(loadRequests_.size());
    float progress = 0.0f;
    for (const SDBufferLoadRequest& request : loadRequests_) {
        soundEngine_->loadBuffer(request.soundId, request.filePath);
        progress += step;
        soundEngine_->setAsynchLoadProgress(progress);
    }
    soundEngine_->setAsynchLoadProgress(1.0f);
    // The last thing this thread does: a listener may end the audio, engine and all.
    AudioNotificationCenter::postFromAudioThread(kSDNAsynchLoadComplete);
}

}  // namespace audio
}  // namespace engine
