#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Functions that other threads hand to the thread that runs the frames, behind a gate that
// says whether they are taken.
//
// The frames' queue (frames()) is the one the director's scheduler empties at the end of each
// tick. It is made on first use and never freed, so any thread may post to it at any moment:
// before a director exists, while one ends, after it has gone. A worker reaches it directly,
// never through Director::getInstance (which would make a director) nor through the director's
// scheduler (which the end frees). Its state follows the director:
//   kUnattended  no director runs frames (before the first, and once one has ended): a post
//                is refused, and nothing would ever run it; a caller that may run the function
//                itself does so, as it would without a director.
//   kOpen        a director runs frames: a post is queued and runs at the end of the next tick,
//                after those queued before it. A restart keeps the queue open: it outlives the
//                restart, and what is handed over meanwhile runs in the restarted director's
//                first tick.
//   kClosed      a director is ending: a post is refused, and what was queued has been dropped
//                unrun. Those answers are moot: the program is ending, and their callers must
//                neither run them nor wait for them.
// A scheduler that is not the director's has a queue of its own, open for its whole life.
//
// Who calls what: post, state and hasPending from any thread, at any time. open, close,
// setUnattended, takePending and setWakeFunction only from the thread that runs the frames
// (the director and the platform's frame driver), never from inside a posted function.
class MainThreadQueue {
public:
    enum class State { kUnattended, kOpen, kClosed };

    static constexpr size_t kReservedFunctions = 30;

    // The frames' queue; unattended until a director opens it.
    static MainThreadQueue& frames();

    // A queue of its own, open from the start.
    MainThreadQueue();
    explicit MainThreadQueue(State initial);
    MainThreadQueue(const MainThreadQueue&) = delete;
    MainThreadQueue& operator=(const MainThreadQueue&) = delete;

    // Queues the function when the queue is open, then calls the wake function. Returns the
    // state found: kOpen means queued. The function is taken only when queued; refused, it is
    // left to the caller as it was (see the states above for what to do with it).
    State post(std::function<void()>&& function);
    // The state now; by the time the caller acts on it another thread may have changed it, so
    // what post returns is what counts.
    State state() const;
    bool hasPending() const;

    // A director runs frames: posts are taken from now on.
    void open();
    // A director is ending: every later post is refused, and what is queued is dropped (and
    // destroyed here, on the calling thread). The wake function goes too: it belonged to the
    // frames driver of the director that ends. Returns how many functions were dropped.
    size_t close();
    // The director has gone: posts are refused as unattended.
    void setUnattended();
    // Everything queued so far, in queue order, leaving the queue empty.
    std::vector<std::function<void()>> takePending();
    // Called after each queued post, under the queue's lock, on the posting thread: it must be
    // safe on any thread and must not post.
    void setWakeFunction(std::function<void()> wake);

private:
    mutable std::mutex mutex_;  // guards everything below
    State state_;
    std::vector<std::function<void()>> functions_;
    std::function<void()> wake_;
};

}  // namespace engine
