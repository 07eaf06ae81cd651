#include "engine/audio/AudioOutputPause.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/audio/ThreadContext.h"
#include "engine/foundation/Log.h"

namespace engine {
namespace audio {

namespace {

// The pauses whose watcher runs. A program may end without destroying its sound engine; its
// watcher must then be stopped before OpenAL's own clean-up at exit, which runs after every
// handler the program registered, or a deadline falling due meanwhile would call into a
// library already torn down.
struct Watchers {
    std::mutex mutex;
    std::vector<AudioOutputPause*> running;
};

Watchers& watchers()
{
    static Watchers* instance = new Watchers();  // never destroyed: used until the very end
    return *instance;
}

}  // namespace

// Under the list's lock, so that no pause is destroyed meanwhile; a watcher never takes it.
void AudioOutputPause::stopWatchersAtExit()
{
    std::lock_guard<std::mutex> lock(watchers().mutex);
    for (AudioOutputPause* pause : watchers().running) {
        pause->stopWatcher();
    }
    watchers().running.clear();
}

AudioOutputPause::AudioOutputPause(ALCdevice* device, ALCcontext* context,
                                   std::function<void()> onDeadline)
    : device_(device), context_(context), onDeadline_(std::move(onDeadline))
{
    if (device_ == nullptr || context_ == nullptr ||
        alcIsExtensionPresent(device_, "ALC_SOFT_pause_device") != ALC_TRUE) {
        return;
    }
    pause_ = reinterpret_cast<LPALCDEVICEPAUSESOFT>(
        alcGetProcAddress(device_, "alcDevicePauseSOFT"));
    resume_ = reinterpret_cast<LPALCDEVICERESUMESOFT>(
        alcGetProcAddress(device_, "alcDeviceResumeSOFT"));
    threadContext_ = ThreadContext::Functions::of(device_);
    if (pause_ != nullptr && resume_ != nullptr && threadContext_.available()) {
        try {
            watcher_ = std::thread([this] { watch(); });
            std::lock_guard<std::mutex> lock(watchers().mutex);
            static const bool atExit = std::atexit(stopWatchersAtExit) == 0;
            (void)atExit;
            watchers().running.push_back(this);
            return;
        } catch (const std::system_error&) {
            // Without a watcher nothing would notice the last sound's end.
            log("AudioOutputPause: no watcher thread; the mixer runs while nothing plays");
        }
    }
    pause_ = nullptr;
}

AudioOutputPause::~AudioOutputPause()
{
    {
        std::lock_guard<std::mutex> lock(watchers().mutex);
        std::vector<AudioOutputPause*>& running = watchers().running;
        running.erase(std::remove(running.begin(), running.end(), this), running.end());
    }
    stopWatcher();
}

void AudioOutputPause::stopWatcher()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (watcher_.joinable()) {
        watcher_.join();
    }
}

bool AudioOutputPause::paused() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return paused_;
}

void AudioOutputPause::wake()
{
    if (!available()) {
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    resumeLocked();
}

void AudioOutputPause::resumeLocked()
{
    if (!paused_) {
        return;
    }
    resume_(device_);
    paused_ = false;
    if (ALCenum error = alcGetError(device_); error != ALC_NO_ERROR) {
        log("AudioOutputPause: the device did not start again (error %d)", error);
    }
}

namespace {

std::chrono::steady_clock::time_point after(std::chrono::steady_clock::time_point from,
                                            double seconds)
{
    return from + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                      std::chrono::duration<double>(seconds));
}

}  // namespace

double AudioOutputPause::secondsUntilRest() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (paused_) {
        return 0.0;
    }
    if (!resting_) {
        return kPlaysOn;
    }
    return std::max(0.0, std::chrono::duration<double>(restAt_ - Clock::now()).count());
}

void AudioOutputPause::review(const Measure& measure)
{
    if (!available()) {
        return;
    }
    Outlook outlook;
    {
        ThreadContext own(threadContext_, context_);
        outlook = measure();
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const Clock::time_point now = Clock::now();
        if (outlook.untilQuiet >= 0.0) {
            resting_ = outlook.untilQuiet < kPlaysOn;
            if (resting_) {
                restAt_ = after(now, outlook.untilQuiet + kRestAfterSeconds);
            }
            // Only a source started without wake() finds the mixer stopped; it plays late,
            // but it plays.
            resumeLocked();
        } else if (paused_) {
            resting_ = false;
        } else {
            // The silence began at the latest now; it may have begun earlier, when the last
            // sound ended on its own.
            Clock::time_point restAt = after(now, kRestAfterSeconds);
            if (resting_ && restAt_ < restAt) {
                restAt = restAt_;
            }
            resting_ = restAt > now;
            if (resting_) {
                restAt_ = restAt;
            } else {
                pause_(device_);
                paused_ = true;
            }
        }
    }
    changed_.notify_all();  // a deadline given up is simply found gone when it comes
}

void AudioOutputPause::watch()
{
    // This thread only ever measures this device's sources.
    threadContext_.set(context_);
    std::unique_lock<std::mutex> lock(mutex_);
    checkAt_ = after(Clock::now(), kConnectionCheckSeconds);
    while (!stopping_) {
        if (!resting_ && paused_) {
            changed_.wait(lock);
            checkAt_ = after(Clock::now(), kConnectionCheckSeconds);
            continue;
        }
        Clock::time_point due = Clock::time_point::max();
        bool checking = false;
        if (!paused_) {
            due = checkAt_;
            checking = true;
        }
        if (resting_ && restAt_ <= due) {
            due = restAt_;
            checking = false;
        }
        const Clock::time_point now = Clock::now();
        if (now < due) {
            changed_.wait_until(lock, due);
            continue;
        }
        if (checking) {
            checkAt_ = after(now, kConnectionCheckSeconds);
            ALCint connected = ALC_TRUE;
            alcGetIntegerv(device_, ALC_CONNECTED, 1, &connected);
            if (connected != ALC_FALSE) {
                continue;
            }
        }
        lock.unlock();
        onDeadline_();  // takes the owner's lock, then review takes mutex_
        lock.lock();
        // The review has moved the rest past now if it still stands; one left standing would
        // be looked at again and again.
        if (resting_ && restAt_ <= due) {
            resting_ = false;
        }
    }
    lock.unlock();
    threadContext_.set(nullptr);
}

}  // namespace audio
}  // namespace engine
