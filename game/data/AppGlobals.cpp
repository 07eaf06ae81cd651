/*
 * Holds the game's global state and its start-up: the puzzles and users SQLite databases, the
 * config, statistics, player profile, puzzle packs and the move-record files in the writable
 * folder. getInstance makes one lasting instance and runs init once. Splash later calls
 * runBootSequence, whose order matters: folders before database copies, databases before config,
 * profiles and packs, and packs before move records. Opening the users database checks it with
 * quick_check; a missing or damaged file is set aside and replaced once, and a file that cannot be
 * read is never overwritten. The rest answers pack, record, star and version queries.
 */
#include "game/data/AppGlobals.h"
#include "engine/foundation/Lasting.h"

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "game/data/Config.h"
#include "game/data/DataFiles.h"
#include "game/data/DeviceServices.h"
#include "game/data/LocalizeManager.h"
#include "game/data/PlayMode.h"
#include "game/data/PlayerProfile.h"
#include "game/data/PuzzleDatabase.h"
#include "game/data/SecurePrefs.h"
#include "game/data/SqlStatement.h"
#include "game/data/Statistics.h"
#include "game/data/UsersSchema.h"
#include "game/services/InternetTime.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

const char* const kSoundEffects[] = {"click.wav", "solved.wav", "touched.wav"};
const char* const kInternetTimeTimerKey = "iNetTimeCallbackKey";
constexpr float kInternetTimeInterval = 30.0f;  // seconds between checks
// Indexed by pack number; builds the statistic counter keys, e.g. pack 0 gives
// relax.beginner.count and challenge.beginner.count.
const char* const kPackCounterNames[kRegularPackCount] = {
    "beginner", "intermediate", "advanced", "expert", "original", "starterpack"};
// Indexed by play mode, with the pack number filling %02d; mode index 1 with pack 3 gives
// challenge03.mvs.
const char* const kRecordFileFormats[kPlayModeCount] = {"relax%02d.mvs", "challenge%02d.mvs",
                                                         "daily%02d.mvs"};

std::string recordFileName(int mode, unsigned pack)
{
    // 32 bytes hold the longest format even with a ten-digit pack number, and snprintf truncates
    // rather than overflows.
    char name[32];
    std::snprintf(name, sizeof name, kRecordFileFormats[mode], pack);
    return name;
}

}  // namespace

AppGlobals* AppGlobals::getInstance()
{
    // The flag is set before init, so a getInstance call made during init returns this instance
    // instead of running init again.
    static engine::Lasting<AppGlobals> instance;
    if (!instance->initialised_) {
        instance->initialised_ = true;
        instance->init();
    }
    return instance.get();
}

AppGlobals::~AppGlobals()
{
    shutdown();
}

void AppGlobals::init()
{
    isInternetReachable();
    startMenu = 0;
    InternetTime::getInstance()->requestTime();
    firstMenuEntry = true;
    for (int pack = 0; pack < kRegularPackCount; ++pack) {
        relaxCounterKeys[pack] = std::string("relax.") + kPackCounterNames[pack] + ".count";
        challengeCounterKeys[pack] =
            std::string("challenge.") + kPackCounterNames[pack] + ".count";
    }
    dailyCounterKey = Statistics::kDailySolved;
    // Repeats every kInternetTimeInterval seconds until unscheduled; the key names the timer so it
    // can be found again.
    engine::Director::getInstance()->getScheduler()->schedule(
        [this](float dt) { onInternetTimeTick(dt); }, this, kInternetTimeInterval,
        engine::Scheduler::kRepeatForever, 0.0f, false, kInternetTimeTimerKey);
}

void AppGlobals::onInternetTimeTick(float)
{
    InternetTime* internetTime = InternetTime::getInstance();
    // Until a time has arrived, each tick asks again instead of logging.
    if (internetTime->getState() == InternetTime::kStateUnknown) {
        internetTime->requestTime();
        return;
    }
    const auto now = static_cast<time_t>(internetTime->getCurrentTime());
    // ctime_r needs at least 26 bytes; 32 leaves room.
    char text[32] = {};
    ctime_r(&now, text);
    engine::log("Time: %s", text);
}

