#include "engine/audio/SDLongAudioSource.h"

#include "engine/audio/LongAudioPlayer.h"
#include "engine/audio/SDSoundEngine.h"
#include "engine/audio/SDUtilities.h"
#include "engine/foundation/Log.h"

namespace engine {
namespace audio {

SDLongAudioSource::SDLongAudioSource(SDSoundEngine* engine)
    : engine_(engine), engineLives_(engine->lifeline())
{
}

SDLongAudioSource::~SDLongAudioSource() = default;

void SDLongAudioSource::load(const std::string& path)
{
    bool fileChanged = false;
    // A name whose file could not be opened is tried again, and one whose file changed on disk
    // since it was opened is opened afresh: a player keeps reading the bytes it opened.
    if (state_ == 1 && path == audioSourceFilePath_ && player_ && !player_->fileChanged()) {
        player_->stop();
        paused_ = true;
        stopped_ = false;
    } else if (!engineLives_()) {
        player_.reset();
        audioSourceFilePath_ = path;
        log("SDLongAudioSource::load: the audio has ended; %s stays silent", path.c_str());
    } else {
        player_.reset();
        audioSourceFilePath_ = path;
        const uint64_t number = ++playerNumber_;
        player_ = LongAudioPlayer::open(
            engine_, SDUtilities::fullPathFromRelativePath(path),
            [this, number](uint64_t play) { playerDidFinish(number, play); });
        fileChanged = player_ != nullptr;
    }
    applyVolume();
    setNumberOfLoops(numberOfLoops_);
    state_ = 1;
    // Last: the delegate may load again, or delete the channel.
    if (fileChanged && delegate_ != nullptr) {
        delegate_->sdAudioSourceFileDidChange(this);
    }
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
    bool played = player_ && player_->stop() && player_->play();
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
        player_->stop();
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

void SDLongAudioSource::playerDidFinish(uint64_t player, uint64_t play)
{
    performOnFramesThreadIfRunning(
        lifeline_.guard([this, player, play] { audioPlayerDidFinishPlaying(player, play); }));
}

void SDLongAudioSource::audioPlayerDidFinishPlaying(uint64_t player, uint64_t play)
{
    if (!player_ || player != playerNumber_ || play != player_->currentPlay()) {
        return;  // the caller stopped or replaced that play meanwhile
    }
    if (delegate_ != nullptr) {
        delegate_->sdAudioSourceDidFinishPlaying(this);
    }
}

void SDLongAudioSource::audioPlayerBeginInterruption()
{
    if (player_) {
        player_->releaseDevice();
    }
}

// The player knows whether it played, or was asked to meanwhile (another file loaded and played
// while the device was away is a player that was asked to).
void SDLongAudioSource::audioPlayerEndInterruption(bool willPlayBackgroundMusic)
{
    if (player_) {
        player_->restoreDevice(!backgroundMusic_ || willPlayBackgroundMusic);
    }
}

}  // namespace audio
}  // namespace engine
