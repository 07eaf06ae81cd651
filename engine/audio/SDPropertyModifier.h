#pragma once

#include <functional>

#include <memory>

#include "engine/audio/AudioNotifications.h"

namespace engine {
namespace audio {

class SDLongAudioSource;
class SDSoundEngine;
class SDSoundSource;

// Moves a value from start to end as t goes from 0 to 1.
class SDFloatInterpolator {
public:
    enum Type { kLinear = 0, kSmooth = 1, kExponential = 2 };

    SDFloatInterpolator(int interpolationType, float startVal, float endVal);

    // t of 1 or more (or not a number) gives the end value; an unknown type gives 0.
    float interpolate(float t) const;

    float start = 0.0f;
    float end = 0.0f;
    int interpolationType = kLinear;
};

// Fades one property of a target; the kinds below name the property and what stopping the
// target means once the fade is complete.
class SDPropertyModifier {
public:
    SDPropertyModifier(int interpolationType, float startVal, float endVal);
    virtual ~SDPropertyModifier() = default;

    // Below 1 sets the interpolated value; from 1 on sets the end value and, when asked to,
    // stops the target. A kind whose setter drops the modifier stops nothing.
    void modify(float t);

    float startValue() const { return startValue_; }
    void setStartValue(float value);
    float endValue() const { return endValue_; }
    void setEndValue(float value);
    int interpolationType() const { return interpolator_.interpolationType; }
    void setInterpolationType(int type) { interpolator_.interpolationType = type; }
    bool stopTargetWhenComplete() const { return stopTargetWhenComplete_; }
    void setStopTargetWhenComplete(bool stop) { stopTargetWhenComplete_ = stop; }

protected:
    virtual void setTargetProperty(float) {}
    virtual float getTargetProperty() const { return 0.0f; }
    virtual void stopTarget() {}

private:
    AudioLifeline lifeline_;  // tells modify whether the setter dropped the modifier
    SDFloatInterpolator interpolator_;
    float startValue_;
    float endValue_;
    bool stopTargetWhenComplete_ = false;
};

// Gain of a sound source; stopping stops the source.
class SDSoundSourceFader : public SDPropertyModifier {
public:
    SDSoundSourceFader(std::shared_ptr<SDSoundSource> target, int type, float startVal,
                       float endVal);

protected:
    void setTargetProperty(float value) override;
    float getTargetProperty() const override;
    void stopTarget() override;
    std::shared_ptr<SDSoundSource> target_;  // retained
};

// Pan of a sound source.
class SDSoundSourcePanner : public SDSoundSourceFader {
public:
    using SDSoundSourceFader::SDSoundSourceFader;

protected:
    void setTargetProperty(float value) override;
    float getTargetProperty() const override;
};

// Pitch of a sound source.
class SDSoundSourcePitchBender : public SDSoundSourceFader {
public:
    using SDSoundSourceFader::SDSoundSourceFader;

protected:
    void setTargetProperty(float value) override;
    float getTargetProperty() const override;
};

// Master gain of the sound engine; stopping stops every sound.
class SDSoundEngineFader : public SDPropertyModifier {
public:
    SDSoundEngineFader(SDSoundEngine* target, int type, float startVal, float endVal);

protected:
    void setTargetProperty(float value) override;
    float getTargetProperty() const override;
    void stopTarget() override;

private:
    SDSoundEngine* target_;  // weak: a listener may end the audio while the fader is kept
    std::function<bool()> targetLives_;
};

// Volume of a long audio source; stopping pauses it.
class SDLongAudioSourceFader : public SDPropertyModifier {
public:
    SDLongAudioSourceFader(SDLongAudioSource* target, int type, float startVal, float endVal);

protected:
    void setTargetProperty(float value) override;
    float getTargetProperty() const override;
    void stopTarget() override;

private:
    SDLongAudioSource* target_;  // weak: the audio manager owns its channels
};

}  // namespace audio
}  // namespace engine
