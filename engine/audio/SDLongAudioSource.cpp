#include "engine/audio/SDLongAudioSource.h"

#include "engine/audio/SDBufferManager.h"
#include "engine/audio/SDSoundEngine.h"
#include "engine/audio/SDSoundSource.h"
#include "engine/audio/SDUtilities.h"

namespace engine {
namespace audio {

SDLongAudioSource::SDLongAudioSource(SDSoundEngine* engine, SDBufferManager* buffers)
    : engine_(engine), buffers_(buffers)
{
}

SDLongAudioSource::~SDLongAudioSource()
{
    releasePlayer();
}

void SDLongAudioSource::releasePlayer()
{
    if (player_) {
        player_->stop();
        player_.reset();
    }
    if (!audioSourceFilePath_.empty()) {
        buffers_->releaseBufferForFile(SDUtilities::fullPathFromRelativePath(audioSourceFilePath_));
    }
}

void SDLongAudioSource::load(const std::string& path)
{
    if (state_ == 1 && path == audioSourceFilePath_) {
        if (player_) {
            player_->pause();
            player_->rewind();
        }
        paused_ = true;
        stopped_ = false;
    } else {
        releasePlayer();
        audioSourceFilePath_ = path;
        int soundId = buffers_->bufferForFile(SDUtilities::fullPathFromRelativePath(path), true);
        if (soundId != -1) {
            player_ = engine_->soundSourceForSound(soundId, 0);
        }
        if (player_) {
            player_->setEndListener([this] { audioPlayerDidFinishPlaying(); });
        }
        if (player_ && delegate_ != nullptr) {
            delegate_->sdAudioSourceFileDidChange(this);
        }
    }
    applyVolume();
    setNumberOfLoops(numberOfLoops_);
    state_ = 1;
}

void SDLongAudioSource::applyVolume()
{
    if (player_) {
        player_->setGain(mute_ ? 0.0f : volume_);
    }
}

bool SDLongAudioSource::play()
{
    if (!enabled_) {
        return false;
    }
    systemPaused_ = false;
    paused_ = false;
    stopped_ = false;
    return player_ && player_->play();
}

bool SDLongAudioSource::stop()
{
    paused_ = false;
    stopped_ = true;
    return player_ && player_->stop();
}

bool SDLongAudioSource::pause()
{
    paused_ = true;
    return player_ && player_->pause();
}

bool SDLongAudioSource::rewind()
{
    paused_ = false;
    bool played = player_ && player_->rewind() && player_->play();
    stopped_ = false;
    return played;
}

void SDLongAudioSource::resume()
{
    if (stopped_) {
        return;
    }
    paused_ = false;
    if (player_) {
        player_->play();
    }
}

bool SDLongAudioSource::isPlaying() const
{
    return state_ == 1 && player_ && player_->isPlaying();
}

void SDLongAudioSource::setVolume(float volume)
{
    volume_ = volume;
    if (!mute_) {
        applyVolume();
    }
}

void SDLongAudioSource::setMute(bool mute)
{
    if (mute == mute_) {
        return;
    }
    mute_ = mute;
    applyVolume();
}

void SDLongAudioSource::setEnabled(bool enabled)
{
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    if (!enabled && player_) {
        player_->pause();
        player_->rewind();
        paused_ = true;
        stopped_ = false;
    }
}

void SDLongAudioSource::setNumberOfLoops(int64_t loops)
{
    numberOfLoops_ = loops;
    if (player_) {
        player_->setNumberOfLoops(loops);
    }
}

// On the watcher's thread; the player's release waits for it.
void SDLongAudioSource::audioPlayerDidFinishPlaying()
{
    if (delegate_ != nullptr) {
        delegate_->sdAudioSourceDidFinishPlaying(this);
    }
}

void SDLongAudioSource::audioPlayerBeginInterruption()
{
    interruptedWhilePlaying_ = isPlaying();
    if (interruptedWhilePlaying_) {
        player_->pause();
    }
}

void SDLongAudioSource::audioPlayerEndInterruption(bool willPlayBackgroundMusic)
{
    if (!interruptedWhilePlaying_) {
        return;
    }
    interruptedWhilePlaying_ = false;
    if (player_ && (!backgroundMusic_ || willPlayBackgroundMusic)) {
        player_->play();
    }
}

}  // namespace audio
}  // namespace engine
