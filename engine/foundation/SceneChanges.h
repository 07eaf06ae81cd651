#pragma once

#include <atomic>
#include <cstdint>

namespace engine {

// Counts the moments at which something may have changed what the next frame shows: input and
// window events, fired timers, stepped actions, busy per-frame updates, functions handed to the
// main thread, scene switches. The director draws a frame only when the count moved since the
// frame it last presented. It counts where code that can change the scene gets to run, not
// every setter, so a change cannot slip past it through a setter nobody thought of.
class SceneChanges {
public:
    // Something may have changed. Callable from any thread.
    static void note() { generation_.fetch_add(1, std::memory_order_relaxed); }
    static uint64_t generation() { return generation_.load(std::memory_order_relaxed); }

private:
    static std::atomic<uint64_t> generation_;
};

}  // namespace engine