void AppGlobals::runBootSequence()
{
    preloadSoundEffects();
    // The writable folders must exist before the users database is copied into them and before the
    // legacy files are looked for there.
    createWritableFolders();
    // Copies the bundled users database only when no entry is there yet.
    openUserDatabase();
    initializeDatabase();
    // The backup runs only when the import answers true, so a failed import leaves the legacy file
    // for the next run.
    if (isWritableFileExist(kLegacySaveName) && importLegacyGameSave() &&
        backupLegacyFile(kLegacySaveName)) {
        engine::log("game.sav backup");
    }
    if (isWritableFileExist(kLegacyConfigName) && importLegacyGameConfig() &&
        backupLegacyFile(kLegacyConfigName)) {
        engine::log("game.cfg backup");
    }
    // Config, profiles, packs and statistics all read the databases opened above; packs must be
    // loaded before the move records are read into them.
    initializeConfig();
    initializePlayerProfiles();
    initializePuzzlePacks();
    initializeStatistics();
    loadMoveRecords();
    readSavedVersion();
    // Skipped when Statistics::create gave null.
    if (statistics != nullptr) {
        statistics->recountOnce();
    }
}

void AppGlobals::shutdown()
{
    // Each pointer is nulled after delete and the lists cleared, so a second shutdown frees
    // nothing twice.
    delete config;
    config = nullptr;
    delete statistics;
    statistics = nullptr;
    for (PlayerProfile* profile : profiles) {
        delete profile;
    }
    profiles.clear();
    packs.clear();
    dailyPacks.clear();
    closeDatabases();
}

void AppGlobals::closeDatabases()
{
    if (puzzlesDb != nullptr) {
        sqlite3_close(puzzlesDb);
    }
    if (usersDb != nullptr) {
        sqlite3_close(usersDb);
    }
    puzzlesDb = nullptr;
    usersDb = nullptr;
}

void AppGlobals::preloadSoundEffects()
{
    // The sound engine finds its files through the file layer's search paths, like every
    // other resource of the game.
    engine::audio::SimpleAudioEngine* audio = engine::audio::SimpleAudioEngine::getInstance();
    for (const char* effect : kSoundEffects) {
        audio->preloadEffect(effect);
    }
}

void AppGlobals::createWritableFolders()
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    setWritablePaths(this);
    // Both folders are tried; a failure is only logged and start-up goes on.
    for (const std::string* path : {&writablePath, &writablePathCopy}) {
        if (!files->isDirectoryExist(*path) && !files->createDirectory(*path)) {
            engine::log("AppGlobals::createWritableFolders: cannot create %s", path->c_str());
        }
    }
    // A folder the player has no write rights on is found before any play, so that the menus
    // can tell the player at once rather than lose the first solves silently.
    datafiles::probeWritable(writablePath);
}

void AppGlobals::openUserDatabase()
{
    copyDatabaseIfNeeded(kUsersDatabaseName, getUsersDatabasePath(), false);
}

bool AppGlobals::copyDatabaseIfNeeded(const std::string& name, const std::string& destination,
                                      bool compareSizes)
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string source = files->fullPathForFilename(name);
    // With no bundled copy there is nothing to copy, and the caller gets false.
    if (source.empty() || !files->isFileExist(source)) {
        return false;
    }
    // A link to storage that is gone, or anything else under the name, may stand for the
    // player's own file: it is never copied over.
    const bool exists = datafiles::hasEntry(destination);
    // An existing entry is kept unless sizes are compared and differ; e.g. with compareSizes true,
    // a 40960-byte bundle copy over a 36864-byte file is copied.
    if (exists && !(compareSizes && files->getFileSize(source) != files->getFileSize(destination))) {
        return false;
    }
    engine::log("Copy database: %s", name.c_str());
    std::vector<unsigned char> bytes;
    // The whole file is read, then written atomically, so a failed copy never leaves a
    // half-written database; the limit bounds the read.
    if (!datafiles::readWholeFile(source, &bytes, datafiles::kDatabaseFileLimit) ||
        !datafiles::writeFileAtomically(destination, bytes.data(), bytes.size())) {
        engine::log("AppGlobals::copyDatabaseIfNeeded: cannot copy %s to %s", source.c_str(),
                    destination.c_str());
        return false;
    }
    return true;
}

