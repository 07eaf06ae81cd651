#pragma once

#include <AL/alc.h>
#include <AL/alext.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>

#include "engine/audio/ThreadContext.h"

namespace engine {
namespace audio {

// Stops an OpenAL device's mixer once nothing has played on it for a few seconds, and starts it
// again before the next sound, through OpenAL Soft's device pause. A running mixer wakes some 86
// times a second (44100 / 512) to mix silence; a still program should not pay for that. It rests
// only after seconds of silence, as a phone's mixer stands by: each pause lets the desktop's
// sound server put the output to sleep, and an output that wakes slowly would make every sound
// after a short pause late.
//
// Its owner tells it what plays: wake() before a source starts, review() after anything that
// changes what plays. One watcher thread sleeps until the output is due to rest, and then asks
// its owner to review again; nothing polls. Where the device lacks the extensions (pausing the
// device, a context of the calling thread's own) every call does nothing and the mixer runs as
// it always did.
//
// wake, review and the watcher's call of onDeadline must be serialised by the owner (one lock
// held around each, and taken by onDeadline): that keeps "the output has rested long enough" and
// "a new sound starts" from crossing, so the device is never paused under a playing source.
class AudioOutputPause {
public:
    static constexpr double kNothingPlays = -1.0;
    static constexpr double kPlaysOn = std::numeric_limits<double>::infinity();  // one loops
    // Seconds of silence after which the mixer stops.
    static constexpr double kRestAfterSeconds = 3.0;
    // While the mixer runs, the watcher looks this often whether the device is still there (a
    // headset pulled out, a sound server gone); a rested mixer writes nothing and cannot lose it.
    static constexpr double kConnectionCheckSeconds = 1.0;

    // What review's measure answers.
    struct Outlook {
        // Seconds until every sound now playing has ended, kNothingPlays or kPlaysOn.
        double untilQuiet = kNothingPlays;
    };
    using Measure = std::function<Outlook()>;

    // The device and context stay the caller's and must outlive this object. onDeadline is
    // called on the watcher thread, with the context current to that thread, when the output
    // is due to rest or the device was found gone; it is
    // expected to take the owner's lock and call review.
    AudioOutputPause(ALCdevice* device, ALCcontext* context, std::function<void()> onDeadline);
    // Stops the watcher; the device is left as it is (closing it stops a running mixer).
    ~AudioOutputPause();
    AudioOutputPause(const AudioOutputPause&) = delete;
    AudioOutputPause& operator=(const AudioOutputPause&) = delete;

    // Whether the device can be paused at all.
    bool available() const { return pause_ != nullptr; }
    // Whether the mixer is stopped now.
    bool paused() const;
    // Seconds from now until the mixer stops if nothing starts meanwhile: 0 when it is
    // stopped, kPlaysOn while a sound with no known end plays (or the device cannot pause).
    double secondsUntilRest() const;

    // Before a source starts: the mixer runs, so the sound's first samples are mixed on time.
    void wake();
    // After what plays changed: measure runs with the context current to the calling thread
    // (whatever context the thread had is given back afterwards). Nothing plays: the mixer
    // stops once kRestAfterSeconds have passed since the last sound ended or was stopped. A
    // sound with a known end: the watcher looks again kRestAfterSeconds after it.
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
    ThreadContext::Functions threadContext_;

    mutable std::mutex mutex_;  // guards what follows
    std::condition_variable changed_;
    bool paused_ = false;
    bool resting_ = false;  // the mixer stops at restAt_ unless a sound starts
    Clock::time_point restAt_;
    Clock::time_point checkAt_;  // while the mixer runs: when to look at the device again
    bool stopping_ = false;
    std::thread watcher_;  // only when available()
};

}  // namespace audio
}  // namespace engine
