/*
 * Loads the single settings row of table config into a Config, migrating older table layouts
 * first, and writes the whole row back on save(). initWithDatabase runs upgradeTable, reads the
 * row by column position through kSelectText, and uses defaults when there is no row. It also
 * reconciles the language with the settings store's LANGUAGE_NOT_IN_ROW mark. save() binds every
 * field in the column order shared by kUpdateText and kInsertText, and inserts a row when the
 * update changed none. The two text columns are parsed and built by configrow, while preferences
 * and "userdef.ncfg" go through SecurePrefs and a retained SecureConfig.
 */
#include "game/data/Config.h"

#include "engine/foundation/Log.h"
#include "engine/platform/UserDefault.h"
#include "game/data/AppGlobals.h"
#include "game/data/ConfigRow.h"
#include "game/data/LocalizeManager.h"
#include "game/data/SecureConfig.h"
#include "game/data/SecurePrefs.h"
#include "game/data/DataFiles.h"
#include "game/data/SqlStatement.h"
#include "game/data/ThemesManager.h"

#include <sqlite3.h>

#include <cstdlib>
#include <new>
#include <vector>

namespace {

const char* const kUserDefaultsFile = "userdef.ncfg";

// There is no WHERE clause, so this sets every row. Its 34 placeholders follow the order that
// bindAll in save() uses: seven settings, the 21 achievements, then the version, the two texts,
// the language and the last two flags.
const char* const kUpdateText =
    "UPDATE config SET music=?,sound=?,theme=?,tutorial_hint=?,tutorial_undo=?,back_count=?,"
    "xmas_notify=?,first_time=?,puzzle_master=?,fast_thinking=?,novice=?,apprentice=?,expert=?,"
    "grand_master=?,collection=?,ultimate_collection=?,perfectionist=?,so_easy=?,"
    "more_difficulties_please=?,make_them_harder=?,im_a_genius=?,parvolo_addicted=?,"
    "move_the_world=?,scraping_by=?,consistent_solver=?,triple_perfect=?,great_start=?,"
    "on_a_row=?,config_version=?,newpacks=?,state=?,language=?,never_reset_puzzle=?,"
    "ask_optin_daily_puzzle=?";

// The same columns for a table that has lost its row.
const char* const kInsertText =
    "INSERT INTO config (music,sound,theme,tutorial_hint,tutorial_undo,back_count,xmas_notify,"
    "first_time,puzzle_master,fast_thinking,novice,apprentice,expert,grand_master,collection,"
    "ultimate_collection,perfectionist,so_easy,more_difficulties_please,make_them_harder,"
    "im_a_genius,parvolo_addicted,move_the_world,scraping_by,consistent_solver,triple_perfect,"
    "great_start,on_a_row,config_version,newpacks,state,language,never_reset_puzzle,"
    "ask_optin_daily_puzzle) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
    "?,?,?,?)";

// Columns older tables lack, in the order they were added.
const char* const kAddedColumns[] = {
    "tutorial_hint INTEGER DEFAULT 1", "tutorial_undo INTEGER DEFAULT 1",
    "back_count INTEGER DEFAULT 0", "xmas_notify INTEGER DEFAULT 1",
    "first_time INTEGER DEFAULT 0", "puzzle_master INTEGER DEFAULT 0",
    "fast_thinking INTEGER DEFAULT 0", "novice INTEGER DEFAULT 0",
    "apprentice INTEGER DEFAULT 0", "expert INTEGER DEFAULT 0",
    "grand_master INTEGER DEFAULT 0", "collection INTEGER DEFAULT 0",
    "ultimate_collection INTEGER DEFAULT 0", "perfectionist INTEGER DEFAULT 0",
    "so_easy INTEGER DEFAULT 0", "more_difficulties_please INTEGER DEFAULT 0",
    "make_them_harder INTEGER DEFAULT 0", "im_a_genius INTEGER DEFAULT 0",
    "parvolo_addicted INTEGER DEFAULT 0", "move_the_world INTEGER DEFAULT 0",
    "scraping_by INTEGER DEFAULT 0", "consistent_solver INTEGER DEFAULT 0",
    "triple_perfect INTEGER DEFAULT 0", "great_start INTEGER DEFAULT 0",
    "on_a_row INTEGER DEFAULT 0", "config_version INTEGER DEFAULT 0",
    "newpacks TEXT(255) DEFAULT ''", "state TEXT(255) DEFAULT NULL",
    "language INTEGER DEFAULT 0", "never_reset_puzzle INTEGER DEFAULT 0",
    "ask_optin_daily_puzzle INTEGER DEFAULT 0",
};

int columnInt(sqlite3_stmt* statement, int column)
{
    return sqlite3_column_int(statement, column);
}

}  // namespace

