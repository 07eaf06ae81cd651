#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

// What the threads of a race did, in the order they did it: any thread may add a line.
class HeardLines {
public:
    void add(const std::string& what)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(what);
    }
    std::vector<std::string> lines() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// One row of a table of races: what it is, the race run through the real path, saying what it
// heard, and what it must hear.
struct RaceRow {
    const char* name;
    std::function<std::vector<std::string>()> run;
    std::vector<std::string> expected;
};

}  // namespace testsupport
