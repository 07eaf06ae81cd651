/*
 * Asks glibc's allocator to hand free heap memory back to the system; elsewhere it does nothing.
 */
#include "engine/platform/Memory.h"

#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace engine {

void giveBackFreeMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

}  // namespace engine
