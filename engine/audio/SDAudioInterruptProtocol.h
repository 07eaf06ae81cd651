#pragma once

namespace engine {
namespace audio {

// Something that can be muted (silent but running) or disabled (stopped and refusing to play)
// together with others when the audio session is interrupted.
class SDAudioInterruptProtocol {
public:
    virtual ~SDAudioInterruptProtocol() = default;

    virtual bool mute() const = 0;
    virtual void setMute(bool mute) = 0;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
};

// The transport controls of anything that plays.
class SDAudioTransportProtocol {
public:
    virtual ~SDAudioTransportProtocol() = default;

    virtual bool play() = 0;
    virtual bool pause() = 0;
    virtual bool stop() = 0;
    virtual bool rewind() = 0;
};

}  // namespace audio
}  // namespace engine
