/*
 * Maps each Achievement to its entry in kLooks, which is indexed by the enum value, and builds the
 * service identifier, the string-table keys and the fallback English texts from that entry. Earned
 * state lives in the config row's achievements array: update sets a flag, reports the identifier
 * to GCManager and saves the row, and isEarned reads the flag back. progress derives a value and a
 * goal from statistics counters or per-puzzle records. Its thresholds come from kPackMilestones
 * and kMasterMilestones, which the awarding code also reads.
 */
#include "game/play/Achievements.h"

#include "engine/foundation/Log.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/LocalizeManager.h"
#include "game/data/PlayMode.h"
#include "game/data/Statistics.h"
#include "game/services/GCManager.h"

#include <algorithm>

namespace achievements {

// Each pack's high threshold is the whole pack named in its description, and the low one is half
// of it; e.g. Beginner: 4000 earns kSoEasy, 2000 earns kNovice.
const PackMilestones kPackMilestones[kPackMilestoneCount] = {
    {kPackBeginner, 4000, kSoEasy, 2000, kNovice},
    {kPackIntermediate, 2000, kMoreDifficultiesPlease, 1000, kApprentice},
    {kPackAdvanced, 1000, kMakeThemHarder, 500, kExpert},
    {kPackExpert, 800, kImAGenius, 400, kGrandMaster},
};

const CountMilestone kMasterMilestones[kMasterMilestoneCount] = {
    {8000, kPerfectionist},
    {4000, kUltimateCollection},
    {2000, kCollection},
};

namespace {

const char* const kPrefix = "com.morvantic.parvolo.";

// Name, then the English title and description that stand in for a missing string.
struct Look {
    const char* name;
    const char* title;
    const char* description;
};
// Indexed by Achievement, so entries must stay in enum order; the names also form identifiers and
// string keys, so renaming one changes both.
const Look kLooks[kCount] = {
    {"first_time", "First Time", "Solve a puzzle in Relax Mode."},
    {"puzzle_master", "Puzzle Master", "Solve a puzzle with 3 stars."},
    {"fast_thinking", "Fast Thinking", "Solve a puzzle in 10 seconds or less."},
    {"novice", "Novice", "Solve 2,000 Beginner puzzles in one mode."},
    {"apprentice", "Apprentice", "Solve 1,000 Intermediate puzzles in one mode."},
    {"expert", "Expert", "Solve 500 Advanced puzzles in one mode."},
    {"grand_master", "Grand Master", "Solve 400 Expert puzzles in one mode."},
    {"collection", "Collection", "Get 3 stars 2,000 times."},
    {"ultimate_collection", "Ultimate Collection", "Get 3 stars 4,000 times."},
    {"perfectionist", "Perfectionist", "Get 3 stars 8,000 times."},
    {"so_easy", "So Easy", "Solve all 4,000 Beginner puzzles in one mode."},
    {"more_difficulties_please", "More Difficulties, Please",
     "Solve all 2,000 Intermediate puzzles in one mode."},
    {"make_them_harder", "Make Them Harder", "Solve all 1,000 Advanced puzzles in one mode."},
    {"im_a_genius", "I'm a Genius", "Solve all 800 Expert puzzles in one mode."},
    {"parvolo_addicted", "Parvolux Addict", "Solve every pack in both Relax and Challenge Mode."},
    {"move_the_world", "Move the World", "Move blocks 500,000 times."},
    {"scraping_by", "Scraping By", "Get 1 star 5 times in a row."},
    {"consistent_solver", "Consistent Solver", "Get 2 stars 4 times in a row."},
    {"triple_perfect", "Triple Perfect", "Get 3 stars 3 times in a row."},
    {"great_start", "Great Start", "Solve the first puzzle of every pack in Relax Mode."},
    {"on_a_row", "On a Roll", "Solve the first 5 puzzles of a pack in one mode."}};

// Guards every lookup into kLooks and the config flags, since the int-based enum can hold kCount
// or a cast out-of-range value.
bool valid(Achievement achievement)
{
    return achievement >= 0 && achievement < kCount;
}

double counter(const char* name)
{
    // With no statistics object yet, every counter reads as 0.
    Statistics* statistics = AppGlobals::getInstance()->statistics;
    return statistics != nullptr ? statistics->getValue(name) : 0;
}

double packCounter(int pack, int mode)
{
    return counter(Statistics::packCounterName(pack, mode).c_str());
}

// The better of the two modes' first-solve counters of a pack.
double bestPackCounter(int pack)
{
    return std::max(packCounter(pack, kPlayModeRelax), packCounter(pack, kPlayModeChallenge));
}

// The most of a pack's first puzzles solved in one mode, over the regular packs in relax and
// challenge and the fixed-block list.
double bestOpening()
{
    AppGlobals* globals = AppGlobals::getInstance();
    auto solved = [globals](unsigned pack, int mode) {
        double count = 0;
        for (unsigned puzzle = 0; puzzle < static_cast<unsigned>(kOnARowPuzzles); ++puzzle) {
            // Any nonzero record counts as solved.
            count += globals->getPuzzleRecord(puzzle, pack, mode) != 0 ? 1 : 0;
        }
        return count;
    };
    // The daily mode is checked only on pack 0, and each regular pack in both modes. Example:
    // relax pack 2 with records on puzzles 0, 1 and 3 counts 3, and the highest such count over
    // all these lists is returned.
    double best = solved(0, kPlayModeDaily);
    for (unsigned pack = 0; pack < static_cast<unsigned>(kRegularPackCount); ++pack) {
        best = std::max({best, solved(pack, kPlayModeRelax), solved(pack, kPlayModeChallenge)});
    }
    return best;
}

}  // namespace

std::string identifier(Achievement achievement)
{
    if (!valid(achievement)) {
        return std::string();
    }
    return std::string(kPrefix) + kLooks[achievement].name;
}

bool fromIdentifier(const std::string& id, Achievement* achievement)
{
    const std::string prefix(kPrefix);
    // A shorter id compares fewer characters and so never matches, giving false.
    if (id.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    const std::string name = id.substr(prefix.size());
    for (int i = 0; i < kCount; ++i) {
        // Linear search; *achievement is written only when a name matches.
        if (name == kLooks[i].name) {
            *achievement = static_cast<Achievement>(i);
            return true;
        }
    }
    return false;
}

bool isEarned(Achievement achievement)
{
    const Config* config = AppGlobals::getInstance()->config;
    // No config row, or an out-of-range value, reads as not earned.
    if (config == nullptr || !valid(achievement)) {
        return false;
    }
    return config->achievements[achievement] != 0;
}

void update(const std::string& id)
{
    engine::log("updateAchievement");
    Config* config = AppGlobals::getInstance()->config;
    // Starts at kCount, so an unknown id matches no streak value and sets no flag; that id is
    // still reported when non-empty, and the row is still saved.
    Achievement achievement = kCount;
    const bool known = fromIdentifier(id, &achievement);
    const bool streak =
        achievement == kScrapingBy || achievement == kConsistentSolver || achievement == kTriplePerfect;
    if (known && !streak && config != nullptr) {
        // The first name has always been logged cut short.
        const char* name = achievement == kFirstTime ? "firsttim" : kLooks[achievement].name;
        engine::log("updateAchievement %s=%d", name, config->achievements[achievement]);
        if (achievement == kParvoloAddicted) {
            engine::log("PARVOLO_ADDICTED Unlock!");
        }
        // Set after the log, so the logged value is the flag before this update.
        config->achievements[achievement] = 1;
    }
    if (!id.empty()) {
        GCManager::getInstance()->reportAchievement(id);
    }
    if (config != nullptr) {
        config->save();
    }
}

std::string titleKey(Achievement achievement)
{
    return valid(achievement) ? std::string("achievement_") + kLooks[achievement].name
                              : std::string();
}

std::string descriptionKey(Achievement achievement)
{
    return valid(achievement) ? titleKey(achievement) + "_des" : std::string();
}

std::string title(Achievement achievement)
{
    if (!valid(achievement)) {
        return std::string();
    }
    // The English text from kLooks is the fallback when the key is missing from the string table.
    return LocalizeManager::getInstance()->getString(titleKey(achievement).c_str(),
                                                     kLooks[achievement].title);
}

std::string description(Achievement achievement)
{
    if (!valid(achievement)) {
        return std::string();
    }
    return LocalizeManager::getInstance()->getString(descriptionKey(achievement).c_str(),
                                                     kLooks[achievement].description);
}

Progress progress(Achievement achievement)
{
    // Example: kNovice matches the Beginner entry as its low achievement, so the goal is 2000 and
    // the value is the larger of the relax and challenge Beginner counters.
    for (const PackMilestones& milestones : kPackMilestones) {
        if (achievement == milestones.highAchievement || achievement == milestones.lowAchievement) {
            const double goal =
                achievement == milestones.highAchievement ? milestones.high : milestones.low;
            return {bestPackCounter(milestones.pack), goal};
        }
    }
    for (const CountMilestone& milestone : kMasterMilestones) {
        if (achievement == milestone.achievement) {
            // All three master milestones read the same counter and differ only in goal.
            return {counter(Statistics::kPuzzleMaster), milestone.count};
        }
    }
    AppGlobals* globals = AppGlobals::getInstance();
    switch (achievement) {
        case kTriplePerfect:
            return {counter(Statistics::kMasterStreak), kMasterStreakGoal};
        case kConsistentSolver:
            return {counter(Statistics::kTwoStarStreak), kTwoStarStreakGoal};
        case kScrapingBy:
            return {counter(Statistics::kOneStarStreak), kOneStarStreakGoal};
        case kMoveTheWorld:
            return {counter(Statistics::kMoves), kMoveTheWorldMoves};
        case kOnARow:
            return {bestOpening(), kOnARowPuzzles};
        case kGreatStart: {
            // The goal is one per regular pack; a pack adds 1 once its puzzle 0 has a relax
            // record.
            Progress result{0, kRegularPackCount};
            for (unsigned pack = 0; pack < static_cast<unsigned>(kRegularPackCount); ++pack) {
                result.value += globals->getPuzzleRecord(0, pack, kPlayModeRelax) != 0 ? 1 : 0;
            }
            return result;
        }
        case kParvoloAddicted: {
            // Every puzzle of every pack, once in each of the two modes.
            Progress result;
            for (int pack = 0; pack < kRegularPackCount; ++pack) {
                const double count = globals->getPuzzleCount(static_cast<unsigned>(pack));
                result.goal += 2 * count;
                for (int mode : {kPlayModeRelax, kPlayModeChallenge}) {
                    // Each mode's counter is capped at the pack size, so extra solves in one mode
                    // cannot make up for missing ones in the other; e.g. a 4000-puzzle pack with
                    // 4100 relax and 0 challenge solves adds 4000 toward its 8000.
                    result.value += std::min(packCounter(pack, mode), count);
                }
            }
            return result;
        }
        default:
            return {};
    }
}

}  // namespace achievements
