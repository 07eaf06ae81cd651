#include "engine/foundation/Keeper.h"

#include "engine/foundation/CallbackGuards.h"

namespace engine {

// The rule kept: nothing here is reported.
void Keeper::askCopies()
{
    if (entry_.isIdle && callCopy(entry_.isIdle)) {
        callCopy(step_, 0.0f);
    }
    callSelector(target_, handler_, 1);
}

}  // namespace engine
