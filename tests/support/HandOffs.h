#pragma once

#include "engine/foundation/Scheduler.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace testsupport {

// Counts the functions other threads hand to a scheduler for the main thread (it hears of each
// through the scheduler's wake function), so a test waits for the hand-off itself and then
// ticks once, instead of ticking and sleeping until something shows. What it counts with
// outlives it and the scheduler both, so either may go first.
class HandOffs {
public:
    explicit HandOffs(engine::Scheduler* scheduler) : state_(std::make_shared<State>())
    {
        std::shared_ptr<State> state = state_;
        scheduler->setWakeFunction([state] {
            std::lock_guard<std::mutex> lock(state->mutex);
            ++state->count;
            state->handedOff.notify_all();
        });
    }

    // Returns once this many functions have been handed over in all.
    void waitFor(int count)
    {
        std::unique_lock<std::mutex> lock(state_->mutex);
        state_->handedOff.wait(lock, [this, count] { return state_->count >= count; });
    }
    int count()
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->count;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable handedOff;
        int count = 0;
    };
    std::shared_ptr<State> state_;
};

}  // namespace testsupport
