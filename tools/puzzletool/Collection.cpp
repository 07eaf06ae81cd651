/*
 * Names the packs and sub-packs the game shows, and gives one canonical key for a board and its
 * transformed forms.
 */
#include "tools/puzzletool/Collection.h"

#include <algorithm>

namespace collection {

const char* packName(int pack)
{
    static const char* const kNames[kRegularPacks] = {
        "Beginner", "Intermediate", "Advanced", "Expert", "Original", "Starter Pack"};
    // A pack number out of range gives an empty name.
    return pack >= 0 && pack < kRegularPacks ? kNames[pack] : "";
}

const char* dailyPackName()
{
    return "Fixed Block";
}

bool isKnownSubPackName(const std::string& name)
{
    static const char* const kPlain[] = {"Bonus",    "Free",     "Original", "Intermediate",
                                         "Beginner", "Starter Pack"};
    for (const char* known : kPlain) {
        if (name == known) {
            return true;
        }
    }
    // Accepts Expansion 1 to 15, the names splitIntoSubPacks gives to later slices.
    for (int i = 1; i <= 15; ++i) {
        if (name == "Expansion " + std::to_string(i)) {
            return true;
        }
    }
    return false;
}

std::string canonicalKey(const std::string& board)
{
    std::string key = board;
    for (PuzzleType type : {1, 4, 5}) {
        key = std::min(key, boardcodes::transformBoardString(board, type));
    }
    return key;
}

}  // namespace collection