void AppGlobals::initializeDatabase()
{
    engine::log("Starting initializeDatabase()...");
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string puzzlesPath = getPuzzleDatabasePath();
    engine::log("Puzzles database: %s", puzzlesPath.c_str());
    engine::log("Puzzles database file size: %ld bytes",
                static_cast<long>(files->getFileSize(puzzlesPath)));
    // Closed before reopening, so a second call does not leak the old handle.
    if (puzzlesDb != nullptr) {
        sqlite3_close(puzzlesDb);
        puzzlesDb = nullptr;
    }
    std::string why = "no puzzles.db found";
    // The open runs only for a non-empty path; when the path is empty, why keeps its default text.
    if (puzzlesPath.empty() || (puzzlesDb = puzzledatabase::open(puzzlesPath, &why)) == nullptr) {
        engine::log("Failed to open puzzles database with message '%s'.", why.c_str());
    }

    const std::string usersPath = getUsersDatabasePath();
    engine::log("Users database: %s", usersPath.c_str());
    engine::log("Users database file size: %ld bytes",
                static_cast<long>(files->getFileSize(usersPath)));
    if (usersDb != nullptr) {
        sqlite3_close(usersDb);
        usersDb = nullptr;
    }
    std::string failure;
    if (!openUsersDatabaseChecked(usersPath, &failure)) {
        engine::log("Failed to open users database with message '%s'.", failure.c_str());
    }
    // Runs even when the open failed; it returns at once when usersDb is null.
    ensureProfileRow();
    engine::log("Done initializeDatabase()");
}

namespace {

// Errors of SQLite that say the bytes are not a sound database. A short read is one of them
// here, the file having just been read whole: it is shorter than its header says. Any other
// error (I/O, no permission, locked, out of memory) says nothing about the bytes.
bool isDamage(int result)
{
    // Extended codes keep the primary code in the low byte, so e.g. SQLITE_CORRUPT_VTAB masks to
    // SQLITE_CORRUPT.
    const int primary = result & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ||
           result == SQLITE_IOERR_SHORT_READ;
}

}  // namespace

