#pragma once

#include <functional>

namespace engine {

// Time and events as the frame driver sees them. The window's host pumps SDL; a headless host
// runs a virtual clock; tests drive a fake.
class FrameHost {
public:
    virtual ~FrameHost() = default;
    // Seconds on a steady clock.
    virtual double now() = 0;
    // Handles pending events, waiting for one at most this many seconds.
    virtual void waitEvents(double seconds) = 0;
    // Ends a wait early. Called from any thread.
    virtual void wake() {}
};

// Stands in for the display link: calls the frame function at a whole-number divisor of the
// 60 Hz display rate, only while the application is active, on the main thread. With a work
// function it runs a frame only when that frame has work, and sleeps in between until the
// work is due or an event comes.
class DirectorCaller {
public:
    using FrameFunction = std::function<void(float dt)>;
    // Seconds from the last frame until a frame has work (0: the next one; infinity: none
    // until an event).
    using WorkFunction = std::function<double()>;
    // Told how many seconds passed beyond the frame interval while nothing was due, just
    // before the frame that ends the sleep; that frame itself sees one frame interval.
    using IdleFunction = std::function<void(double seconds)>;

    // The display rate every interval divides, in frames per second.
    static constexpr double kDisplayRate = 60.0;
    // How long one wait for events lasts while no frame is due (inactive or stopped), seconds.
    static constexpr double kIdleWait = 0.1;
    // The longest single wait while frames have no work; the wait is simply taken again.
    static constexpr double kLongestWait = 0.5;

    static DirectorCaller* sharedDirectorCaller();
    // The shared instance if there is one; never makes one.
    static DirectorCaller* existingInstance();
    // Stops the loop and deletes the shared instance; called from inside run() (the director
    // ending during a frame), the loop is left first and the instance goes when run() returns.
    static void destroy();

    // Both are weak: the host outlives the driver's run.
    void setHost(FrameHost* host);
    FrameHost* getHost() const { return host_; }
    void setFrameFunction(FrameFunction frame) { frame_ = std::move(frame); }
    // Both empty (the default): a frame at every interval.
    void setWorkFunctions(WorkFunction untilWork, IdleFunction idle)
    {
        untilWork_ = std::move(untilWork);
        idle_ = std::move(idle);
    }
    // Ends the host's current wait early, from any thread: work was handed to the main thread.
    static void wakeUp();

    void startMainLoop();
    void stopMainLoop();
    bool isMainLoopRunning() const { return linkRunning_; }
    // Seconds per frame, in display refreshes truncated toward zero; never fewer than one.
    void setAnimationInterval(double seconds);
    // Display refreshes per frame.
    int getInterval() const { return interval_; }
    static int intervalForSeconds(double seconds);

    void appDidBecomeActive();
    void appDidBecomeInactive();
    bool isAppActive() const { return appActive_; }
    // Takes one frame interval off now, so the first frame after activation sees about one
    // interval, not the time spent inactive.
    void initLastDisplayTime();

    // One refresh the interval lets through, at the given time in seconds.
    void doCaller(double timestamp);

    // Waits for events and runs frames when due until quit() is called. Called while the loop
    // runs (from a frame), it returns at once.
    void run();
    void quit() { quitRequested_ = true; }
    bool isQuitRequested() const { return quitRequested_; }

private:
    DirectorCaller();
    void runFrames();
    double frameDuration() const { return interval_ / kDisplayRate; }
    double now() const;

    FrameHost* host_ = nullptr;  // weak: set by the application, outlives run()
    FrameFunction frame_;
    WorkFunction untilWork_;
    IdleFunction idle_;
    bool sleptPastFrame_ = false;  // the loop slept past a frame time for want of work
    int interval_ = 1;
    bool appActive_ = true;
    bool linkRunning_ = false;
    bool quitRequested_ = false;
    bool running_ = false;          // inside run()
    bool destroyWhenDone_ = false;  // destroy() came while running
    double lastDisplayTime_ = 0.0;  // seconds, the previous frame's timestamp
    double nextFrameTime_ = 0.0;    // seconds, when the link fires next
};

}  // namespace engine
