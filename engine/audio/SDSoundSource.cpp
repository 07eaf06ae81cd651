#include "engine/audio/SDSoundSource.h"

#include <utility>

#include "engine/audio/SDSoundEngine.h"

namespace engine {
namespace audio {

SDSoundSource::SDSoundSource(uint32_t sourceId, int sourceIndex, SDSoundEngine* engine)
    : sourceIndex_(sourceIndex), engine_(engine)
{
    lastError_ = engine_->getSourceParam(sourceId, SDSoundEngine::SourceParam::Gain, preMuteGain_);
}

// A device opened again after the old one went away may name the source otherwise.
uint32_t SDSoundSource::sourceId() const
{
    return engine_->sourceNameAt(sourceIndex_);
}

SDSoundSource::~SDSoundSource()
{
    engine_->soundSourcePreRelease(sourceIndex_);
}

void SDSoundSource::setPitch(float pitch)
{
    lastError_ = engine_->setSourceParam(sourceId(), SDSoundEngine::SourceParam::Pitch, pitch);
}

float SDSoundSource::pitch() const
{
    float value = 0.0f;
    lastError_ = engine_->getSourceParam(sourceId(), SDSoundEngine::SourceParam::Pitch, value);
    return value;
}

void SDSoundSource::setGain(float gain)
{
    if (mute_) {
        preMuteGain_ = gain;
        return;
    }
    lastError_ = engine_->setSourceParam(sourceId(), SDSoundEngine::SourceParam::Gain, gain);
}

float SDSoundSource::gain() const
{
    if (mute_) {
        return preMuteGain_;
    }
    float value = 0.0f;
    lastError_ = engine_->getSourceParam(sourceId(), SDSoundEngine::SourceParam::Gain, value);
    return value;
}

void SDSoundSource::setPan(float pan)
{
    lastError_ = engine_->setSourceParam(sourceId(), SDSoundEngine::SourceParam::Pan, pan);
}

float SDSoundSource::pan() const
{
    float value = 0.0f;
    lastError_ = engine_->getSourceParam(sourceId(), SDSoundEngine::SourceParam::Pan, value);
    return value;
}

void SDSoundSource::setLooping(bool looping)
{
    lastError_ = engine_->setSourceLooping(sourceId(), looping);
}

void SDSoundSource::setNumberOfLoops(int64_t loops)
{
    numberOfLoops_ = loops;
    lastError_ = engine_->setSourceLoops(sourceId(), soundId_, loops);
}

bool SDSoundSource::looping() const
{
    bool value = false;
    lastError_ = engine_->getSourceLooping(sourceId(), value);
    return value;
}

bool SDSoundSource::isPlaying() const
{
    return engine_->isSourcePlaying(sourceId());
}

bool SDSoundSource::play()
{
    if (!enabled_) {
        return false;
    }
    lastError_ = engine_->playSource(sourceId());
    return lastError_ == 0;
}

bool SDSoundSource::pause()
{
    lastError_ = engine_->pauseSource(sourceId());
    return lastError_ == 0;
}

bool SDSoundSource::stop()
{
    lastError_ = engine_->stopSource(sourceId());
    return lastError_ == 0;
}

bool SDSoundSource::rewind()
{
    lastError_ = engine_->rewindSource(sourceId());
    return lastError_ == 0;
}

bool SDSoundSource::setSoundId(int soundId)
{
    if (!engine_->soundSourceAttachToBuffer(sourceIndex_, soundId)) {
        lastError_ = engine_->lastErrorCode();
        return false;
    }
    soundId_ = soundId;
    if (numberOfLoops_ > 0) {
        setNumberOfLoops(numberOfLoops_);
    }
    return true;
}

float SDSoundSource::durationInSeconds() const
{
    return engine_->bufferDurationInSeconds(soundId_);
}

void SDSoundSource::setMute(bool mute)
{
    if (mute == mute_) {
        return;
    }
    if (mute) {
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
        stop();
    }
}

}  // namespace audio
}  // namespace engine
