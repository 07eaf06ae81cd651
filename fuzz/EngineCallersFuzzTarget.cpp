// libFuzzer entry of the hostile engine caller: the input is a script (fuzz/callers/Script.h),
// played in a fresh director each time, once with each step inside an outermost engine call and
// once calling the engine directly.

#include <cstddef>
#include <cstdint>

#include "engine/foundation/Log.h"
#include "fuzz/callers/Script.h"
#include "fuzz/callers/World.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The engine's own lines would drown the fuzzer's; its problems still show.
    engine::setLogEcho(engine::LogEcho::kProblems);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    callers::World::playBothWays(callers::decode(data, size));
    return 0;
}
