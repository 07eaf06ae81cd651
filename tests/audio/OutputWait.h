#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "engine/audio/SDSoundEngine.h"

namespace audiotest {

// Waits until the engine's output has come to rest (the silence after the last sound has lasted
// its few seconds), however long a loaded machine or a sanitizer makes that: an output that
// never rests is ended by the test's timeout. Returns whether it rests.
inline bool waitForOutputRest(const engine::audio::SDSoundEngine& engine)
{
    while (!engine.outputPaused()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Calls step until done answers true, however many steps a loaded machine or a sanitizer takes
// (what never comes is ended by the test's timeout); returns done(). For what comes on the
// engine's own time, looked at again after each step (a frame, a play).
inline bool until(const std::function<bool()>& done, const std::function<void()>& step)
{
    while (!done()) {
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace audiotest
