#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace testsupport {

// A callback that, each time it runs, first puts the next one in its own place through
// install (which sets the very member the callback was called from) and then records the word
// it captured: "start", then "stop", then "start" again, like a Start button that becomes a
// Stop button. Called in place rather than as a copy, the running callback and what it
// captured are freed by the install, and the record reads freed memory. A callback that must
// answer answers true (a touch listener claims its touch) or a value-initialised result.
template <class Callback>
Callback startStop(std::function<void(Callback)> install, std::vector<std::string>* heard,
                   const std::string& word = "start")
{
    using Result = typename Callback::result_type;
    return [install, heard, word](auto&&...) -> Result {
        install(startStop<Callback>(install, heard, word == "start" ? "stop" : "start"));
        heard->push_back(word);
        if constexpr (std::is_same_v<Result, bool>) {
            return true;
        } else {
            return Result();
        }
    };
}

// What the given number of runs of a startStop callback record.
inline std::vector<std::string> startStopRuns(size_t runs)
{
    std::vector<std::string> words;
    for (size_t i = 0; i < runs; ++i) {
        words.push_back(i % 2 == 0 ? "start" : "stop");
    }
    return words;
}

}  // namespace testsupport
