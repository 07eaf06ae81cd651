#include "engine/foundation/Assert.h"

#include "engine/foundation/Log.h"

namespace engine {

void assertFailed(const char* message)
{
    log("Assert failed: %s", message != nullptr ? message : "");
}

}  // namespace engine
