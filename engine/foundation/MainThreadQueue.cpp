#include "engine/foundation/MainThreadQueue.h"

#include <utility>

namespace engine {

MainThreadQueue& MainThreadQueue::frames()
{
    // Never destroyed: threads may post while the program exits, after static destructors.
    static MainThreadQueue* queue = new MainThreadQueue(State::kUnattended);
    return *queue;
}

MainThreadQueue::MainThreadQueue() : MainThreadQueue(State::kOpen) {}

MainThreadQueue::MainThreadQueue(State initial) : state_(initial)
{
    functions_.reserve(kReservedFunctions);
}

MainThreadQueue::State MainThreadQueue::post(std::function<void()>&& function)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != State::kOpen) {
        return state_;
    }
    functions_.push_back(std::move(function));
    // Under the lock: the tick that takes the function finds the wake already done.
    if (wake_) {
        wake_();
    }
    return State::kOpen;
}

MainThreadQueue::State MainThreadQueue::state() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return state_;
}

bool MainThreadQueue::hasPending() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return !functions_.empty();
}

void MainThreadQueue::open()
{
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = State::kOpen;
}

size_t MainThreadQueue::close()
{
    std::vector<std::function<void()>> dropped;
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        state_ = State::kClosed;
        dropped.swap(functions_);
        wake.swap(wake_);
    }
    // Destroyed outside the lock: what they hold may post or log as it goes.
    return dropped.size();
}

void MainThreadQueue::setUnattended()
{
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = State::kUnattended;
}

std::vector<std::function<void()>> MainThreadQueue::takePending()
{
    std::vector<std::function<void()>> taken;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!functions_.empty()) {
        taken.swap(functions_);
        functions_.reserve(kReservedFunctions);
    }
    return taken;
}

void MainThreadQueue::setWakeFunction(std::function<void()> wake)
{
    std::lock_guard<std::mutex> lock(mutex_);
    wake_ = std::move(wake);
}

}  // namespace engine