// initWithDatabase reads the row by these positions: achievements 7-27, config_version 28,
// newpacks 29, state 30, language 31, never_reset_puzzle 32 and ask_optin_daily_puzzle 33.
// recreateTable builds its new table from this select, so any column not listed here is dropped by
// a rebuild.
const char* const Config::kSelectText =
    "SELECT music, sound, theme, tutorial_hint, tutorial_undo,back_count, xmas_notify, "
    "first_time, puzzle_master, fast_thinking,novice, apprentice, expert, grand_master, "
    "collection,ultimate_collection, perfectionist, so_easy, more_difficulties_please, "
    "make_them_harder,im_a_genius, parvolo_addicted, move_the_world, scraping_by, "
    "consistent_solver,triple_perfect, great_start, on_a_row, config_version, newpacks,state, "
    "language, never_reset_puzzle, ask_optin_daily_puzzle FROM config;";

Config* Config::create(sqlite3* database)
{
    // The nothrow new gives null instead of throwing, and create hands that null to the caller
    // without calling initWithDatabase.
    auto* config = new (std::nothrow) Config();
    if (config != nullptr) {
        config->initWithDatabase(database);
    }
    return config;
}

Config::~Config()
{
    // Balances the retain made in initWithDatabase.
    if (userDefaults != nullptr) {
        userDefaults->release();
    }
}

