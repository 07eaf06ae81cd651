#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace engine {

// printf-style log line: the text plus one line feed, written in a single call to the log file
// (when one is set) and to standard error (every line, or only the problems: see
// setLogEcho). Safe from any thread. Never cut short; dropped only when no memory can be had.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Which lines standard error gets. Until the program chooses, every line (tests and tools).
enum class LogEcho { kEverything, kProblems };
void setLogEcho(LogEcho echo);

// Appends every line from now on to the file at path as well, rotated at about 1 MB (one
// older file kept beside it as "<path>.1"); an empty path stops. False when it cannot be
// opened (the log then goes on without a file).
bool setLogFile(const std::string& path);

// Whether a line reports a problem (an error, a warning or a failed assertion), so that
// standard error shows it when it shows only problems. The texts carry no level, so this reads
// them: lines that say so in their first word, and the engine's "Class::method: " lines,
// which report what went wrong and what was done instead.
bool isProblemLine(const char* text);

// Receives every logged line (with its line feed) after it has been written to standard
// output. The director adds its console when it is created and removes it when it goes, so a
// log call never brings the director into being; a scripted run and tests add captures.
using LogSink = std::function<void(const char* text)>;

// Names a sink while it is added; 0 names none.
using LogSinkId = uint64_t;

// Adds a sink: every line logged from now on reaches every sink added, in the order they were
// added, on the thread that logs it. Sinks never chain through one another: each is removed
// on its own, in any order, so one that goes can neither take another with it nor bring back
// one that has gone.
LogSinkId addLogSink(LogSink sink);

// Removes the sink once no other thread is still inside a call of it: whatever it refers to
// may then go. A sink may remove itself or another while it runs; a line already under way
// on this thread then reaches no sink removed before its turn. 0 or a removed id does nothing.
void removeLogSink(LogSinkId id);

}  // namespace engine
