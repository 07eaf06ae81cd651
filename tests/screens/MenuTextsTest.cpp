/*
 * Checks that the menu screens' assets are all present once the menu fixture's set-up has run.
 * Each text id in one table must resolve to an entry in the string tables, and each frame name in
 * the other must resolve in the sprite frame cache. Both tests only look things up, so they check
 * whatever tables and sheets are loaded by the time the set-up ends.
 */
#include "engine/scene/SpriteFrameCache.h"
#include "game/data/LocalizeManager.h"
#include "game/data/LocalizeStringId.h"
#include "tests/screens/MenuTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Every text the menu screens and their dialogs look up.
const int kMenuTextIds[] = {
    kAdvancedSettings,  kConfirmationDialog, kPushNotification,   kDlgExitConfirm,
    kDlgNo,             kDlgOk,              kDlgResetStatsConfirm, kDlgUpdate,
    kDlgUpdateDesc,     kDlgYes,             kGamePerfect,        kGamePuzzle,
    kGameYourRecord,    kMenuChallengeDesc,  kMenuChallengeMode,  kMenuDailyPuzzleDesc,
    kMenuDailyPuzzleMode, kMenuDailyReward,  kMenuDailyRewardClaimHint, kMenuDailyRewardDes,
    kMenuDailyRewardDesComplete, kMenuLanguage, kMenuPlay,        kMenuPuzzlePacks,
    kMenuPuzzles,       kMenuRelaxDesc,      kMenuRelaxMode,      kMenuResetStats,
    kMenuSelectMode,    kMenuSelectTheme,    kMenuSettings,       kMenuStatistics,
    kMenuTutorial,      kPolicyAccept,       kPolicyText1,        kPolicyTitle,
    kReset,             kMenuStatGeneral,
};

// Every sheet frame the menu screens and their dialogs draw.
const char* const kMenuFrames[] = {
    "titlebg", "title", "btn_lightwood", "btn_lightwood_selected", "btn_lightwood_disabled",
    "btn_option", "btn_option_selected", "icon_language", "icon_language_selected",
    "btn_achivement", "btn_achivement_selected", "icon_daily_reward",
    "icon_daily_reward_selected", "fx_ray", "alert", "tooltip", "new_puzzle_pack",
    "icon_relax", "icon_challenge", "icon_dailypuzzle", "table_topcell", "table_midcell",
    "table_bottomcell", "table_relaxicon", "table_challengeicon", "mark_white", "topbar",
    "checkmark", "cellstar1", "cellstar2", "cellstar3", "btn_sound_off", "btn_sound_on",
    "btn_sound_selected", "btn_theme", "btn_theme_selected", "btn_moregame",
    "btn_moregame_selected", "btn_support", "btn_support_selected", "btn_fb", "btn_fb_selected",
    "check_box_on", "check_box_off", "table_topcell70", "table_midcell70", "table_bottomcell70",
    "table_separator70", "theme_selected", "theme_unselected", "theme_topcell", "theme_midcell",
    "theme_bottomcell", "lightbar", "icon_profile", "btn_stat_reset", "btn_stat_reset_selected",
    "dialog_daily_reward", "icon_disconnect", "btn_accept_continue",
    "btn_accept_continue_selected", "icon_hintspack", "btn_daily", "btn_daily_selected",
    "btn_daily_disabled", "dialog_daily_reward_line", "dialog_preview_topcell",
    "dialog_preview_midcell", "dialog_preview_bottomcell", "cell_arrow_up", "cell_arrow_down",
};

// Adds nothing to the shared menu fixture; its own name only groups these two asset checks in the
// test report.
class MenuAssets : public menutest::MenuFixture {};

TEST_F(MenuAssets, EveryTextKeyIsInTheStringTables)
{
    LocalizeManager* texts = LocalizeManager::getInstance();
    // The sentinel is handed to getString as its fallback, so the test reads a result equal to it
    // as a key with no entry, while any real text differs from it.
    const char* missing = "\x01missing";
    for (int id : kMenuTextIds) {
        // The failure message prints the key derived from the id, so a missing entry is reported
        // by its key rather than by a bare number.
        EXPECT_NE(missing, texts->getString(LocalizeManager::getKey(id), missing))
            << LocalizeManager::getKey(id);
    }
}

TEST_F(MenuAssets, EveryFrameIsInTheCommonSheets)
{
    // The frame cache is the process-wide instance, so the test sees every sheet already loaded
    // into it, whichever screen loaded it.
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    for (const char* name : kMenuFrames) {
        // A null frame fails with its name as the message, and the loop goes on, so one run lists
        // every absent frame.
        EXPECT_NE(nullptr, frames->getSpriteFrameByName(name)) << name;
    }
}

}  // namespace
