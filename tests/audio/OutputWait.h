#pragma once

#include <chrono>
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

}  // namespace audiotest
