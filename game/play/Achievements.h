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

}  // namespace achievements
