/*
 * Counts solved puzzles into the Statistics counters per mode and pack, sums them back, and builds
 * the localized summary texts that the statistics pages show. Per-pack counter names come from
 * relaxCounterKeys and challengeCounterKeys indexed by pack, so those arrays must be filled before
 * counting. The counting and text methods return nothing, zero or an empty text while statistics
 * is null. Each text comes from a localized format with positional arguments and an English
 * fallback, and is logged once built. resetProgress clears records, profile positions, counters
 * and, with data sync on, the cloud statistics.
 */
#include "game/data/AppGlobals.h"

#include "engine/foundation/Log.h"
#include "game/data/Config.h"
#include "game/data/LocalizeManager.h"
#include "game/data/PlayMode.h"
#include "game/data/PlayerProfile.h"
#include "game/data/PluralRules.h"
#include "game/data/SecurePrefs.h"
#include "game/data/SettingsText.h"
#include "game/data/Statistics.h"
#include "game/data/StorageManager.h"
#include "game/data/SummaryText.h"

using summarytext::number;
using summarytext::text;

void AppGlobals::countSolvedPuzzle(int puzzle, int pack, int record, int mode)
{
    // A record of 0 counts nothing.
    if (record == 0 || statistics == nullptr) {
        return;
    }
    switch (mode) {
    case kPlayModeRelax:
        // A pack outside 0 to kRegularPackCount - 1 skips the per-pack counter but still adds to
        // the mode's total.
        if (pack >= 0 && pack < kRegularPackCount) {
            statistics->increment(relaxCounterKeys[pack]);
        }
        statistics->increment(Statistics::kRelaxTotal);
        break;
    case kPlayModeChallenge:
        if (pack >= 0 && pack < kRegularPackCount) {
            statistics->increment(challengeCounterKeys[pack]);
        }
        // A challenge or daily solve rated three stars for that record also raises the Puzzle
        // Master counter.
        if (getStarRating(puzzle, static_cast<unsigned>(pack), mode,
                          static_cast<unsigned>(record)) == 3) {
            statistics->increment(Statistics::kPuzzleMaster);
        }
        statistics->increment(Statistics::kChallengeTotal);
        break;
    // Daily solves have no per-pack counter, only the daily total.
    case kPlayModeDaily:
        if (getStarRating(puzzle, static_cast<unsigned>(pack), mode,
                          static_cast<unsigned>(record)) == 3) {
            statistics->increment(Statistics::kPuzzleMaster);
        }
        statistics->increment(Statistics::kDailySolved);
        break;
    default:
        break;
    }
}

unsigned AppGlobals::getSolvedCount(int mode)
{
    if (statistics == nullptr) {
        return 0;
    }
    switch (mode) {
    case kPlayModeRelax:
    case kPlayModeChallenge: {
        unsigned sum = 0;
        for (int pack = 0; pack < kRegularPackCount; ++pack) {
            const std::string& name =
                mode == kPlayModeRelax ? relaxCounterKeys[pack] : challengeCounterKeys[pack];
            // The sum is kept as unsigned, so a very large total wraps rather than failing.
            sum = static_cast<unsigned>(sum + statistics->getValue(name));
        }
        return sum;
    }
    case kPlayModeDaily:
        return static_cast<unsigned>(statistics->getValue(Statistics::kDailySolved));
    // Mode value 3 reads the multiplayer counter. Any other unknown mode gives 0.
    case 3:
        return static_cast<unsigned>(statistics->getValue(Statistics::kMultiplayerSolved));
    default:
        return 0;
    }
}

std::string AppGlobals::getStatisticsText(int page)
{
    // Pages 1 to 3 pass page - 1 as the mode. Page 0 and every other page get the totals text.
    if (page >= 1 && page <= 3) {
        return getPackSummaryText(page - 1);
    }
    return getTotalsSummaryText();
}

