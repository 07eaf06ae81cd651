#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioNotifications.h"
#include "engine/audio/SDAudioInterruptProtocol.h"

namespace engine {
namespace audio {

// Mutes or disables a set of audio objects together; a member added later takes the group's
// current state. A member may, as it is told, leave the group, add members, or drop the group:
// the group tells the members it had when it began, held until the end, skipping any that left
// meanwhile, and stops once it is gone itself.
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
    // Tells every member the group had when it began, while it is a member and the group lives.
    void tellMembers(void (SDAudioInterruptProtocol::*set)(bool), bool value);

    AudioLifeline lifeline_;  // tells a walk whether a member dropped the group
    bool mute_ = false;
    bool enabled_ = true;
    std::vector<std::shared_ptr<SDAudioInterruptProtocol>> children_;
};

}  // namespace audio
}  // namespace engine
