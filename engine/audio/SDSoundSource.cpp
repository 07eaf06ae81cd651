/*
 * Wraps one source the sound engine reserved, known by its index, and sends each property and
 * transport call through engine(), which checks the engine's lifeline and drops the pointer for
 * good once it fails. Each forwarded call stores its OpenAL result in lastError_, and the source's
 * name is looked up again by index on every call through sourceId(). Mute and enabled are kept
 * here: muting parks the gain in preMuteGain_ and sends setGain there, and disabling stops the
 * source and makes play refuse. The loop count is kept so that setSoundId can send it again for a
 * newly attached buffer.
 */
#include "engine/audio/SDSoundSource.h"

#include <AL/al.h>

#include <utility>

#include "engine/audio/SDSoundEngine.h"

namespace engine {
namespace audio {

SDSoundSource::SDSoundSource(uint32_t sourceId, int sourceIndex, SDSoundEngine* engine)
    : sourceIndex_(sourceIndex), engine_(engine), engineLives_(engine->lifeline())
{
    // The starting gain is read with the name passed in rather than through sourceId(), so an
    // unmute before any setGain restores the source's own gain.
    lastError_ = engine_->getSourceParam(sourceId, SDSoundEngine::SourceParam::Gain, preMuteGain_);
}

// A listener may end the audio while the caller holds the source: the source went with the
// engine's context, and every call after that does nothing.
SDSoundEngine* SDSoundSource::engine() const
{
    // Once the lifeline answers false, the pointer is cleared and never checked again; engine_ is
    // mutable so const getters can do this too.
    if (engine_ != nullptr && !engineLives_()) {
        engine_ = nullptr;
    }
    if (engine_ == nullptr) {
        // Every call made after the engine has gone records this error, including getters that
        // then return their default value.
        lastError_ = AL_INVALID_NAME;
    }
    return engine_;
}

// A device opened again after the old one went away may name the source otherwise.
uint32_t SDSoundSource::sourceId() const
{
    SDSoundEngine* engine = this->engine();
    // 0 stands for no source once the engine has gone.
    return engine != nullptr ? engine->sourceNameAt(sourceIndex_) : 0;
}

SDSoundSource::~SDSoundSource()
{
    if (SDSoundEngine* engine = this->engine()) {
        // The index is handed back to the engine only while it lives; a dead engine took its
        // sources with it.
        engine->soundSourcePreRelease(sourceIndex_);
    }
}

void SDSoundSource::setPitch(float pitch)
{
    if (SDSoundEngine* engine = this->engine()) {
        lastError_ = engine->setSourceParam(sourceId(), SDSoundEngine::SourceParam::Pitch, pitch);
    }
}

float SDSoundSource::pitch() const
{
    float value = 0.0f;
    if (SDSoundEngine* engine = this->engine()) {
        lastError_ = engine->getSourceParam(sourceId(), SDSoundEngine::SourceParam::Pitch, value);
    }
    return value;
}

void SDSoundSource::setGain(float gain)
{
    // While muted, the new gain is only stored, and setMute(false) later applies it to the source.
    if (mute_) {
        preMuteGain_ = gain;
        return;
    }
    if (SDSoundEngine* engine = this->engine()) {
        lastError_ = engine->setSourceParam(sourceId(), SDSoundEngine::SourceParam::Gain, gain);
    }
}

float SDSoundSource::gain() const
{
    if (mute_) {
        // Reports the stored gain, not the 0 the muted source actually holds.
        return preMuteGain_;
    }
    float value = 0.0f;
    if (SDSoundEngine* engine = this->engine()) {
        lastError_ = engine->getSourceParam(sourceId(), SDSoundEngine::SourceParam::Gain, value);
    }
    return value;
}

void SDSoundSource::setPan(float pan)
{
    if (SDSoundEngine* engine = this->engine()) {
        lastError_ = engine->setSourceParam(sourceId(), SDSoundEngine::SourceParam::Pan, pan);
    }
}

float SDSoundSource::pan() const
{
    float value = 0.0f;
    if (SDSoundEngine* engine = this->engine()) {
        lastError_ = engine->getSourceParam(sourceId(), SDSoundEngine::SourceParam::Pan, value);
    }
    return value;
}

void SDSoundSource::setLooping(bool looping)
{
    if (SDSoundEngine* engine = this->engine()) {
        lastError_ = engine->setSourceLooping(sourceId(), looping);
    }
}

void SDSoundSource::setNumberOfLoops(int64_t loops)
{
    // Stored before the engine check so that setSoundId can send the count again for the next
    // buffer.
    numberOfLoops_ = loops;
    if (SDSoundEngine* engine = this->engine()) {
        lastError_ = engine->setSourceLoops(sourceId(), soundId_, loops);
    }
}

bool SDSoundSource::looping() const
{
    bool value = false;
    if (SDSoundEngine* engine = this->engine()) {
        lastError_ = engine->getSourceLooping(sourceId(), value);
    }
    return value;
}

bool SDSoundSource::isPlaying() const
{
    SDSoundEngine* engine = this->engine();
    return engine != nullptr && engine->isSourcePlaying(sourceId());
}

bool SDSoundSource::play()
{
    // A disabled source refuses without touching lastError_.
    if (!enabled_) {
        return false;
    }
    SDSoundEngine* engine = this->engine();
    if (engine == nullptr) {
        return false;
    }
    lastError_ = engine->playSource(sourceId());
    // Success means OpenAL reported no error (0).
    return lastError_ == 0;
}

bool SDSoundSource::pause()
{
    SDSoundEngine* engine = this->engine();
    if (engine == nullptr) {
        return false;
    }
    lastError_ = engine->pauseSource(sourceId());
    return lastError_ == 0;
}

bool SDSoundSource::stop()
{
    SDSoundEngine* engine = this->engine();
    if (engine == nullptr) {
        return false;
    }
    lastError_ = engine->stopSource(sourceId());
    return lastError_ == 0;
}

bool SDSoundSource::rewind()
{
    SDSoundEngine* engine = this->engine();
    if (engine == nullptr) {
        return false;
    }
    lastError_ = engine->rewindSource(sourceId());
    return lastError_ == 0;
}

bool SDSoundSource::setSoundId(int soundId)
{
    SDSoundEngine* engine = this->engine();
    if (engine == nullptr) {
        return false;
    }
    // On failure soundId_ keeps the old id, and the engine's last error code is copied into
    // lastError_.
    if (!engine->soundSourceAttachToBuffer(sourceIndex_, soundId)) {
        lastError_ = engine->lastErrorCode();
        return false;
    }
    soundId_ = soundId;
    // Only a positive count is sent again, with the new soundId_.
    if (numberOfLoops_ > 0) {
        setNumberOfLoops(numberOfLoops_);
    }
    return true;
}

float SDSoundSource::durationInSeconds() const
{
    SDSoundEngine* engine = this->engine();
    // -1 is the answer when the engine has gone.
    return engine != nullptr ? engine->bufferDurationInSeconds(soundId_) : -1.0f;
}

void SDSoundSource::setMute(bool mute)
{
    if (mute == mute_) {
        return;
    }
    if (mute) {
        // The order matters: the gain is read and zeroed while mute_ is still false, so both reach
        // the source; unmuting clears mute_ first so that setGain reaches it again.
        preMuteGain_ = gain();
        setGain(0.0f);
        mute_ = true;
    } else {
        mute_ = false;
        setGain(preMuteGain_);
    }
}

void SDSoundSource::setEnabled(bool enabled)
{
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    if (!enabled) {
        // Disabling stops the source; enabling it again does not restart it.
        stop();
    }
}

}  // namespace audio
}  // namespace engine
