#pragma once

#include "tools/puzzletool/Collection.h"

#include <string>

// The bundle files of the collection: "puzzles.db", "minmoves%03d.dat",
// "daily-minmoves%03d.dat", "subpacks.plist" and "daily-subpacks.plist".
namespace puzzlefiles {

// Writes every file into the folder (which must exist), replacing old ones.
bool writeCollection(const Collection& collection, const std::string& folder, std::string* error);

// Reads the files back, keeping the stored texts and bytes for the checks; regular boards are
// also turned from block records into board strings. Missing files, tables or plist keys are
// errors; odd contents are left for the checks to find.
bool readCollection(const std::string& folder, Collection* collection, std::string* error);

}  // namespace puzzlefiles
