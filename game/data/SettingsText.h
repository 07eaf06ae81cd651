#pragma once

#include <map>
#include <string>

// The plain text inside an encrypted settings file: one "key:value\n" line per entry, in
// ascending byte order of the key.
namespace settingstext {

using Entries = std::map<std::string, std::string>;

// Lines end at "\n" (a last line without one counts) and split at their first ':'; lines
// without ':' or with an empty value are skipped; a later key replaces an earlier one. Values
// may hold ':' themselves.
void parse(const std::string& text, Entries* entries);
std::string serialize(const Entries& entries);

}  // namespace settingstext
