#pragma once

#include "game/data/Config.h"

#include <string>

// The text columns of the settings row of "users.db" (table config) that the game parses
// itself: the packs and sub-packs marked new ("3:0,4 5:") and the state integers
// ("0:1,1:0,..."). They come from the player's database, so anything may be in them.
namespace configrow {

using PackMarks = bool[Config::kPackCount];
using SubPackMarks = bool[Config::kPackCount][Config::kSubPackMarkCount];
using States = int[Config::kStateCount];

// The marks the text sets, the others cleared; a pack or sub-pack outside its range is left
// out with one log line.
void parseNewPacks(const std::string& text, PackMarks& packs, SubPackMarks& subPacks);
// The text parseNewPacks reads back as the same marks.
std::string newPacksText(const PackMarks& packs, const SubPackMarks& subPacks);
// The states the text gives, the others 0; a null text (a player without one) gives those
// that start on. States past the text's last one (added after it was written) start at 1,
// except the data-sync switch. A state outside the range is left out with one log line.
void parseState(const char* text, States& state);
// The text parseState reads back as the same states.
std::string stateText(const States& state);

}  // namespace configrow
