#include "engine/audio/AudioSession.h"

namespace engine {
namespace audio {

namespace {

std::shared_ptr<AudioSession>& sharedSession()
{
    static std::shared_ptr<AudioSession> session = std::make_shared<AudioSession>();
    return session;
}

}  // namespace

bool AudioSession::setCategory(Category category)
{
    category_ = category;
    return true;
}

bool AudioSession::setActive(bool active)
{
    active_ = active;
    return true;
}

AudioSession* AudioSession::shared()
{
    return sharedSession().get();
}

std::shared_ptr<AudioSession> AudioSession::sharedHeld()
{
    return sharedSession();
}

void AudioSession::setShared(std::shared_ptr<AudioSession> session)
{
    sharedSession() = session ? std::move(session) : std::make_shared<AudioSession>();
}

}  // namespace audio
}  // namespace engine