void Config::initWithDatabase(sqlite3* database)
{
    engine::log("Starting Config::initWithDatabase()...");
    database_ = database;
    // Runs before the select so that an older table already has every column kSelectText names.
    upgradeTable();

    SqlStatement select(database_, kSelectText);
    // rowMissing is later taken from isPrepared, so a select that failed to prepare still gets the
    // defaults in memory but never leads to a row of defaults being written.
    if (!select.isPrepared()) {
        engine::log("ERROR: Failed to prepare statement with message '%s'.",
                    SqlStatement::errorText(database_).c_str());
    }
    bool rowMissing = false;
    engine::UserDefault* store = engine::UserDefault::getInstance();
    // The store is read before the row, because a pending mark means the row's language is older
    // than the store's.
    const bool languageNotInRow =
        store != nullptr && store->getBoolForKey(kLanguageNotInRowKey, false);
    const int storedLanguage =
        languageNotInRow ? store->getIntegerForKey(LocalizeManager::kCurrentLanguageKey, 0) : 0;
    if (select.step() == SQLITE_ROW) {
        sqlite3_stmt* row = select.get();
        music = columnInt(row, 0);
        sound = columnInt(row, 1);
        setTheme(columnInt(row, 2));
        tutorialHint = columnInt(row, 3);
        tutorialUndo = columnInt(row, 4);
        backCount = columnInt(row, 5);
        xmasNotify = columnInt(row, 6);
        for (int i = 0; i < kAchievementCount; ++i) {
            achievements[i] = columnInt(row, 7 + i);
        }
        configVersion = columnInt(row, 28);
        // A row last saved by an older app version loses its new-pack marks. save() then stamps
        // the current version, so this happens once per upgrade.
        if (configVersion < AppGlobals::getInstance()->getVersionNumber()) {
            engine::log("****** Update version, updating config version");
            parseNewPacks("");
        } else {
            const unsigned char* text = sqlite3_column_text(row, 29);
            parseNewPacks(text != nullptr ? reinterpret_cast<const char*>(text) : "");
        }
        engine::log("language config_version2 = %d", configVersion);
        // The row's language is used only when the row has a version and no mark is pending. A row
        // whose config_version is still 0 gets language 0. With a mark pending the language is set
        // after the row has been read.
        if (configVersion != 0 && !languageNotInRow) {
            language = columnInt(row, 31);
            LocalizeManager::getInstance()->setLanguage(language);
        } else if (configVersion == 0) {
            language = 0;
            engine::log("language kTagLanguageEnglish");
        }
        const unsigned char* state = sqlite3_column_text(row, 30);
        // A NULL state column reaches parseState as null, which turns on the default states rather
        // than leaving everything at 0.
        parseState(state != nullptr ? reinterpret_cast<const char*>(state) : nullptr);
        neverResetPuzzle = columnInt(row, 32);
        askOptinDailyPuzzle = columnInt(row, 33);
    } else {
        // Only a prepared select that returned no row counts as a missing row.
        rowMissing = select.isPrepared();
        music = 1;
        sound = 1;
        setTheme(0);
        tutorialHint = 1;
        tutorialUndo = 1;
        backCount = 0;
        configVersion = 0;
        for (int& achievement : achievements) {
            achievement = 0;
        }
        parseNewPacks("");
        parseState(nullptr);
        neverResetPuzzle = 0;
        askOptinDailyPuzzle = 0;
    }
    xmasNotify = 0;
    if (languageNotInRow) {
        // The choice whose save of the row failed: the store holds it, the row an older one.
        language = storedLanguage;
        LocalizeManager::getInstance()->setLanguage(language);
        engine::log("language %d from the settings store: the row missed it", language);
    }
    if (rowMissing) {
        // A table without its row would drop every later save; give it the defaults now.
        engine::log("Config::initWithDatabase: the config table has no row; writing defaults");
        // With no row present, save()'s update changes nothing, so save() inserts one with these
        // defaults.
        save();
    }
    if (languageNotInRow) {
        // If this save fails as well, the mark stays set and the next start repeats the same
        // recovery.
        saveLanguage(language);  // the row takes it; the mark goes once it has
    }

    // A failed load is followed by save(), which writes the file out.
    userDefaults = SecureConfig::create();
    if (userDefaults != nullptr) {
        userDefaults->retain();
        if (!userDefaults->load(kUserDefaultsFile)) {
            userDefaults->save();
        }
    }
    engine::log("Done Config::initWithDatabase()");
}

void Config::upgradeTable()
{
    {
        // A missing column makes the prepare fail, and then every added column is tried in turn.
        // execute's result is ignored, so a column that already exists just fails its ALTER and
        // the remaining ones still run.
        SqlStatement test(database_, kSelectText);
        if (!test.isPrepared()) {
            for (const char* column : kAddedColumns) {
                const std::string sql = std::string("ALTER TABLE config ADD COLUMN ") + column;
                SqlStatement::execute(database_, sql.c_str());
            }
        }
    }
    int value = 0;
    {
        // Read and let go: a statement still open would lock the table against the rebuild.
        SqlStatement oldColumn(database_, "SELECT xmas_notification FROM config");
        // A table without xmas_notification, such as one already rebuilt, stops here with no
        // further change.
        if (oldColumn.step() != SQLITE_ROW) {
            return;
        }
        value = sqlite3_column_int(oldColumn.get(), 0);
    }
    bool moved = false;
    {
        SqlStatement update(database_, "UPDATE config SET xmas_notify = ?");
        // Only the bind result decides the rebuild, not whether the update ran; the old column's
        // value is copied into xmas_notify first.
        moved = update.bindInt(1, value);
        update.run();
    }
    if (moved) {
        // The rebuilt table holds only the kSelectText columns, which is how xmas_notification
        // goes away.
        recreateTable();
    }
}

