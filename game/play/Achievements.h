#pragma once


#include <string>

// The game-service achievements: each is "com.morvantic.parvolo." + a name, and most names are
// also a flag of the config row that remembers the achievement was earned.
namespace achievements {

// Names in the order of the config row's flags.
enum Achievement : int {
    kFirstTime = 0,
    kPuzzleMaster,
    kFastThinking,
    kNovice,
    kApprentice,
    kExpert,
    kGrandMaster,
    kCollection,
    kUltimateCollection,
    kPerfectionist,
    kSoEasy,
    kMoreDifficultiesPlease,
    kMakeThemHarder,
    kImAGenius,
    kParvoloAddicted,
    kMoveTheWorld,
    kScrapingBy,
    kConsistentSolver,
    kTriplePerfect,
    kGreatStart,
    kOnARow,
    kCount
};

// What earns them. The solved handling and the blocks check these; the achievements screen
// shows how far the player is from each.
constexpr int kMasterStreakGoal = 3;   // 3-star results in a row
constexpr int kTwoStarStreakGoal = 4;  // 2-star results in a row
constexpr int kOneStarStreakGoal = 5;  // 1-star results in a row
constexpr int kOnARowPuzzles = 5;      // the first puzzles of a pack, all solved in one mode
constexpr double kMoveTheWorldMoves = 500000.0;

// Thresholds of a regular pack's solved counter (relax or challenge), highest first.
struct PackMilestones {
    int pack;
    double high;
    Achievement highAchievement;
    double low;
    Achievement lowAchievement;
};
constexpr int kPackMilestoneCount = 4;
extern const PackMilestones kPackMilestones[kPackMilestoneCount];

// Thresholds of "puzzlemaster.count", reported in this order.
struct CountMilestone {
    double count;
    Achievement achievement;
};
constexpr int kMasterMilestoneCount = 3;
extern const CountMilestone kMasterMilestones[kMasterMilestoneCount];

// "com.morvantic.parvolo." + the achievement's name.
std::string identifier(Achievement achievement);
// The achievement of an identifier; false for an unknown one.
bool fromIdentifier(const std::string& id, Achievement* achievement);
// Whether the config row says it was earned (false for the three streak achievements, which
// have no flag of their own).
bool isEarned(Achievement achievement);
// Records the achievement in the config row (except the three streak achievements), reports it
// to the game service (which ignores repeats) and saves the row. An empty id does nothing but
// the save.
void update(const std::string& id);

// The string-table keys of its title ("achievement_" + name) and its one-line description
// (the same + "_des"), and their texts in the current language.
std::string titleKey(Achievement achievement);
std::string descriptionKey(Achievement achievement);
std::string title(Achievement achievement);
std::string description(Achievement achievement);

// How far the player is towards an achievement the game counts for: a statistics counter, a
// streak, or records of the puzzles it names. A goal of 0 means nothing is counted (the
// achievement comes with a single solve).
struct Progress {
    double value = 0;
    double goal = 0;
};
Progress progress(Achievement achievement);

}  // namespace achievements
