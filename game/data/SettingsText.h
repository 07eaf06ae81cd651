#pragma once

#include <cstdint>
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

// A value read as a number: its leading decimal digits with an optional sign, held to the
// 64-bit range; 0 when it starts with none.
int64_t readInteger(const std::string& value);
// The same held to the int range.
int readInt(const std::string& value);
// a + b held to the int range: a count read from a file may sit at either end of it.
int addHeld(int a, int b);
int subtractHeld(int a, int b);

}  // namespace settingstext
