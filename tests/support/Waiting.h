#pragma once

#include "engine/foundation/Scheduler.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace testsupport {

// A gate a worker task waits at until the test opens it.
class Gate {
public:
    void open()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        condition_.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        condition_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    bool open_ = false;
};

// Ticks the scheduler with a zero delta until done holds, pausing between ticks while the
// workers finish on their own time. Bounded at 20000 ticks, so a broken worker fails the test
// instead of hanging it; returns done().
template <class Predicate>
bool tickUntil(engine::Scheduler& scheduler, Predicate done,
               std::chrono::microseconds pause = std::chrono::microseconds(100))
{
    for (int i = 0; i < 20000 && !done(); ++i) {
        scheduler.update(0.0f);
        std::this_thread::sleep_for(pause);
    }
    return done();
}

}  // namespace testsupport
