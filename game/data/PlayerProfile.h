#pragma once

#include <functional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;
class SecureConfig;

// Where the player stands (play mode, current pack and puzzle per mode: a row of table
// profiles in "users.db") and the free hint points ("profiles.ncfg").
class PlayerProfile {
public:
    static constexpr const char* kHintFileName = "profiles.ncfg";
    static constexpr const char* kLegacyHintFileName = "profiles.scfg";
    static constexpr const char* kHintPointKey = "hintpoint";
    static constexpr const char* kHintSlotKey = "hintslot";
    static constexpr int kInitialHintPoints = 3;
    static constexpr int kInitialHintSlots = 5;

    // Null when memory runs out.
    static PlayerProfile* create(int pk, sqlite3* database);
    virtual ~PlayerProfile();
    PlayerProfile(const PlayerProfile&) = delete;
    PlayerProfile& operator=(const PlayerProfile&) = delete;

    void loadFromDatabase(int pk, sqlite3* database);
    // Writes the row; false, logged, when it could not be written.
    bool save();

    // Modes outside 0-2 are refused (logged, unchanged).
    int getMode() const { return mode_; }
    void setMode(int mode);
    // The pack and puzzle of the current mode; setters change memory only, save() stores.
    int getPack() const;
    void setPack(int pack);
    int getPuzzle() const;
    void setPuzzle(int puzzle);
    int getPackOfMode(int mode) const;
    int getPuzzleOfMode(int mode) const;
    // Moves every mode's pack and puzzle into the packs and puzzle counts the game has
    // (pack count of the mode's kind, puzzle count of each pack), logging what was changed.
    // puzzleCounts(pack, daily) answers a pack's puzzle count.
    void clampToPacks(const std::function<int(int pack, bool daily)>& puzzleCounts);

    const std::string& getName() const { return name_; }
    int getPk() const { return pk_; }

    // Free hint points.
    int getHintPoints() const;
    void storeHintPoints(int n);
    void setHintPoints(int n);
    void addHintPoints(int n);
    void rewardHintPoints(int n);
    void useHintPoint();

private:
    PlayerProfile() = default;
    void loadHintConfig();

    sqlite3* database_ = nullptr;  // weak: AppGlobals owns the handle and outlives us
    sqlite3_stmt* selectStatement_ = nullptr;  // owned; kept for later loads
    sqlite3_stmt* updateStatement_ = nullptr;  // owned; kept for later saves
    int pk_ = 0;
    int packs_[3] = {};    // per mode: relax, challenge, daily
    int puzzles_[3] = {};  // per mode, 0-based
    int mode_ = 0;
    std::string name_;
    SecureConfig* hintConfig_ = nullptr;  // retained
};
