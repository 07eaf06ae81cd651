/*
 * Keeps the group's mute and enabled flags and passes each change to its members, checking at each
 * step whether a member dropped the group while being told. A new member first takes the group's
 * current flags. tellMembers walks a copy of the member list, so members that leave or join during
 * the walk do not upset the loop.
 */
#include "engine/audio/SDAudioInterruptTargetGroup.h"

#include <algorithm>

namespace engine {
namespace audio {

SDAudioInterruptTargetGroup::SDAudioInterruptTargetGroup()
{
    children_.reserve(kInitialCapacity);
}

void SDAudioInterruptTargetGroup::addAudioInterruptTarget(
    std::shared_ptr<SDAudioInterruptProtocol> target)
{
    if (!target) {
        return;
    }
    // setMute may run member code that destroys the group; the pulse answers false once it has, so
    // no field is touched after that. A target is stored only when both calls leave the group
    // alive.
    const std::function<bool()> alive = lifeline_.pulse();
    target->setMute(mute_);
    if (!alive()) {
        return;
    }
    target->setEnabled(enabled_);
    if (alive()) {
        children_.push_back(std::move(target));
    }
}

void SDAudioInterruptTargetGroup::removeAudioInterruptTarget(const SDAudioInterruptProtocol* target)
{
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [target](const std::shared_ptr<SDAudioInterruptProtocol>& c) {
                                       return c.get() == target;
                                   }),
                    children_.end());
}

void SDAudioInterruptTargetGroup::tellMembers(void (SDAudioInterruptProtocol::*set)(bool),
                                              bool value)
{
    const std::function<bool()> alive = lifeline_.pulse();
    // A member erasing itself or adding others changes children_, not this copy. The find below
    // skips any copied member that has since left.
    const std::vector<std::shared_ptr<SDAudioInterruptProtocol>> members = children_;
    for (const auto& member : members) {
        if (!alive()) {
            return;
        }
        if (std::find(children_.begin(), children_.end(), member) != children_.end()) {
            ((*member).*set)(value);
        }
    }
}

void SDAudioInterruptTargetGroup::setMute(bool mute)
{
    // An unchanged value tells nobody, so repeated calls cost nothing and members are not told
    // twice.
    if (mute == mute_) {
        return;
    }
    mute_ = mute;
    tellMembers(&SDAudioInterruptProtocol::setMute, mute);
}

void SDAudioInterruptTargetGroup::setEnabled(bool enabled)
{
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    tellMembers(&SDAudioInterruptProtocol::setEnabled, enabled);
}

}  // namespace audio
}  // namespace engine
