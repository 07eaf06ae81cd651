#pragma once

#include <cstdint>
#include <functional>

#include "engine/audio/SDAudioInterruptProtocol.h"

namespace engine {
namespace audio {

class SDSoundEngine;

// A handle on one source reserved from the sound engine: the source is locked against new
// sounds until the handle goes. Every OpenAL call keeps the error it left in lastError().
// The handle may outlive the engine (a listener ending the audio): its source went with the
// engine, and from then on plays are refused, getters answer as for a source with no name
// (lastError() AL_INVALID_NAME) and the handle's end touches nothing.
class SDSoundSource : public SDAudioInterruptProtocol, public SDAudioTransportProtocol {
public:
    SDSoundSource(uint32_t sourceId, int sourceIndex, SDSoundEngine* engine);
    ~SDSoundSource() override;
    SDSoundSource(const SDSoundSource&) = delete;
    SDSoundSource& operator=(const SDSoundSource&) = delete;

    void setPitch(float pitch);
    float pitch() const;
    // While muted only the gain to restore is stored, and reported.
    void setGain(float gain);
    float gain() const;
    // The x of the source position.
    void setPan(float pan);
    float pan() const;
    void setLooping(bool looping);
    bool looping() const;
    // 0 plays the buffer once, n > 0 n + 1 times, -1 for ever. Set while the source plays or
    // is paused, only "for ever" changes at once; a count takes effect at the next start.
    void setNumberOfLoops(int64_t loops);
    bool isPlaying() const;

    bool play() override;  // false while disabled
    bool pause() override;
    bool stop() override;
    bool rewind() override;

    // Attaches another buffer of the engine.
    bool setSoundId(int soundId);
    int soundId() const { return soundId_; }
    float durationInSeconds() const;

    bool mute() const override { return mute_; }
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;

    int lastError() const { return lastError_; }
    uint32_t sourceId() const;

private:
    friend class SDSoundEngine;

    // The engine while it lives; null once it has gone.
    SDSoundEngine* engine() const;

    mutable int lastError_ = 0;
    int sourceIndex_ = 0;
    mutable SDSoundEngine* engine_ = nullptr;  // weak; null once the engine is found gone
    std::function<bool()> engineLives_;
    int soundId_ = -1;
    int64_t numberOfLoops_ = 0;  // kept for a buffer attached later
    float preMuteGain_ = 1.0f;
    bool enabled_ = true;
    bool mute_ = false;
};

}  // namespace audio
}  // namespace engine
