#pragma once

#include "engine/foundation/Log.h"

#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

// Collects every engine::log line while it lives (beside the other sinks), so a test can
// check that a rejected call said why, once.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    // Number of captured lines that contain the text.
    int count(const std::string& text) const;
    bool contains(const std::string& text) const { return count(text) > 0; }
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    engine::LogSinkId sink_ = 0;
};

}  // namespace testsupport
