#pragma once

#include "engine/foundation/Lasting.h"
#include "engine/foundation/Vector.h"
#include "game/data/Pack.h"

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;
class Config;
class PlayerProfile;
class Statistics;

// The game's hub: the two databases, the config row, the player profile, the counters, the
// packs, the saved version and the flags that carry a choice from one screen to the next. It
// also runs the boot sequence the splash screen starts. Main thread only.
class AppGlobals {
public:
    static constexpr const char* kUsersDatabaseName = "users.db";
    static constexpr const char* kPuzzlesDatabaseName = "puzzles.db";
    static constexpr const char* kVersionFileName = "version.dat";
    static constexpr const char* kLegacySaveName = "game.sav";
    static constexpr const char* kLegacyConfigName = "game.cfg";
    static constexpr const char* kLegacyBackupSuffix = ".pvk130";
    static constexpr const char* kDefaultAppVersion = "2.0.0.0";

    static AppGlobals* getInstance();
    virtual ~AppGlobals();
    AppGlobals(const AppGlobals&) = delete;
    AppGlobals& operator=(const AppGlobals&) = delete;

    void init();
    // The whole boot sequence, each step in order; no step stops it (failures are logged).
    // Answers once the data is ready; the caller then moves on to the menus (after loading the
    // cloud statistics when data sync is on).
    void runBootSequence();
    // Closes the databases and drops config, statistics, profiles and packs, so a test can
    // boot again over another data folder.
    void shutdown();

    // ---- boot steps
    void preloadSoundEffects();
    void createWritableFolders();
    void openUserDatabase();
    // Copies the bundle's file to destination (temporary file + rename) when the destination
    // is missing, or when compareSizes and the sizes differ. True when a copy was made.
    bool copyDatabaseIfNeeded(const std::string& name, const std::string& destination,
                              bool compareSizes);
    void initializeDatabase();
    bool isWritableFileExist(const std::string& fileName) const;
    bool importLegacyGameSave();
    bool importLegacyGameConfig();
    bool backupLegacyFile(const std::string& fileName);
    void initializeConfig();
    void initializePlayerProfiles();
    void initializePuzzlePacks();
    void initializeStatistics();
    void loadMoveRecords();
    void saveMoveRecords();
    void readSavedVersion();
    // Writes the current version to "version.dat" when it is newer than the saved one; true
    // when it was newer. A failed write is logged (the saved version still moves on).
    bool updateSavedVersion();
    void closeDatabases();

    // ---- packs and puzzles (pack is a PackIndex; daily selects the daily pack list)
    unsigned getNumberOfPacks() const { return 6; }
    unsigned getNumberOfDailyPacks() const { return 1; }
    unsigned getNumberOfPacksOfKind(bool daily) const { return daily ? 1 : 6; }
    Pack* getPack(unsigned pack) const;
    Pack* getPackOfKind(unsigned pack, bool daily) const;
    int getPuzzleCount(unsigned pack) const;
    int getDailyPuzzleCount() const;
    int getPuzzleCountOfKind(unsigned pack, bool daily) const;
    int getSubPackCount(unsigned pack) const;
    int getMinimumMoves(int puzzle, int pack, bool daily) const;
    int getPuzzleRecord(unsigned puzzle, unsigned pack, int mode) const;
    // Stores the record and rewrites that pack's file of the mode.
    void setPuzzleRecord(unsigned puzzle, unsigned pack, int mode, int moves);
    int getStarRating(int puzzle, unsigned pack, int mode, unsigned moves) const;
    int getPuzzleStars(unsigned puzzle, unsigned pack, int mode) const;
    std::string getPackTitle(int pack) const;
    std::string getPackTitleOfKind(unsigned pack, bool daily) const;
    std::string getLocalizedPackName(const std::string& name) const;
    bool hasNewPuzzles() const;
    bool packHasNewPuzzles(unsigned pack) const;
    // Writable path of a pack's record file for a mode ("relax%02d.mvs", "challenge%02d.mvs",
    // "daily%02d.mvs"); empty for another mode.
    std::string getRecordFilePath(unsigned pack, int mode) const;

    // ---- player profile (a loaded profile is required)
    PlayerProfile* getCurrentProfile() const;
    int getCurrentMode() const;
    int getCurrentPack() const;

    // ---- statistics
    void countSolvedPuzzle(int puzzle, int pack, int record, int mode);
    unsigned getSolvedCount(int mode);
    std::string getStatisticsText(int page);
    std::string getPackSummaryText(int mode);
    std::string getTotalsSummaryText();
    void resetProgress();

    // ---- settings and services
    bool playSoundEffect(const std::string& fileName);
    bool setLanguage(int language);
    bool isInternetReachable() const;
    bool isDataSyncEnabled() const;
    std::string getAppVersion() const;
    int32_t getVersionNumber() const;
    // Packs a version text "a.b.c.d" as a << 24 | b << 16 | c << 8 | d.
    static int32_t packVersion(const std::string& version);
    std::string getPuzzleDatabasePath() const;
    std::string getUsersDatabasePath() const;
    bool shouldShowRateUs();
    void closeRateUs();
    void requestStoreReview();

    // Calendar day code of the local time: tm_year * 1000 + tm_yday.
    static int dayCode(int64_t secondsSinceEpoch);
    static int todayDayCode();

    // ---- state (public: the screens read and set these directly)
    std::string writablePath;      // with a trailing slash
    std::string writablePathCopy;  // the same path again
    sqlite3* puzzlesDb = nullptr;  // owned; read-only
    sqlite3* usersDb = nullptr;    // owned
    Config* config = nullptr;      // owned
    std::vector<PlayerProfile*> profiles;  // owned; element 0 is the current profile
    Statistics* statistics = nullptr;      // owned
    engine::Vector<Pack*> packs;           // the six regular packs, index = PackIndex
    engine::Vector<Pack*> dailyPacks;      // the daily pack
    std::string relaxCounterKeys[6];
    std::string challengeCounterKeys[6];
    std::string dailyCounterKey;
    int32_t savedVersion = 1;
    int32_t startMenu = 0;
    int32_t menuPlayMode = 0;
    int32_t tutorialOrigin = 0;
    bool firstMenuEntry = false;
    int32_t playedCount = 1;
    int32_t rateUsCloseDay = 0;
    bool rateUsShownThisRun = false;
    bool menuTooltipDismissed = false;
    bool settingsTooltipDismissed = false;

protected:
    friend class engine::Lasting<AppGlobals>;
    AppGlobals() = default;

private:
    // Opens users.db read-write without creating it; checks its schema and that it reads. A
    // damaged file is replaced; one that cannot be read is kept and left closed (false, with
    // why in *failure), so that nothing of the run is saved over it.
    bool openUsersDatabaseChecked(const std::string& path, std::string* failure);
    // Moves a damaged users.db aside under a timestamped name and copies the bundle's again.
    bool replaceDamagedUsersDatabase(const std::string& path, const char* reason);
    void ensureProfileRow();
    void onInternetTimeTick(float dt);

    bool initialised_ = false;
};