bool AppGlobals::openUsersDatabaseChecked(const std::string& path, std::string* failure)
{
    const char* problem = nullptr;
    // At most two passes: the file as found, then the fresh copy made by
    // replaceDamagedUsersDatabase, with problem carrying the first pass's reason into that call.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 1 && !replaceDamagedUsersDatabase(path, problem)) {
            *failure = std::string("the database is ") + problem + " and cannot be replaced";
            return false;
        }
        problem = nullptr;
        // A file that is there but cannot be read may hold everything the player has: it is
        // left where it is for a later run, this run saves nothing, and the player is told.
        std::vector<unsigned char> bytes;
        switch (datafiles::readPlayerFile(path, &bytes, datafiles::kDatabaseFileLimit)) {
        case datafiles::ReadResult::kUnreadable:
            *failure = "the database is there but cannot be read";
            return false;
        case datafiles::ReadResult::kMissing:
            problem = "missing";
            continue;
        case datafiles::ReadResult::kRead:
            break;
        }
        sqlite3* database = nullptr;
        // Never create: a missing file means the bundle's copy failed, not a new database.
        int result = sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READWRITE, nullptr);
        std::string verdict;
        if (result == SQLITE_OK) {
            SqlStatement check(database, "PRAGMA quick_check");
            // quick_check answers a single row holding ok for a sound file, else rows naming
            // problems; only the first row is read.
            result = check.step();
            if (const unsigned char* text =
                    result == SQLITE_ROW ? sqlite3_column_text(check.get(), 0) : nullptr) {
                verdict = reinterpret_cast<const char*>(text);
            }
        }
        // The handle's extended code replaces the step's result, so isDamage can see e.g.
        // SQLITE_IOERR_SHORT_READ.
        if (result != SQLITE_ROW && database != nullptr) {
            // The full reason, also when the check did not prepare (it failed on the schema).
            result = sqlite3_extended_errcode(database);
        }
        // An error that says nothing about the bytes (locked, I/O, permission) keeps the file
        // untouched and fails this run, rather than replacing a file that may be sound.
        if (result != SQLITE_ROW && !isDamage(result)) {
            const std::string why =
                database != nullptr ? sqlite3_errmsg(database) : sqlite3_errstr(result);
            sqlite3_close_v2(database);
            datafiles::keepUnreadable(path, why);
            *failure = "the database cannot be read: " + why;
            return false;
        }
        // A damage code leaves verdict empty, which counts as corrupt just like a failed check.
        if (verdict != "ok") {
            problem = "corrupt";
        } else if (usersschema::countTables(database) == 0) {
            problem = "not a player database";
        } else if (sqlite3_db_readonly(database, "main") == 1) {
            problem = "read-only";
        }
        // A failure to add missing tables is only logged, and the database is still kept open.
        if (problem == nullptr) {
            if (!usersschema::createMissingTables(database)) {
                engine::log("AppGlobals::openUsersDatabaseChecked: cannot add missing tables: %s",
                            sqlite3_errmsg(database));
            }
            usersDb = database;
            return true;
        }
        sqlite3_close_v2(database);
        if (attempt == 1) {
            engine::log("AppGlobals::openUsersDatabaseChecked: the fresh copy is %s too", problem);
        }
    }
    *failure = std::string("the database and its replacement are ") + problem;
    return false;
}

bool AppGlobals::replaceDamagedUsersDatabase(const std::string& path, const char* reason)
{
    // With no entry at all (the missing case) nothing is set aside and the copy runs at once.
    if (datafiles::hasEntry(path)) {
        if (std::string(reason) == "read-only") {
            // The data is sound: a writable copy of it replaces the file. When none can be
            // made the file stays as it is for a later run (the failed write has the player
            // told that progress is not saved): sound data is never set aside.
            std::vector<unsigned char> bytes;
            if (datafiles::readWholeFile(path, &bytes, datafiles::kDatabaseFileLimit) &&
                datafiles::writeFileAtomically(path, bytes.data(), bytes.size())) {
                engine::log("Users database %s was read-only: replaced by a writable copy",
                            path.c_str());
                return true;
            }
            return false;
        }
        // Any other reason renames the file to its damaged backup first; when the rename fails,
        // nothing is copied over the file.
        if (datafiles::moveAside(path, reason).empty()) {
            return false;
        }
    }
    // compareSizes is false: the path now holds no entry, so the bundle's copy goes in.
    if (copyDatabaseIfNeeded(kUsersDatabaseName, path, false)) {
        return true;
    }
    // No template to copy: build the new player's database from the schema itself.
    engine::log("AppGlobals: no users.db in the bundle; creating %s", path.c_str());
    sqlite3* database = nullptr;
    const bool made = sqlite3_open_v2(path.c_str(), &database,
                                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                      nullptr) == SQLITE_OK &&
                      usersschema::createMissingTables(database);
    // Closes the handle whether the open succeeded or not.
    sqlite3_close(database);
    return made;
}

void AppGlobals::ensureProfileRow()
{
    if (usersDb == nullptr) {
        return;
    }
    SqlStatement any(usersDb, "SELECT pk FROM profiles LIMIT 1");
    // An unprepared query (e.g. no profiles table) adds nothing, and an existing row leaves the
    // table alone.
    if (!any.isPrepared() || any.step() == SQLITE_ROW) {
        return;
    }
    engine::log("AppGlobals: the profiles table is empty; adding the new player's row");
    if (!SqlStatement::execute(usersDb, usersschema::kSeedProfile)) {
        engine::log("AppGlobals: cannot add a profile row: %s", sqlite3_errmsg(usersDb));
    }
}

