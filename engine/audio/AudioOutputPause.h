#pragma once

#include <AL/alc.h>
#include <AL/alext.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>

namespace engine {
namespace audio {

// Stops an OpenAL device's mixer while nothing plays on it and starts it again before the next
// sound, through OpenAL Soft's device pause. A running mixer wakes some 86 times a second
// (44100 / 512) to mix silence; a still program should not pay for that.
//
// Its owner tells it what plays: wake() before a source starts, review() after anything that
// changes what plays. When the last sound's end is known, one watcher thread sleeps until then
// and reviews again; nothing polls. Where the device lacks the extensions (pausing the device,
// a context of the calling thread's own) every call does nothing and the mixer runs as it
// always did.
//
// wake, review and the watcher's call of onDeadline must be serialised by the owner (one lock
// held around each, and taken by onDeadline): that keeps "the last sound has just ended" and
// "a new one starts" from crossing, so the device is never paused under a playing source.
class AudioOutputPause {
public:
    // What review's measure answers: seconds until every sound now playing has ended, or one
    // of these.
    static constexpr double kNothingPlays = -1.0;
    static constexpr double kPlaysOn = std::numeric_limits<double>::infinity();  // one loops
    // Looked again this long after the last sound's expected end: by then the output's own
    // buffer (tens of milliseconds) has played out, so pausing cuts nothing short.
    static constexpr double kAfterEndSeconds = 0.2;

    using Measure = std::function<double()>;

    // The device and context stay the caller's and must outlive this object. onDeadline is
    // called on the watcher thread, with the context current to that thread, when the last
    // sound should have ended; it is expected to take the owner's lock and call review.
    AudioOutputPause(ALCdevice* device, ALCcontext* context, std::function<void()> onDeadline);
    // Stops the watcher; the device is left as it is (closing it stops a running mixer).
    ~AudioOutputPause();
    AudioOutputPause(const AudioOutputPause&) = delete;
    AudioOutputPause& operator=(const AudioOutputPause&) = delete;

    // Whether the device can be paused at all.
    bool available() const { return pause_ != nullptr; }
    // Whether the mixer is stopped now.
    bool paused() const;

    // Before a source starts: the mixer runs, so the sound's first samples are mixed on time.
    void wake();
    // After what plays changed: measure runs with the context current to the calling thread
    // (whatever context the thread had is given back afterwards). Nothing plays: the mixer
    // stops. A sound with a known end: the watcher looks again then.
    void review(const Measure& measure);

private:
    using Clock = std::chrono::steady_clock;

    void resumeLocked();  // under mutex_
    void watch();
    void stopWatcher();
    static void stopWatchersAtExit();

    ALCdevice* device_;
    ALCcontext* context_;
    std::function<void()> onDeadline_;
    LPALCDEVICEPAUSESOFT pause_ = nullptr;  // null: the device cannot be paused
    LPALCDEVICERESUMESOFT resume_ = nullptr;
    PFNALCSETTHREADCONTEXTPROC setThreadContext_ = nullptr;
    PFNALCGETTHREADCONTEXTPROC getThreadContext_ = nullptr;

    mutable std::mutex mutex_;  // guards what follows
    std::condition_variable changed_;
    bool paused_ = false;
    bool hasDeadline_ = false;
    Clock::time_point deadline_;
    bool stopping_ = false;
    std::thread watcher_;  // only when available()
};

}  // namespace audio
}  // namespace engine
