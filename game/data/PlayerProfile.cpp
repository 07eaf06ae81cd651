/*
 * Holds one player's place in the game: mode, and a pack and puzzle for each mode, read from and
 * written to one profiles row chosen by pk. The select and update statements are prepared once and
 * kept for later loads and saves. When no row is found, defaults are used: relax mode and the
 * starter pack. Hint points live in a separate secure config, set up again on every load and saved
 * on every change.
 */
#include "game/data/PlayerProfile.h"

#include "engine/foundation/Log.h"
#include "game/data/PlayMode.h"
#include "game/data/ProfileRow.h"
#include "game/data/SecureConfig.h"
#include "game/data/SettingsText.h"
#include "game/data/DataFiles.h"
#include "game/data/SqlStatement.h"

#include <sqlite3.h>

#include <new>

namespace {

// Binding order for save: name is 1, mode is 2, then a pack and puzzle pair per mode (3 to 8), and
// pk is 9.
const char* const kUpdateText =
    "UPDATE profiles SET name=?,mode=?,pack1=?,puzzle1=?,pack2=?,puzzle2=?,pack3=?,puzzle3=? "
    "WHERE pk=?";

// Load and save copy and bind exactly kPlayModeCount pairs, so a row must hold a pack and puzzle
// for each mode.
static_assert(profilerow::kModes == kPlayModeCount, "a row holds a pack and puzzle per mode");

bool validMode(int mode)
{
    return mode >= 0 && mode < kPlayModeCount;
}

}  // namespace

PlayerProfile* PlayerProfile::create(int pk, sqlite3* database)
{
    auto* profile = new (std::nothrow) PlayerProfile();
    if (profile != nullptr) {
        profile->loadFromDatabase(pk, database);
    }
    return profile;
}

PlayerProfile::~PlayerProfile()
{
    sqlite3_finalize(selectStatement_);
    sqlite3_finalize(updateStatement_);
    if (hintConfig_ != nullptr) {
        hintConfig_->release();
    }
}

void PlayerProfile::loadFromDatabase(int pk, sqlite3* database)
{
    // Prepared statements belong to the connection they were prepared on, so a new handle drops
    // them; they are prepared again below or on the next save.
    if (database != database_) {
        sqlite3_finalize(selectStatement_);
        sqlite3_finalize(updateStatement_);
        selectStatement_ = nullptr;
        updateStatement_ = nullptr;
    }
    pk_ = pk;
    database_ = database;
    profilerow::addMissingColumns(database_);
    if (selectStatement_ == nullptr && database_ != nullptr) {
        const std::string sql = std::string(profilerow::kSelectText) + " WHERE pk=?";
        if (sqlite3_prepare_v2(database_, sql.c_str(), -1, &selectStatement_, nullptr) !=
            SQLITE_OK) {
            // Nulled so no failed statement is kept and the next load tries to prepare again.
            sqlite3_finalize(selectStatement_);
            selectStatement_ = nullptr;
        }
    }
    bool found = false;
    if (selectStatement_ != nullptr) {
        sqlite3_bind_int(selectStatement_, 1, pk);
        if (sqlite3_step(selectStatement_) == SQLITE_ROW) {
            profilerow::Row row;
            profilerow::readRow(selectStatement_, &row);
            name_ = row.name;
            mode_ = row.mode;
            for (int mode = 0; mode < kPlayModeCount; ++mode) {
                packs_[mode] = row.packs[mode];
                puzzles_[mode] = row.puzzles[mode];
            }
            found = true;
        }
        // Reset after each step so the kept statement can run again on the next load.
        sqlite3_reset(selectStatement_);
    }
    // With no row, relax and challenge start at the starter pack (5), daily at its only pack, and
    // each mode at its first puzzle.
    if (!found) {
        name_ = "Player";
        mode_ = kPlayModeRelax;
        packs_[kPlayModeRelax] = kPackStarter;
        packs_[kPlayModeChallenge] = kPackStarter;
        packs_[kPlayModeDaily] = 0;
        puzzles_[0] = puzzles_[1] = puzzles_[2] = 0;
    }
    // getPack and the other current-mode accessors index the arrays by mode_ unchecked, so a
    // stored mode outside 0 to 2 is replaced here.
    if (!validMode(mode_)) {
        engine::log("PlayerProfile::loadFromDatabase: mode %d out of range; relax instead", mode_);
        mode_ = kPlayModeRelax;
    }
    loadHintConfig();
}

void PlayerProfile::loadHintConfig()
{
    if (hintConfig_ != nullptr) {
        hintConfig_->release();
        hintConfig_ = nullptr;
    }
    hintConfig_ = SecureConfig::create();
    if (hintConfig_ == nullptr) {
        return;
    }
    hintConfig_->retain();
    // A damaged file is kept aside by the load and then replaced like a missing one, so the
    // player starts again from the imported or initial hints rather than from none. One that
    // is there but cannot be read loads as present: its points are the player's, not replaced.
    if (hintConfig_->load(kHintFileName) && hintConfig_->getDamagedBackup().empty()) {
        return;
    }
    // Only keys present in the legacy file are copied; when that file is absent or unreadable, the
    // initial points and slots are set instead.
    SecureConfigLegacyiOS* legacy = SecureConfigLegacyiOS::create();
    if (legacy != nullptr && legacy->load(kLegacyHintFileName)) {
        if (legacy->hasKey(kHintPointKey)) {
            hintConfig_->setInt(kHintPointKey, legacy->getInt(kHintPointKey));
        }
        if (legacy->hasKey(kHintSlotKey)) {
            hintConfig_->setInt(kHintSlotKey, legacy->getInt(kHintSlotKey));
        }
    } else {
        hintConfig_->setInt(kHintPointKey, kInitialHintPoints);
        hintConfig_->setInt(kHintSlotKey, kInitialHintSlots);
    }
    // Saved at once so the next start finds a present file and does not import or reset again.
    hintConfig_->save();
}

