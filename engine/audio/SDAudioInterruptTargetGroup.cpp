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
    target->setMute(mute_);
    target->setEnabled(enabled_);
    children_.push_back(std::move(target));
}

void SDAudioInterruptTargetGroup::removeAudioInterruptTarget(const SDAudioInterruptProtocol* target)
{
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [target](const std::shared_ptr<SDAudioInterruptProtocol>& c) {
                                       return c.get() == target;
                                   }),
                    children_.end());
}

void SDAudioInterruptTargetGroup::setMute(bool mute)
{
    if (mute == mute_) {
        return;
    }
    mute_ = mute;
    for (const auto& child : children_) {
        child->setMute(mute);
    }
}

void SDAudioInterruptTargetGroup::setEnabled(bool enabled)
{
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    for (const auto& child : children_) {
        child->setEnabled(enabled);
    }
}

}  // namespace audio
}  // namespace engine