bool Config::recreateTable()
{
    static const char* const kSteps[] = {
        "ALTER TABLE config RENAME TO _config_old",
        "ALTER TABLE _config_new RENAME TO config",
        "DROP TABLE _config_old",
    };
    // All or nothing: a rebuild stopped halfway must not leave the player without a table.
    SqlTransaction transaction(database_);
    // The new table gets exactly the selected columns with their current values.
    const std::string create =
        std::string("CREATE TABLE _config_new AS ") + kSelectText;
    // Each && skips every later step, including the commit, once one has failed.
    bool ok = transaction.isOpen() && SqlStatement::execute(database_, create.c_str());
    for (const char* step : kSteps) {
        ok = ok && SqlStatement::execute(database_, step);
    }
    ok = ok && transaction.commit();
    if (!ok) {
        engine::log("recreateTable Failed !!!");
    }
    return ok;
}

bool Config::save()
{
    engine::log("Updating Database!");
    // Stamping the running version is what stops initWithDatabase from clearing the new-pack marks
    // again on the next start.
    configVersion = AppGlobals::getInstance()->getVersionNumber();
    const std::string newPacks = buildNewPacksText();
    const std::string state = buildStateText();
    auto bindAll = [&](SqlStatement& statement) {
        // The order must match the column lists of kUpdateText and kInsertText, which share it.
        const int values[] = {music, sound, themeId, tutorialHint, tutorialUndo, backCount,
                              xmasNotify};
        int index = 1;
        bool ok = true;
        for (int value : values) {
            // The bind call comes before && so that every bind is attempted even after one has
            // failed.
            ok = statement.bindInt(index++, value) && ok;
        }
        for (int achievement : achievements) {
            ok = statement.bindInt(index++, achievement) && ok;
        }
        ok = statement.bindInt(index++, configVersion) && ok;
        ok = statement.bindText(index++, newPacks) && ok;
        ok = statement.bindText(index++, state) && ok;
        ok = statement.bindInt(index++, language) && ok;
        ok = statement.bindInt(index++, neverResetPuzzle) && ok;
        ok = statement.bindInt(index++, askOptinDailyPuzzle) && ok;
        return ok;
    };
    engine::log("Save state to DB:%s", state.c_str());
    SqlStatement update(database_, kUpdateText);
    // A failure is also noted with datafiles under Settings, with the database file's path, so the
    // player can be told about that folder once.
    if (!bindAll(update) || !update.run()) {
        engine::log("Config::save: cannot update the config row: %s",
                    SqlStatement::errorText(database_).c_str());
        datafiles::noteUnsaved(datafiles::Record::kSettings, SqlStatement::fileOf(database_));
        return false;
    }
    // sqlite3_changes counts the rows the last statement changed. Success with 0 means the table
    // has no row, so the same bindings are used for an insert.
    if (sqlite3_changes(database_) > 0) {
        return true;
    }
    SqlStatement insert(database_, kInsertText);
    if (!bindAll(insert) || !insert.run()) {
        engine::log("Config::save: cannot add the config row: %s",
                    SqlStatement::errorText(database_).c_str());
        datafiles::noteUnsaved(datafiles::Record::kSettings, SqlStatement::fileOf(database_));
        return false;
    }
    return true;
}

bool Config::saveLanguage(int id)
{
    // Set before save() so that the new language goes into the row.
    language = id;
    const bool saved = save();
    engine::UserDefault* store = engine::UserDefault::getInstance();
    if (store == nullptr) {
        return saved;
    }
    // A failed save marks the store as ahead of the row. A later successful save removes the mark
    // only if one is set.
    if (!saved) {
        store->setBoolForKey(kLanguageNotInRowKey, true);
    } else if (store->getBoolForKey(kLanguageNotInRowKey, false)) {
        store->deleteValueForKey(kLanguageNotInRowKey);
    }
    return saved;
}

