/*
 * Interpolates a float along a linear, smoothstep or exponential curve and applies it through
 * per-target hooks. A modifier's modify takes t from 0 to 1: below 1 it sets the curve's value,
 * and from 1 on it sets the exact end value and, when asked, stops the target. The fader kinds
 * bind the hooks to a sound source's gain, pan or pitch, the engine's master gain, or a long
 * source's volume; stopping a long source pauses it.
 */
#include "engine/audio/SDPropertyModifier.h"

#include <cmath>

#include "engine/audio/SDLongAudioSource.h"
#include "engine/audio/SDSoundEngine.h"
#include "engine/audio/SDSoundSource.h"

namespace engine {
namespace audio {

namespace {

constexpr float kExponentialSteepness = 10.0f;
constexpr float kExponentialOffset = 0.001f;  // so the rising curve starts near, not at, 0

}  // namespace

SDFloatInterpolator::SDFloatInterpolator(int type, float startVal, float endVal)
    : start(startVal), end(endVal), interpolationType(type)
{
}

float SDFloatInterpolator::interpolate(float t) const
{
    // Written as "not less than" so that a NaN t also lands on the end value.
    if (!(t < 1.0f)) {
        return end;
    }
    float range = end - start;
    switch (interpolationType) {
        case kLinear:
            return start + range * t;
        case kSmooth:
            // Smoothstep, 3t² − 2t³, is flat at both ends; t = 0.5 gives exactly the midpoint.
            return start + range * t * t * (3.0f - 2.0f * t);
        case kExponential:
            if (end > start) {
                if (t == 0.0f) {
                    return start;
                }
                // The rising curve is 2^(10(t−1)) − 0.001 of the range. For example, t = 0.5 gives
                // 0.03125 − 0.001 = 0.03025 of the way, and t = 0 is caught above as exactly
                // start.
                return start + range * (std::pow(2.0f, kExponentialSteepness * (t - 1.0f)) -
                                        kExponentialOffset);
            }
            // A falling (or flat) fade uses 1 − 2^(−10t), which is quick at first: t = 0.5 gives
            // 0.96875 of the range.
            return start + range * (1.0f - std::pow(2.0f, -kExponentialSteepness * t));
        default:
            return 0.0f;
    }
}

SDPropertyModifier::SDPropertyModifier(int type, float startVal, float endVal)
    : interpolator_(type, startVal, endVal), startValue_(startVal), endValue_(endVal)
{
}

void SDPropertyModifier::modify(float t)
{
    if (t < 1.0f) {
        setTargetProperty(interpolator_.interpolate(t));
        return;
    }
    // Taken before the setter, which may drop this modifier; the pulse then reports it gone, and
    // nothing else touches the modifier or its target.
    const std::function<bool()> alive = lifeline_.pulse();
    setTargetProperty(endValue_);
    if (alive() && stopTargetWhenComplete_) {
        stopTarget();
    }
}

void SDPropertyModifier::setStartValue(float value)
{
    // Stored in both the modifier and its interpolator, so the value read back and the curve
    // agree.
    startValue_ = value;
    interpolator_.start = value;
}

void SDPropertyModifier::setEndValue(float value)
{
    endValue_ = value;
    interpolator_.end = value;
}

SDSoundSourceFader::SDSoundSourceFader(std::shared_ptr<SDSoundSource> target, int type,
                                       float startVal, float endVal)
    : SDPropertyModifier(type, startVal, endVal), target_(std::move(target))
{
}

void SDSoundSourceFader::setTargetProperty(float value)
{
    target_->setGain(value);
}

float SDSoundSourceFader::getTargetProperty() const
{
    return target_->gain();
}

void SDSoundSourceFader::stopTarget()
{
    target_->stop();
}

void SDSoundSourcePanner::setTargetProperty(float value)
{
    target_->setPan(value);
}

float SDSoundSourcePanner::getTargetProperty() const
{
    return target_->pan();
}

void SDSoundSourcePitchBender::setTargetProperty(float value)
{
    target_->setPitch(value);
}

float SDSoundSourcePitchBender::getTargetProperty() const
{
    return target_->pitch();
}

SDSoundEngineFader::SDSoundEngineFader(SDSoundEngine* target, int type, float startVal,
                                       float endVal)
    : SDPropertyModifier(type, startVal, endVal),
      target_(target),
      targetLives_(target->lifeline())
{
}

// Once the audio has ended, the fader changes nothing and reads as silent.
void SDSoundEngineFader::setTargetProperty(float value)
{
    if (targetLives_()) {
        target_->setMasterGain(value);
    }
}

float SDSoundEngineFader::getTargetProperty() const
{
    return targetLives_() ? target_->masterGain() : 0.0f;
}

void SDSoundEngineFader::stopTarget()
{
    if (targetLives_()) {
        target_->stopAllSounds();
    }
}

SDLongAudioSourceFader::SDLongAudioSourceFader(SDLongAudioSource* target, int type, float startVal,
                                               float endVal)
    : SDPropertyModifier(type, startVal, endVal), target_(target)
{
}

void SDLongAudioSourceFader::setTargetProperty(float value)
{
    target_->setVolume(value);
}

float SDLongAudioSourceFader::getTargetProperty() const
{
    return target_->volume();
}

void SDLongAudioSourceFader::stopTarget()
{
    target_->pause();
}

}  // namespace audio
}  // namespace engine
