#pragma once

#include <memory>
#include <string>

namespace engine {
namespace audio {

// The process's audio session: how its sound mixes with other programs and whether it is
// active. A desktop has no such arbiter, so the default session accepts every request and
// only records it; tests put in a session that refuses, through setShared.
class AudioSession {
public:
    enum class Category { SoloAmbient, Ambient, Playback, PlayAndRecord };

    virtual ~AudioSession() = default;

    virtual bool setCategory(Category category);
    virtual bool setActive(bool active);
    virtual bool isOtherAudioPlaying() const { return false; }
    // Empty when no output is connected.
    virtual std::string currentRouteName() const { return "default"; }

    Category category() const { return category_; }
    bool isActive() const { return active_; }

    // The three from any thread: the manager's initialiser asks for the session on a thread of
    // its own. A session's own calls come on the thread that makes or drives the manager.
    static AudioSession* shared();
    // The same, held: a session replaced from inside one of its own calls lives until the
    // caller's expression is over.
    static std::shared_ptr<AudioSession> sharedHeld();
    // Null restores the default session.
    static void setShared(std::shared_ptr<AudioSession> session);

protected:
    Category category_ = Category::SoloAmbient;
    bool active_ = false;
};

}  // namespace audio
}  // namespace engine
