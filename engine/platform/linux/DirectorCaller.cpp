#include "engine/platform/linux/DirectorCaller.h"

#include "engine/foundation/CallbackGuards.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <new>

namespace engine {

namespace {

DirectorCaller* s_sharedDirectorCaller = nullptr;
// Guards the shared instance and its host against wakeUp from other threads.
std::mutex s_wakeMutex;

}  // namespace

DirectorCaller* DirectorCaller::sharedDirectorCaller()
{
    if (s_sharedDirectorCaller == nullptr) {
        s_sharedDirectorCaller = new (std::nothrow) DirectorCaller();
    }
    return s_sharedDirectorCaller;
}

DirectorCaller* DirectorCaller::existingInstance()
{
    return s_sharedDirectorCaller;
}

void DirectorCaller::destroy()
{
    DirectorCaller* caller = s_sharedDirectorCaller;
    if (caller == nullptr) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(s_wakeMutex);
        s_sharedDirectorCaller = nullptr;
    }
    caller->stopMainLoop();
    if (caller->running_) {
        caller->quit();
        caller->destroyWhenDone_ = true;
        return;
    }
    delete caller;
}

DirectorCaller::DirectorCaller() = default;

void DirectorCaller::setHost(FrameHost* host)
{
    std::lock_guard<std::mutex> lock(s_wakeMutex);
    host_ = host;
}

void DirectorCaller::wakeUp()
{
    std::lock_guard<std::mutex> lock(s_wakeMutex);
    if (s_sharedDirectorCaller != nullptr && s_sharedDirectorCaller->host_ != nullptr) {
        s_sharedDirectorCaller->host_->wake();
    }
}

double DirectorCaller::now() const
{
    if (host_ != nullptr) {
        return host_->now();
    }
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void DirectorCaller::startMainLoop()
{
    stopMainLoop();
    linkRunning_ = true;
    // The link's first refresh comes at once; with the last display time one interval back,
    // the first frame's delta is one interval, not the clock's reading.
    initLastDisplayTime();
    nextFrameTime_ = now();
}

void DirectorCaller::stopMainLoop()
{
    linkRunning_ = false;
}

int DirectorCaller::intervalForSeconds(double seconds)
{
    // Truncated toward zero, as the display link's frame interval is. The seconds usually come
    // from a float: 1/60 s and 1/30 s as floats are a hair above one and two refreshes.
    const double refreshes = std::trunc(seconds * kDisplayRate);
    if (!(refreshes >= 1.0)) {
        return 1;
    }
    // A frame a minute is the slowest anything asks for.
    constexpr double kMaxRefreshes = 3600.0;
    return static_cast<int>(std::min(refreshes, kMaxRefreshes));
}

void DirectorCaller::setAnimationInterval(double seconds)
{
    stopMainLoop();
    interval_ = intervalForSeconds(seconds);
    // As with the display link it replaces, this starts the loop even when it was stopped.
    startMainLoop();
}

void DirectorCaller::appDidBecomeActive()
{
    initLastDisplayTime();
    appActive_ = true;
}

void DirectorCaller::appDidBecomeInactive()
{
    appActive_ = false;
}

void DirectorCaller::initLastDisplayTime()
{
    lastDisplayTime_ = now() - interval_ / kDisplayRate;
}

void DirectorCaller::doCaller(double timestamp)
{
    if (!appActive_) {
        return;
    }
    const double dt = timestamp - lastDisplayTime_;
    lastDisplayTime_ = timestamp;
    // The functions run as copies: one may set the caller's functions again while it runs.
    if (frame_) {
        callCopy(frame_, static_cast<float>(dt));
    }
}

void DirectorCaller::run()
{
    // Asked again from inside a frame or a wait: the loop already runs, and a second one
    // inside it would free this driver under the first when it ends.
    if (running_) {
        return;
    }
    quitRequested_ = false;
    running_ = true;
    runFrames();
    running_ = false;
    if (destroyWhenDone_) {
        delete this;  // nothing of this object is touched after this line
    }
}

void DirectorCaller::runFrames()
{
    while (!quitRequested_) {
        if (!linkRunning_ || !appActive_ || host_ == nullptr) {
            if (host_ == nullptr) {
                return;  // nothing to wait on: no window
            }
            sleptPastFrame_ = false;
            host_->waitEvents(kIdleWait);
            if (linkRunning_) {
                nextFrameTime_ = host_->now();
            }
            continue;
        }
        const double current = host_->now();
        double due = nextFrameTime_;
        const double untilWork = untilWork_ ? callCopy(untilWork_) : 0.0;
        const bool idle = untilWork > 0.0 && lastDisplayTime_ + untilWork > nextFrameTime_;
        if (idle) {
            due = lastDisplayTime_ + untilWork;  // infinity: only an event ends the sleep
        }
        if (current < due) {
            sleptPastFrame_ = sleptPastFrame_ || idle;
            host_->waitEvents(std::min(due - current, idle ? kLongestWait : due - current));
            continue;
        }
        if (sleptPastFrame_) {
            // The frames skipped while nothing was due would have done nothing but move the
            // timers' clocks; this frame runs as the next of them would have, one interval
            // after the last, and the rest is handed on as idle time.
            sleptPastFrame_ = false;
            const double skipped = current - nextFrameTime_;
            if (skipped > 0.0) {
                if (idle_) {
                    callCopy(idle_, skipped);
                }
                lastDisplayTime_ += skipped;
            }
            nextFrameTime_ = current + frameDuration();
            doCaller(current);
            continue;
        }
        // A late frame is stamped with the time it really runs, so dt stays true.
        const double timestamp =
            current - nextFrameTime_ < frameDuration() ? nextFrameTime_ : current;
        nextFrameTime_ = timestamp + frameDuration();
        doCaller(timestamp);
    }
}

}  // namespace engine
