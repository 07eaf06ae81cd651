#pragma once

#include <functional>
#include <string>

namespace engine {

// printf-style log line: the text plus one line feed, written to standard output in a single
// call. Safe from any thread. Never cut short; dropped only when no memory can be had.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Receives every logged line (with its line feed) after it has been written to standard
// output. The director installs its console here when it is created and removes it when it
// goes, so a log call never brings the director into being. Tests install a capture.
using LogSink = std::function<void(const char* text)>;

// Installs the sink and returns the previous one (null when none was set).
LogSink setLogSink(LogSink sink);

}  // namespace engine
