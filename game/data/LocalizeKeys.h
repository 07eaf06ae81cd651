#pragma once

#include "game/data/LocalizeStringId.h"

namespace localizekeys {

// The string-table key of each string id; "" for the reserved ids.
extern const char* const kKeys[kStringIdCount];

// Keys the screens look up by name because no string id names them: the tip bubbles that point
// at the main menu's settings button and at the settings menu's themes button, and the daily
// reward's day and hint captions (each with one %d), the pause menus' way back to the main menu,
// the theme preview's close button, the hint's answer when it finds no move (paid for or not),
// the restart question without a running hint, the notice that progress cannot be saved (its
// message with one %s, the folder), the statistics screen's last-saved line (one %s), the rating
// prompt's title and message and its thanks, the notification opt-in's message, and the
// achievements screen's title and banner caption (each achievement's own title and description:
// achievements::titleKey and descriptionKey).
constexpr const char* kSettingsTooltip = "tooltip_settings";
constexpr const char* kThemesTooltip = "tooltip_themes";
constexpr const char* kDailyRewardDay = "daily_reward_day";
constexpr const char* kDailyRewardHints = "daily_reward_hints";
constexpr const char* kMainMenuButton = "game_main_menu";
constexpr const char* kThemePreviewClose = "theme_preview_close";
constexpr const char* kHintNoMove = "dlg_hint_no_move";
constexpr const char* kHintNotUsed = "dlg_hint_not_used";
constexpr const char* kRestartQuestion = "game_reset_confirm";
constexpr const char* kSaveFailedTitle = "dlg_save_failed_title";
constexpr const char* kSaveFailed = "dlg_save_failed";
constexpr const char* kStatisticsSaveFailedTitle = "dlg_stats_save_failed_title";
constexpr const char* kStatisticsSaveFailed = "dlg_stats_save_failed";
constexpr const char* kSettingsSaveFailedTitle = "dlg_settings_save_failed_title";
constexpr const char* kSettingsSaveFailed = "dlg_settings_save_failed";
constexpr const char* kLastSaved = "menu_last_saved";
constexpr const char* kRateTitle = "dlg_rate_title";
constexpr const char* kRateMessage = "dlg_rate_message";
constexpr const char* kThanksMessage = "dlg_thanks_message";
constexpr const char* kNotifyOption = "dlg_notify_option";
constexpr const char* kAchievementsTitle = "menu_achievements";
constexpr const char* kAchievementUnlocked = "achievement_unlocked";
constexpr const char* const kNamedKeys[] = {
    kSettingsTooltip, kThemesTooltip,     kDailyRewardDay,    kDailyRewardHints,
    kMainMenuButton,  kThemePreviewClose, kHintNoMove,        kHintNotUsed,
    kRestartQuestion, kSaveFailedTitle,   kSaveFailed,        kLastSaved,
    kRateTitle,       kRateMessage,       kThanksMessage,     kNotifyOption,
    kAchievementsTitle, kAchievementUnlocked,
    kStatisticsSaveFailedTitle, kStatisticsSaveFailed, kSettingsSaveFailedTitle,
    kSettingsSaveFailed};

// Counted texts: each a family of keys "<base>_<form>", one per form of the language's plural
// rule (LocalizeManager::getCountedString); the solved dialog's counts of moves.
constexpr const char* kMovesCount = "game_moves_count";
constexpr const char* const kCountedKeys[] = {kMovesCount};

}  // namespace localizekeys