bool AppGlobals::isWritableFileExist(const std::string& fileName) const
{
    return engine::FileUtils::getInstance()->isFileExist(writablePath + fileName);
}

void AppGlobals::initializeConfig()
{
    delete config;
    config = Config::create(usersDb);
}

void AppGlobals::initializePlayerProfiles()
{
    engine::log("Starting AppGlobals::initializePlayerProfiles()...");
    for (PlayerProfile* profile : profiles) {
        delete profile;
    }
    profiles.clear();
    // pk stays 1 when the query gives no row, so a profile is still made.
    int pk = 1;
    SqlStatement select(usersDb, "SELECT pk FROM profiles ORDER BY pk ASC LIMIT 5");
    if (!select.isPrepared()) {
        engine::log("ERROR: Failed to prepare statement with message '%s'.",
                    SqlStatement::errorText(usersDb).c_str());
    }
    if (select.step() == SQLITE_ROW) {
        pk = sqlite3_column_int(select.get(), 0);
    } else {
        // Play still needs a current profile: the new player's, kept in memory.
        engine::log("ERROR: Failed to get profiles from database with message '%s'.",
                    SqlStatement::errorText(usersDb).c_str());
    }
    PlayerProfile* profile = PlayerProfile::create(pk, usersDb);
    if (profile != nullptr) {
        profiles.push_back(profile);
    }
    engine::log("Done AppGlobals::initializePlayerProfiles()");
}

void AppGlobals::initializePuzzlePacks()
{
    engine::log("Starting AppGlobals::initializePuzzlePacks()...");
    packs = Pack::createPacksFromList("subpacks.plist", puzzlesDb);
    dailyPacks = Pack::createPacksFromList("daily-subpacks.plist", puzzlesDb);
    if (!profiles.empty()) {
        // The profile gets each pack's puzzle count through this lambda, so the packs loaded just
        // above must already be there.
        profiles.front()->clampToPacks(
            [this](int pack, bool daily) {
                return getPuzzleCountOfKind(static_cast<unsigned>(pack), daily);
            });
    }
}

void AppGlobals::initializeStatistics()
{
    delete statistics;
    statistics = Statistics::create(usersDb);
}

std::string AppGlobals::getRecordFilePath(unsigned pack, int mode) const
{
    // An out-of-range mode gives an empty path, which setPuzzleRecord takes as no file to write.
    if (mode < 0 || mode >= kPlayModeCount) {
        return std::string();
    }
    return writablePath + recordFileName(mode, pack);
}

void AppGlobals::loadMoveRecords()
{
    // Each regular pack has a relax and a challenge file; the daily kind has one file, numbered
    // 00.
    for (unsigned i = 0; i < kRegularPackCount; ++i) {
        if (Pack* pack = getPack(i)) {
            pack->readRelaxRecords(getRecordFilePath(i, kPlayModeRelax));
            pack->readChallengeRecords(getRecordFilePath(i, kPlayModeChallenge));
        }
    }
    if (Pack* daily = getPackOfKind(0, true)) {
        daily->readDailyRecords(getRecordFilePath(0, kPlayModeDaily));
    }
}

void AppGlobals::saveMoveRecords()
{
    for (unsigned i = 0; i < kRegularPackCount; ++i) {
        if (Pack* pack = getPack(i)) {
            pack->writeRelaxRecords(getRecordFilePath(i, kPlayModeRelax));
            pack->writeChallengeRecords(getRecordFilePath(i, kPlayModeChallenge));
        }
    }
    if (Pack* daily = getPackOfKind(0, true)) {
        daily->writeDailyRecords(getRecordFilePath(0, kPlayModeDaily));
    }
}

