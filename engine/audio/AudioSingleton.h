#pragma once

#include "engine/foundation/Assert.h"

namespace engine {
namespace audio {

// The audio's process-wide objects refuse a second instance: asking for one while the shared
// instance exists is a programming error, reported through the assertion handler. Returns
// whether the allocation is refused.
inline bool refuseSecondInstance(bool instanceExists)
{
    if (instanceExists) {
        assertFailed("Attempted to allocate a second instance of a singleton.");
    }
    return instanceExists;
}

}  // namespace audio
}  // namespace engine
