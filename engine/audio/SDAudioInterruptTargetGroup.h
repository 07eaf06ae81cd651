#pragma once

#include <memory>
#include <vector>

#include "engine/audio/SDAudioInterruptProtocol.h"

namespace engine {
namespace audio {

// Mutes or disables a set of audio objects together; a member added later takes the group's
// current state.
class SDAudioInterruptTargetGroup : public SDAudioInterruptProtocol {
public:
    static constexpr size_t kInitialCapacity = 32;

    SDAudioInterruptTargetGroup();

    void addAudioInterruptTarget(std::shared_ptr<SDAudioInterruptProtocol> target);
    // Removes that very object.
    void removeAudioInterruptTarget(const SDAudioInterruptProtocol* target);

    bool mute() const override { return mute_; }
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;

private:
    bool mute_ = false;
    bool enabled_ = true;
    std::vector<std::shared_ptr<SDAudioInterruptProtocol>> children_;
};

}  // namespace audio
}  // namespace engine
