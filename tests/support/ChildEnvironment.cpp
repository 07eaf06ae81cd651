/*
 * Prepares the environment and argument arrays for a child process started with posix_spawn.
 * environmentWith copies this process's environment, drops every entry that any change names, then
 * appends the changes that carry a value, so a bare name removes a variable. spawnList turns those
 * strings into the null-terminated pointer array that posix_spawn takes.
 */
#include "tests/support/ChildEnvironment.h"

extern char** environ;

namespace testsupport {

namespace {

// Whether the environment entry sets the variable named by `change` ("NAME" or "NAME=...").
bool setsVariable(const std::string& entry, const std::string& change)
{
    // Without an '=' the whole change is the name. Comparing against "NAME=" means "PATH" does not
    // match an entry such as "PATHEXT=...".
    const std::string variable = change.substr(0, change.find('='));
    return entry.compare(0, variable.size() + 1, variable + "=") == 0;
}

}  // namespace

std::vector<std::string> environmentWith(const std::vector<std::string>& changes)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        bool changed = false;
        for (const std::string& change : changes) {
            changed = changed || setsVariable(*e, change);
        }
        if (!changed) {
            env.emplace_back(*e);
        }
    }
    for (const std::string& change : changes) {
        // Bare names were only removals and add nothing. Repeated settings of one name are all
        // appended.
        if (change.find('=') != std::string::npos) {
            env.push_back(change);
        }
    }
    return env;
}

std::vector<char*> spawnList(std::vector<std::string>& strings)
{
    std::vector<char*> list;
    for (std::string& s : strings) {
        // The pointers refer into the caller's strings, so those strings must not be resized or
        // destroyed while the list is in use.
        list.push_back(s.data());
    }
    list.push_back(nullptr);
    return list;
}

}  // namespace testsupport
