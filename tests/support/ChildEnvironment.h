#pragma once

#include <string>
#include <vector>

// What a test hands to a program it starts with posix_spawn.
namespace testsupport {

// This process's environment with changes: "NAME=value" sets a variable, a bare "NAME"
// removes it.
std::vector<std::string> environmentWith(const std::vector<std::string>& changes);

// Pointers to the strings, then a null: posix_spawn's argv or envp. They point into
// `strings`, which must outlive them.
std::vector<char*> spawnList(std::vector<std::string>& strings);

}  // namespace testsupport
