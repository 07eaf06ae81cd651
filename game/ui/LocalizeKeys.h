#pragma once

#include "game/ui/LocalizeStringId.h"

namespace localizekeys {

// The string-table key of each string id; "" for the reserved ids.
extern const char* const kKeys[kStringIdCount];

// Keys the screens look up by name because no string id names them: the tip bubbles that point
// at the main menu's settings button and at the settings menu's themes button, and the daily
// reward's day and hint captions (each with one %d), the pause menus' way back to the main menu,
// and the theme preview's close button.
constexpr const char* kSettingsTooltip = "tooltip_settings";
constexpr const char* kThemesTooltip = "tooltip_themes";
constexpr const char* kDailyRewardDay = "daily_reward_day";
constexpr const char* kDailyRewardHints = "daily_reward_hints";
constexpr const char* kMainMenuButton = "game_main_menu";
constexpr const char* kThemePreviewClose = "theme_preview_close";
constexpr const char* const kNamedKeys[] = {kSettingsTooltip, kThemesTooltip, kDailyRewardDay,
                                            kDailyRewardHints, kMainMenuButton,
                                            kThemePreviewClose};

}  // namespace localizekeys
