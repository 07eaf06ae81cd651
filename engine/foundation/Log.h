#pragma once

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
// output. The director installs its console here when it is created and removes it when it
// goes, so a log call never brings the director into being. Tests install a capture.
using LogSink = std::function<void(const char* text)>;

// Installs the sink and returns the previous one (null when none was set), once no other
// thread is still inside a call of the previous one: whatever it refers to may then go.
LogSink setLogSink(LogSink sink);

}  // namespace engine
