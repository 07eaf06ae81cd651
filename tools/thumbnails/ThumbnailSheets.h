#pragma once

#include <string>
#include <vector>

namespace tools {

// Reads every puzzle of the database and writes its thumbnail sheets into each output folder:
// "thumb%04d.png" (pack x 100 + puzzle / 100) for the regular packs, "thumbda%04d.png"
// (puzzle / 100) for the fixed-block pack, the latter drawn as the player sees them (after
// their transform). False, reported with the file at fault, on any error.
bool writeThumbnailSheets(const std::string& database, const std::vector<std::string>& outDirs);

// The file names, in the same order the writer makes them.
std::string regularSheetName(int pack, int puzzle);
std::string dailySheetName(int puzzle);

}  // namespace tools