void Config::setTheme(int id)
{
    // Without a theme catalogue (a bundle without themes.plist) the id is kept as it is.
    ThemesManager* themes = ThemesManager::getInstance();
    if (themes == nullptr) {
        themeId = id;
        return;
    }
    themes->setCurrentTheme(id);
    // The id kept is the one the theme service reports after the change, not necessarily the
    // argument.
    themeId = themes->getCurrentThemeId();
}

int Config::getState(int index) const
{
    // An out-of-range index reads 0 instead of touching the array.
    return index >= 0 && index < kStateCount ? state_[index] : 0;
}

void Config::setState(int index, int value, bool saveNow)
{
    if (index < 0 || index >= kStateCount) {
        engine::log("Config::setState: no state %d", index);
        return;
    }
    state_[index] = value;
    if (saveNow) {
        save();
    }
}

bool Config::isNewPuzzle(int pack, unsigned subPack) const
{
    // A pack not marked new reports nothing new, whatever its sub-pack marks say.
    if (pack < 0 || pack >= kPackCount || !packNewFlags_[pack]) {
        return false;
    }
    // subPack is unsigned, so a negative int passed in also arrives above 21 and asks about the
    // whole pack.
    if (subPack >= static_cast<unsigned>(kSubPackMarkCount)) {
        return true;
    }
    const bool marked = subPackNewFlags_[pack][subPack];
    engine::log("get newpacks [%d][%d] %d", pack, subPack, marked ? 1 : 0);
    return marked;
}

void Config::clearNewPuzzle(int pack, unsigned subPack)
{
    if (pack < 0 || pack >= kPackCount || !packNewFlags_[pack]) {
        return;
    }
    // An out-of-range sub-pack clears only the pack flag. Its sub-pack marks stay, but isNewPuzzle
    // hides them because it checks the pack first.
    if (subPack >= static_cast<unsigned>(kSubPackMarkCount)) {
        packNewFlags_[pack] = false;
    } else {
        subPackNewFlags_[pack][subPack] = false;
        // Clearing the last sub-pack mark clears the pack as well. For example, pack 3 with only
        // sub-pack 4 marked is no longer new after clearNewPuzzle(3, 4).
        bool anyLeft = false;
        for (bool mark : subPackNewFlags_[pack]) {
            anyLeft = anyLeft || mark;
        }
        if (!anyLeft) {
            packNewFlags_[pack] = false;
        }
    }
    // Reached only when the pack was marked; an unmarked pack returns above without saving.
    save();
}

void Config::setNewPuzzle(int pack, unsigned subPack)
{
    if (pack < 0 || pack >= kPackCount) {
        return;
    }
    packNewFlags_[pack] = true;
    if (subPack < static_cast<unsigned>(kSubPackMarkCount)) {
        subPackNewFlags_[pack][subPack] = true;
    }
}

int Config::getPreference(const std::string& key) const
{
    // Goes straight to the SecurePrefs singleton, so Config keeps no copy of the preferences.
    return SecurePrefs::getInstance().getInt(key);
}

void Config::setPreference(const std::string& key, int value)
{
    SecurePrefs::getInstance().setInt(key, value);
}

void Config::parseNewPacks(const std::string& text)
{
    configrow::parseNewPacks(text, packNewFlags_, subPackNewFlags_);
}

std::string Config::buildNewPacksText() const
{
    return configrow::newPacksText(packNewFlags_, subPackNewFlags_);
}

void Config::parseState(const char* text)
{
    // Null here comes from a NULL state column or a missing row, and gives the default states.
    configrow::parseState(text, state_);
}

std::string Config::buildStateText() const
{
    return configrow::stateText(state_);
}
