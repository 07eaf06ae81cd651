#pragma once

#include "game/ui/LocalizeStringId.h"

namespace localizekeys {

// The string-table key of each string id; "" for the reserved ids.
extern const char* const kKeys[kStringIdCount];

}  // namespace localizekeys
