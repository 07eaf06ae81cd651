#pragma once

namespace engine {

// Hands the free pages of the program's heap back to the system. Big short-lived buffers
// (decoded images, the software renderer's copies of textures) leave free space inside the
// heap when they go, which would otherwise stay counted in the program's resident memory for
// as long as it runs. A no-op where the C library offers no way to do it.
void giveBackFreeMemory();

}  // namespace engine
