#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "engine/audio/SDSoundEngine.h"

namespace audiotest {

// Waits until the engine's output has come to rest (the silence after the last sound has lasted
// its few seconds); gives up after ten seconds, so an output that never rests fails the test
// instead of hanging it. Returns whether it rests.
inline bool waitForOutputRest(const engine::audio::SDSoundEngine& engine)
{
    for (int i = 0; i < 1000 && !engine.outputPaused(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return engine.outputPaused();
}

// Calls step until done answers true, at most ten seconds long (a fault fails the test instead
// of hanging it); returns done(). For what comes on the engine's own time, looked at again
// after each step (a frame, a play).
inline bool until(const std::function<bool()>& done, const std::function<void()>& step)
{
    for (int i = 0; i < 1000 && !done(); ++i) {
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

}  // namespace audiotest
