#pragma once

#include <set>
#include <string>

// The file of achievements earned: one identifier a line, each once. Read from the player's
// folder, so anything may be in it.
namespace achievementlist {

// The identifiers of the text: every line that is not empty, without its line break.
std::set<std::string> parse(const std::string& text);
// The text that parse reads back as the same identifiers (none holds a line break); a line
// added at its end is read as one more.
std::string format(const std::set<std::string>& identifiers);

}  // namespace achievementlist