Pack* AppGlobals::getPack(unsigned pack) const
{
    // Null for a number past the regular packs or past what createPacksFromList loaded, so callers
    // answer 0 or skip.
    return pack < kRegularPackCount && static_cast<std::ptrdiff_t>(pack) < packs.size()
               ? packs.at(static_cast<std::ptrdiff_t>(pack))
               : nullptr;
}

Pack* AppGlobals::getPackOfKind(unsigned pack, bool daily) const
{
    if (!daily) {
        return getPack(pack);
    }
    // The daily kind has a single pack, number 0.
    return pack == 0 && !dailyPacks.empty() ? dailyPacks.at(0) : nullptr;
}

int AppGlobals::getPuzzleCount(unsigned pack) const
{
    Pack* object = getPack(pack);
    return object != nullptr ? object->getPuzzleCount() : 0;
}

int AppGlobals::getDailyPuzzleCount() const
{
    return getPuzzleCountOfKind(0, true);
}

int AppGlobals::getPuzzleCountOfKind(unsigned pack, bool daily) const
{
    Pack* object = getPackOfKind(pack, daily);
    return object != nullptr ? object->getPuzzleCount() : 0;
}

int AppGlobals::getSubPackCount(unsigned pack) const
{
    Pack* object = getPack(pack);
    return object != nullptr ? object->getSubPackCount() : 0;
}

int AppGlobals::getMinimumMoves(int puzzle, int pack, bool daily) const
{
    Pack* object = getPackOfKind(static_cast<unsigned>(pack), daily);
    return object != nullptr ? object->getMinMoves(static_cast<unsigned>(puzzle)) : 0;
}

int AppGlobals::getPuzzleRecord(unsigned puzzle, unsigned pack, int mode) const
{
    Pack* object = getPackOfKind(pack, mode == kPlayModeDaily);
    return object != nullptr ? object->getRecord(puzzle, mode) : 0;
}

void AppGlobals::setPuzzleRecord(unsigned puzzle, unsigned pack, int mode, int moves)
{
    const bool daily = mode == kPlayModeDaily;
    // Regular packs 0 to 5 and daily pack 0 only; any other pack number is dropped without
    // writing.
    if (pack >= (daily ? 1u : 6u)) {
        return;
    }
    Pack* object = getPackOfKind(pack, daily);
    if (object == nullptr) {
        return;
    }
    object->setRecord(puzzle, mode, moves);
    const std::string path = getRecordFilePath(pack, mode);
    if (!path.empty()) {
        // Each new record rewrites that pack's whole file for the mode.
        object->writeRecords(path, mode);
    }
}

int AppGlobals::getStarRating(int puzzle, unsigned pack, int mode, unsigned moves) const
{
    // A pack above 5 is only logged; getMinimumMoves then finds no pack and answers 0.
    if (pack > 5) {
        engine::log("Assert failed: %s", "Error: invalid pack number.");
    }
    const int minimum = getMinimumMoves(puzzle, static_cast<int>(pack), mode == kPlayModeDaily);
    int difficulty;
    // Packs 0 to 3 use their own number as the difficulty. Later packs take it from the minimum:
    // over 30 moves gives 3, 26 to 30 gives 2, 21 to 25 gives 1, and anything less gives 0.
    if (pack <= 3) {
        difficulty = static_cast<int>(pack);
    } else if (minimum > 30) {
        difficulty = 3;
    } else if (minimum >= 26) {
        difficulty = 2;
    } else if (minimum >= 21) {
        difficulty = 1;
    } else {
        difficulty = 0;
    }
    static const int kSlack[] = {5, 10, 15, 20};
    // Worked example: pack 4 with a minimum of 24 gives difficulty 1 and slack 10. Then 24 moves
    // or fewer rate 3 stars, 25 to 34 rate 2, and 35 or more rate 1. Widening both sides keeps a
    // negative minimum negative in the comparison.
    const long long limit = static_cast<long long>(minimum);
    if (static_cast<long long>(moves) <= limit) {
        return 3;
    }
    return static_cast<long long>(moves) <= limit + kSlack[difficulty] ? 2 : 1;
}

