/*
 * Defines the process-wide change counter, which starts at zero.
 */
#include "engine/foundation/SceneChanges.h"

namespace engine {

std::atomic<uint64_t> SceneChanges::generation_{0};

}  // namespace engine