std::string AppGlobals::getPackSummaryText(int mode)
{
    if (statistics == nullptr) {
        return std::string();
    }
    std::string result;
    if (mode == kPlayModeDaily) {
        // The tables word the line in each language; the English text stands in without them.
        const std::string format = LocalizeManager::getInstance()->getString(
            "text_stat3", "%d/%d puzzles in Fixed Block Puzzle Pack");
        // With the English fallback, 4 daily solves out of 30 puzzles read "4/30 puzzles in Fixed
        // Block Puzzle Pack".
        result = summarytext::format(format,
                               {number(static_cast<long long>(
                                    statistics->getValue(Statistics::kDailySolved))),
                                number(getDailyPuzzleCount())});
    } else if (mode == kPlayModeRelax || mode == kPlayModeChallenge) {
        const std::string format = LocalizeManager::getInstance()->getString(
            "text_stat2",
            "%1$d/%2$d puzzles in Starter pack\n%11$d/%12$d puzzles in Beginner pack\n"
            "%3$d/%4$d puzzles in Intermediate pack\n%5$d/%6$d puzzles in Advanced pack\n"
            "%7$d/%8$d puzzles in Expert pack\n%9$d/%10$d puzzles in Original Free pack");
        // Argument pairs in the order the format numbers them.
        static const int kPackOrder[] = {kPackStarter, kPackIntermediate, kPackAdvanced,
                                         kPackExpert,  kPackOriginal,     kPackBeginner};
        // Each pack adds a solved/total pair. Starter fills arguments 1 and 2, while Beginner,
        // last in kPackOrder, fills 11 and 12, matching where the format prints it.
        std::vector<summarytext::Argument> arguments;
        for (int pack : kPackOrder) {
            const std::string& name =
                mode == kPlayModeRelax ? relaxCounterKeys[pack] : challengeCounterKeys[pack];
            arguments.push_back(number(static_cast<long long>(statistics->getValue(name))));
            arguments.push_back(number(getPuzzleCount(static_cast<unsigned>(pack))));
        }
        result = summarytext::format(format, arguments);
    } else {
        // An unknown mode returns an empty text and logs nothing.
        return std::string();
    }
    engine::log("%s", result.c_str());
    return result;
}

std::string AppGlobals::getTotalsSummaryText()
{
    if (statistics == nullptr) {
        return std::string();
    }
    LocalizeManager* localize = LocalizeManager::getInstance();
    const std::string format = localize->getString(
        "text_stat1", "Solved %1$d puzzle%2$s\nMoved %3$d time%4$s\nGot %5$d Puzzle Master%6$s");
    // Solved is the sum of the relax, challenge and daily counts. The multiplayer counter is not
    // part of it.
    const long long solved = static_cast<long long>(getSolvedCount(kPlayModeRelax)) +
                             getSolvedCount(kPlayModeChallenge) + getSolvedCount(kPlayModeDaily);
    const long long moves = static_cast<long long>(statistics->getValue(Statistics::kMoves));
    const long long masters =
        static_cast<long long>(statistics->getValue(Statistics::kPuzzleMaster));
    // Language id 0 is treated as English.
    const bool english = localize->getCurrentLanguageId() == 0;
    // English alone fills its nouns' endings: "s" where its plural rule gives the count the
    // form "other" ("0 puzzles", "1 puzzle"); the other tables word each line as a caption.
    auto plural = [english](long long count) {
        // A solved count of 1 gives "" ("Solved 1 puzzle"), while 0 or 5 give "s". Other languages
        // always get "".
        return english && pluralrules::categoryOf("en", count) != pluralrules::Category::kOne
                   ? "s"
                   : "";
    };
    const std::string result =
        summarytext::format(format, {number(solved), text(plural(solved)), number(moves),
                               text(plural(moves)), number(masters), text(plural(masters))});
    engine::log("%s", result.c_str());
    return result;
}

void AppGlobals::resetProgress()
{
    for (Pack* pack : packs) {
        pack->clearRecords();
    }
    for (Pack* pack : dailyPacks) {
        pack->clearRecords();
    }
    // Records are cleared in memory first, then saveMoveRecords writes the emptied records out.
    saveMoveRecords();
    if (PlayerProfile* profile = getCurrentProfile()) {
        // Each mode is selected before its pack and puzzle are set, so the profile ends on daily
        // mode with pack 0 and puzzle 0.
        for (int mode : {kPlayModeRelax, kPlayModeChallenge}) {
            profile->setMode(mode);
            profile->setPack(kPackStarter);
            profile->setPuzzle(0);
        }
        profile->setMode(kPlayModeDaily);
        profile->setPack(0);
        profile->setPuzzle(0);
        // The profile is saved once, after all three modes are reset.
        profile->save();
    }
    if (statistics != nullptr) {
        statistics->resetAll();
    }
    if (PlayerProfile* profile = getCurrentProfile()) {
        const int balance = getHintBalance();
        // Hint points are reset only when their total is 2 or less. A larger total is kept.
        if (hintTotal(profile->getHintPoints()) <= 2) {
            profile->setHintPoints(settingstext::subtractHeld(3, balance));
        }
    }
    // The stored file and other devices' versions of it still hold the old progress, and every
    // later load or save would merge it back: they go wherever the statistics are kept in the
    // cloud (one that cannot be read is kept aside where no load takes it).
    if (isDataSyncEnabled()) {
        StorageManager::getInstance()->deleteStatistics();
    }
    engine::log("Secure config updated.");
}