int AppGlobals::getPuzzleStars(unsigned puzzle, unsigned pack, int mode) const
{
    const int record = getPuzzleRecord(puzzle, pack, mode);
    // A negative record is clamped to 0 before the unsigned cast.
    return getStarRating(static_cast<int>(puzzle), pack, mode,
                         static_cast<unsigned>(record < 0 ? 0 : record));
}

std::string AppGlobals::getPackTitle(int pack) const
{
    return getPackTitleOfKind(static_cast<unsigned>(pack), false);
}

std::string AppGlobals::getPackTitleOfKind(unsigned pack, bool daily) const
{
    if (daily) {
        // The daily kind has one pack, with a fixed title that is not localized.
        return pack == 0 && getPackOfKind(0, true) != nullptr ? "Fixed Block" : "";
    }
    Pack* object = getPack(pack);
    if (object == nullptr) {
        return std::string();
    }
    static const char* const kKeys[] = {"pack_name_beginner",     "pack_name_intermediate",
                                        "pack_name_advanced",     "pack_name_expert",
                                        "pack_name_original_free", "pack_name_starter_pack"};
    engine::log("Puzzle string: %s", object->getName().c_str());
    // The pack's own name is the fallback when the key has no string.
    const std::string title =
        LocalizeManager::getInstance()->getString(kKeys[pack], object->getName().c_str());
    engine::log(pack == 0 ? "getPuzzle string: %s" : "strRecord: %s", title.c_str());
    return title;
}

std::string AppGlobals::getLocalizedPackName(const std::string& name) const
{
    std::string key = "subpack_name_beginner";
    static const char* const kNames[][2] = {
        {"Bonus", "subpack_name_bonus"},
        {"Free", "subpack_name_free"},
        {"Original", "subpack_name_original"},
        {"Intermediate", "subpack_name_intermediate"},
        {"Beginner", "subpack_name_beginner"},
        {"Starter Pack", "pack_name_starter_pack"},
    };
    // Only exact matches count; with no match the beginner key stays, with the name itself as the
    // fallback text.
    for (const auto& entry : kNames) {
        if (name == entry[0]) {
            key = entry[1];
        }
    }
    // Expansion 1 to Expansion 15 map to numbered keys, e.g. Expansion 7 to
    // subpack_name_expansion_7.
    for (int n = 1; n <= 15; ++n) {
        if (name == "Expansion " + std::to_string(n)) {
            key = "subpack_name_expansion_" + std::to_string(n);
        }
    }
    return LocalizeManager::getInstance()->getString(key.c_str(), name.c_str());
}

bool AppGlobals::packHasNewPuzzles(unsigned pack) const
{
    // With no config, no pack is marked.
    const bool marked = config != nullptr && config->isNewPuzzle(static_cast<int>(pack), -1);
    engine::log(marked ? "Pack #%d Contain New Puzzle" : "Pack #%d Not Contain New Puzzle",
                static_cast<int>(pack));
    return marked;
}

bool AppGlobals::hasNewPuzzles() const
{
    for (unsigned pack = 0; pack < kRegularPackCount; ++pack) {
        if (packHasNewPuzzles(pack)) {
            return true;
        }
    }
    return false;
}

PlayerProfile* AppGlobals::getCurrentProfile() const
{
    // The first profile is the current one; initializePlayerProfiles loads at most one.
    return profiles.empty() ? nullptr : profiles.front();
}

int AppGlobals::getCurrentMode() const
{
    PlayerProfile* profile = getCurrentProfile();
    return profile != nullptr ? profile->getMode() : kPlayModeRelax;
}

int AppGlobals::getCurrentPack() const
{
    PlayerProfile* profile = getCurrentProfile();
    return profile != nullptr ? profile->getPack() : kPackStarter;
}

bool AppGlobals::playSoundEffect(const std::string& fileName)
{
    // With no config or sound at 0, nothing plays and the caller gets false.
    if (config == nullptr || config->sound == 0) {
        return false;
    }
    engine::audio::SimpleAudioEngine::getInstance()->playEffect(fileName.c_str(), false, 1.0f,
                                                                0.0f, 1.0f);
    return true;
}

