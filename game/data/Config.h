#pragma once

#include <cstdint>
#include <string>

struct sqlite3;
class SecureConfig;

// The player's settings and flags: the single row of table config in "users.db", kept in
// memory for the run and written back whole by save() after every change. Users read and
// write the public fields directly, then call save().
class Config {
public:
    static constexpr int kPackCount = 6;
    static constexpr int kSubPackMarkCount = 22;  // new-puzzle marks per pack
    static constexpr int kAchievementCount = 21;
    static constexpr int kStateCount = 24;

    // Indices of the state integers that have a meaning.
    static constexpr int kStateRecountDue = 4;
    static constexpr int kStateModeBadge = 13;
    static constexpr int kStateDataSync = 15;
    static constexpr int kStateSettingsVisited = 18;
    static constexpr int kStateFirstCloudSave = 23;

    // Keys of "userdef.ncfg" (integer keys).
    enum UserDefaultKey : int {
        kRetentionLastTime = 0,
        kRetentionDayNumber = 1,
        kRetentionRewardIndex = 2,
        kNotificationsOn = 3,
        kNotificationCount = 4,
        kRetentionPendingReward = 5,
        kRetentionFirstTime = 6,
        kRetentionStartTime = 7,
        kRetentionLastCheckDay = 8,
        kRetentionClaimDay = 9,
        kLastCloudSaveTime = 10,
        kBonusHintCount = 12,
    };

    // Null when memory runs out; otherwise loaded from the database (defaults without a row).
    static Config* create(sqlite3* database);
    ~Config();
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    void initWithDatabase(sqlite3* database);
    // Writes every column; a table without its row gets one. False, logged, when the row
    // could not be written (the values stay in memory and the next save tries again).
    bool save();

    // The player's language, saved into the row. The settings store keeps the choice as well
    // (the localisation's current language): when the row cannot be saved, the store is marked
    // as ahead of it (kLanguageNotInRowKey), so that the next start takes the store's language
    // rather than the row's older one and writes it into the row. False when the row was not
    // saved (the player is told, see datafiles::noteUnsaved).
    bool saveLanguage(int id);
    static constexpr const char* kLanguageNotInRowKey = "LANGUAGE_NOT_IN_ROW";

    // Makes the theme current in the theme service and keeps the id it reports. Does not save.
    void setTheme(int themeId);

    // 0 for an index outside 0-23.
    int getState(int index) const;
    // Ignored (logged) for an index outside 0-23.
    void setState(int index, int value, bool saveNow);

    // subPack above 21 asks about the whole pack; packs outside 0-5 hold nothing new.
    bool isNewPuzzle(int pack, unsigned subPack) const;
    void clearNewPuzzle(int pack, unsigned subPack);
    // Sets a mark (and the pack's); used when a new release adds puzzles. Does not save.
    void setNewPuzzle(int pack, unsigned subPack);

    // Integer preferences of "prefs.ncfg"; 0 when absent. setPreference saves the file.
    int getPreference(const std::string& key) const;
    void setPreference(const std::string& key, int value);

    // The two texts of the row.
    void parseNewPacks(const std::string& text);
    std::string buildNewPacksText() const;
    // Null text: a player whose row has never held one (every state starts at its default).
    void parseState(const char* text);
    std::string buildStateText() const;

    // Migrations of older tables; the rebuild runs in one transaction.
    void upgradeTable();
    bool recreateTable();

    // ---- the row (public: screens set them, then call save())
    int music = 1;
    int sound = 1;
    int tutorialHint = 1;
    int tutorialUndo = 1;
    int backCount = 0;
    int achievements[kAchievementCount] = {};
    int xmasNotify = 0;
    int configVersion = 0;
    int language = 0;
    int neverResetPuzzle = 0;
    int askOptinDailyPuzzle = 0;
    int themeId = 0;
    SecureConfig* userDefaults = nullptr;  // retained; "userdef.ncfg"

private:
    Config() = default;

    static const char* const kSelectText;

    bool packNewFlags_[kPackCount] = {};
    bool subPackNewFlags_[kPackCount][kSubPackMarkCount] = {};
    int state_[kStateCount] = {};
    sqlite3* database_ = nullptr;  // weak: AppGlobals owns the handle and outlives us
};
