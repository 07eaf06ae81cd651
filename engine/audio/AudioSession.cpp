#include "engine/audio/AudioSession.h"

#include "engine/foundation/Lasting.h"

#include <mutex>

namespace engine {
namespace audio {

namespace {

// The manager's initialiser asks for the session on a thread of its own while the frames'
// thread may put another in.
struct SharedSession {
    std::mutex mutex;
    std::shared_ptr<AudioSession> session = std::make_shared<AudioSession>();  // guarded
};

SharedSession& sharedSession()
{
    static Lasting<SharedSession> shared;
    return *shared;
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
    return sharedHeld().get();
}

std::shared_ptr<AudioSession> AudioSession::sharedHeld()
{
    SharedSession& shared = sharedSession();
    std::lock_guard<std::mutex> lock(shared.mutex);
    return shared.session;
}

void AudioSession::setShared(std::shared_ptr<AudioSession> session)
{
    std::shared_ptr<AudioSession> replaced;  // goes outside the lock: its end is a caller's
    SharedSession& shared = sharedSession();
    std::lock_guard<std::mutex> lock(shared.mutex);
    replaced = std::move(shared.session);
    shared.session = session ? std::move(session) : std::make_shared<AudioSession>();
}

}  // namespace audio
}  // namespace engine
