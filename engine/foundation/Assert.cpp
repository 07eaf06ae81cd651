#include "engine/foundation/Assert.h"

#include "engine/foundation/Log.h"
#include "engine/foundation/ScriptEngineManager.h"

namespace engine {

void assertFailed(const char* message)
{
    const char* text = message != nullptr ? message : "";
    // A script engine, when one is registered, may take the failure over.
    if (!ScriptEngineManager::sendAssertToScript(text)) {
        log("Assert failed: %s", text);
    }
}

}  // namespace engine