bool PlayerProfile::save()
{
    // Prepared on first save; a failure leaves it null, so every later save retries the prepare.
    if (updateStatement_ == nullptr && database_ != nullptr &&
        sqlite3_prepare_v2(database_, kUpdateText, -1, &updateStatement_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(updateStatement_);
        updateStatement_ = nullptr;
    }
    if (updateStatement_ == nullptr) {
        engine::log("PlayerProfile::save: cannot prepare: %s",
                    SqlStatement::errorText(database_).c_str());
        return false;
    }
    // SQLITE_TRANSIENT makes sqlite copy the text, so name_ may change after binding.
    sqlite3_bind_text(updateStatement_, 1, name_.c_str(), static_cast<int>(name_.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_int(updateStatement_, 2, mode_);
    for (int mode = 0; mode < kPlayModeCount; ++mode) {
        // For example, challenge (mode 1) binds its pack to 5 and its puzzle to 6.
        sqlite3_bind_int(updateStatement_, 3 + 2 * mode, packs_[mode]);
        sqlite3_bind_int(updateStatement_, 4 + 2 * mode, puzzles_[mode]);
    }
    sqlite3_bind_int(updateStatement_, 9, pk_);
    const int result = sqlite3_step(updateStatement_);
    sqlite3_reset(updateStatement_);
    // An UPDATE never inserts, so a missing pk row changes nothing and is treated as a failed
    // save.
    if (result != SQLITE_DONE || sqlite3_changes(database_) == 0) {
        engine::log("PlayerProfile::save: profile %d not stored: %s", pk_,
                    SqlStatement::errorText(database_).c_str());
        datafiles::noteUnsaved(datafiles::Record::kProgress, SqlStatement::fileOf(database_));
        return false;
    }
    return true;
}

void PlayerProfile::setMode(int mode)
{
    if (!validMode(mode)) {
        engine::log("PlayerProfile::setMode: no mode %d", mode);
        return;
    }
    mode_ = mode;
}

int PlayerProfile::getPack() const
{
    // mode_ is kept within 0 to 2 by setMode and loadFromDatabase.
    return packs_[mode_];
}

void PlayerProfile::setPack(int pack)
{
    packs_[mode_] = pack;
}

int PlayerProfile::getPuzzle() const
{
    return puzzles_[mode_];
}

void PlayerProfile::setPuzzle(int puzzle)
{
    puzzles_[mode_] = puzzle;
}

int PlayerProfile::getPackOfMode(int mode) const
{
    return validMode(mode) ? packs_[mode] : 0;
}

int PlayerProfile::getPuzzleOfMode(int mode) const
{
    return validMode(mode) ? puzzles_[mode] : 0;
}

void PlayerProfile::clampToPacks(const std::function<int(int pack, bool daily)>& puzzleCounts)
{
    for (int mode = 0; mode < kPlayModeCount; ++mode) {
        const bool daily = mode == kPlayModeDaily;
        const int packCount = daily ? kDailyPackCount : kRegularPackCount;
        int pack = packs_[mode];
        // For example, challenge pack 7 is outside the 6 regular packs and becomes the starter
        // pack; the puzzle is then checked against that pack's count.
        if (pack < 0 || pack >= packCount) {
            engine::log("PlayerProfile: pack %d of mode %d out of range", pack, mode);
            pack = daily ? 0 : kPackStarter;
        }
        const int count = puzzleCounts(pack, daily);
        int puzzle = puzzles_[mode];
        // A count of 0 or less gives nothing to check against, so only a negative puzzle is reset.
        if (puzzle < 0 || (count > 0 && puzzle >= count)) {
            engine::log("PlayerProfile: puzzle %d of mode %d out of range", puzzle, mode);
            puzzle = 0;
        }
        packs_[mode] = pack;
        puzzles_[mode] = puzzle;
    }
}

int PlayerProfile::getHintPoints() const
{
    return hintConfig_ != nullptr ? hintConfig_->getInt(kHintPointKey, 0) : 0;
}

void PlayerProfile::storeHintPoints(int n)
{
    if (hintConfig_ == nullptr) {
        return;
    }
    hintConfig_->setInt(kHintPointKey, n);
    hintConfig_->save();
}

void PlayerProfile::setHintPoints(int n)
{
    storeHintPoints(n);
}

void PlayerProfile::addHintPoints(int n)
{
    // The new total from addHeld is written and saved at once.
    storeHintPoints(settingstext::addHeld(getHintPoints(), n));
}

void PlayerProfile::rewardHintPoints(int n)
{
    storeHintPoints(settingstext::addHeld(getHintPoints(), n));
}

void PlayerProfile::useHintPoint()
{
    const int points = getHintPoints();
    // At zero points nothing is written, so the count never goes negative.
    if (points >= 1) {
        storeHintPoints(points - 1);
    }
}
