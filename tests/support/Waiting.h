#pragma once

#include "engine/foundation/Scheduler.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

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

// A thread that does its part only when the test lets it (go), and is joined right there: a
// race between it and the main thread comes out the same way in every run, at the point the
// test chose. Never let go, it does nothing and is joined when it goes.
class WorkerAt {
public:
    explicit WorkerAt(std::function<void()> part) : part_(std::move(part))
    {
        thread_ = std::thread([this] {
            std::unique_lock<std::mutex> lock(mutex_);
            condition_.wait(lock, [this] { return released_; });
            const bool run = run_;
            lock.unlock();
            if (run) {
                part_();
            }
        });
    }
    ~WorkerAt() { release(false); }
    WorkerAt(const WorkerAt&) = delete;
    WorkerAt& operator=(const WorkerAt&) = delete;

    // Lets the worker do its part and waits until it has.
    void go() { release(true); }

private:
    void release(bool run)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (released_) {
                return;
            }
            released_ = true;
            run_ = run;
        }
        condition_.notify_all();
        thread_.join();
    }

    std::function<void()> part_;
    std::mutex mutex_;
    std::condition_variable condition_;
    bool released_ = false;
    bool run_ = false;
    std::thread thread_;
};

// A cue that orders two threads in time and not in memory: a thread past wait() knows that
// open() was called, yet nothing synchronises the two, so an access the opener made before
// open() and one the waiter makes after wait() stay unordered for ThreadSanitizer. A schedule
// forced with it therefore still shows every race the code under test leaves unguarded, where
// a Gate's lock would hide it.
class Cue {
public:
    void open() { open_.store(true, std::memory_order_relaxed); }
    bool isOpen() const { return open_.load(std::memory_order_relaxed); }
    void wait() const
    {
        while (!isOpen()) {
            std::this_thread::yield();
        }
    }

private:
    std::atomic<bool> open_{false};
};

// Ticks the scheduler with a zero delta until done holds, pausing between ticks while the
// workers finish on their own time. No count of ticks stands for "long enough": a worker on a
// loaded machine, or under a sanitizer, may take many times its usual time, and the wait ends
// when what it waits for happens (a worker that never delivers is ended by the test's timeout).
// Returns done().
template <class Predicate>
bool tickUntil(engine::Scheduler& scheduler, Predicate done,
               std::chrono::microseconds pause = std::chrono::microseconds(100))
{
    while (!done()) {
        scheduler.update(0.0f);
        std::this_thread::sleep_for(pause);
    }
    return true;
}

}  // namespace testsupport
