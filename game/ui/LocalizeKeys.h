#pragma once

#include "game/ui/LocalizeStringId.h"

namespace localizekeys {

// The string-table key of each string id; "" for the reserved ids.
extern const char* const kKeys[kStringIdCount];

// Keys the screens look up by name because no string id names them: the tip bubbles that point
// at the main menu's settings button and at the settings menu's themes button.
constexpr const char* kSettingsTooltip = "tooltip_settings";
constexpr const char* kThemesTooltip = "tooltip_themes";
constexpr const char* const kNamedKeys[] = {kSettingsTooltip, kThemesTooltip};

}  // namespace localizekeys