bool AppGlobals::setLanguage(int language)
{
    if (config == nullptr) {
        return false;
    }
    config->saveLanguage(language);
    return true;
}

bool AppGlobals::isInternetReachable() const
{
    return ::isInternetReachable();
}

bool AppGlobals::isDataSyncEnabled() const
{
    // Every system the game supports keeps the statistics in the cloud; only the older ones
    // had a switch for it.
    if (!isSystemVersionBelow10_3()) {
        return true;
    }
    // On older systems the config's data-sync state must be above 0.
    return config != nullptr && config->getState(Config::kStateDataSync) > 0;
}

std::string AppGlobals::getAppVersion() const
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename("Info.plist");
    // kDefaultAppVersion is used when Info.plist is absent, lacks the key or holds a non-string.
    if (!path.empty()) {
        const engine::ValueMap info = files->getValueMapFromFile(path);
        auto found = info.find("CFBundleShortVersionString");
        if (found != info.end() && found->second.getType() == engine::Value::Type::STRING) {
            return found->second.asString();
        }
    }
    return kDefaultAppVersion;
}

int32_t AppGlobals::packVersion(const std::string& version)
{
    uint32_t packed = 0;
    size_t start = 0;
    // Four dot-separated parts, one byte each, first part highest: 1.2.10 packs to 0x01020A00.
    // Missing or non-numeric parts are 0, and each part keeps only its low 8 bits, so 300 becomes
    // 44.
    for (int part = 0; part < 4; ++part) {
        uint32_t value = 0;
        if (start <= version.size()) {
            size_t end = version.find('.', start);
            if (end == std::string::npos) {
                end = version.size();
            }
            value = static_cast<uint32_t>(std::atoi(version.substr(start, end - start).c_str()));
            start = end + 1;
        }
        packed |= (value & 0xFF) << (24 - 8 * part);
    }
    return static_cast<int32_t>(packed);
}

int32_t AppGlobals::getVersionNumber() const
{
    return packVersion(getAppVersion());
}

std::string AppGlobals::getPuzzleDatabasePath() const
{
    return engine::FileUtils::getInstance()->fullPathForFilename(kPuzzlesDatabaseName);
}

std::string AppGlobals::getUsersDatabasePath() const
{
    // Until createWritableFolders sets writablePathCopy, the default writable folder is used.
    const std::string folder =
        writablePathCopy.empty() ? datafiles::writableFolder() : writablePathCopy;
    return folder + kUsersDatabaseName;
}

int AppGlobals::dayCode(int64_t secondsSinceEpoch)
{
    const std::time_t time = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm local{};
    localtime_r(&time, &local);
    // tm_year counts from 1900, so tm_year 124 with tm_yday 44 gives 124044. Days within a year
    // differ by 1, but the code jumps by about 636 across the year's end.
    return local.tm_year * 1000 + local.tm_yday;
}

int AppGlobals::todayDayCode()
{
    return dayCode(static_cast<int64_t>(std::time(nullptr)));
}

bool AppGlobals::shouldShowRateUs()
{
    // The closing day is reread from the preference on each call, 0 when there is no config.
    rateUsCloseDay = config != nullptr ? config->getPreference("config_close_rateus") : 0;
    if ((config != nullptr && config->getPreference("config_rateus_dialog") == 1) ||
        rateUsShownThisRun) {
        return false;
    }
    if (!isInternetReachable()) {
        return false;
    }
    // More than 9 plays and at least two day codes since the dialog was last closed; e.g. closed
    // at 124044, it can show again at 124046.
    return playedCount > 9 && todayDayCode() - rateUsCloseDay > 1;
}

void AppGlobals::closeRateUs()
{
    if (config != nullptr) {
        // Today's day code becomes the day that shouldShowRateUs counts from.
        config->setPreference("config_close_rateus", todayDayCode());
    }
}

void AppGlobals::requestStoreReview()
{
    ::requestStoreReview();
}
