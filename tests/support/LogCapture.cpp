/*
 * Registers an engine log sink that stores each line, without its trailing newline, under a mutex,
 * because logging may come from any thread. The destructor removes the sink, and count counts the
 * lines that contain a substring.
 */
#include "tests/support/LogCapture.h"

namespace testsupport {

LogCapture::LogCapture()
{
    // The sink captures this, so it must be removed before the object dies, as the destructor
    // does.
    sink_ = engine::addLogSink([this](const char* text) {
        std::string line(text);
        // Only one trailing newline is removed; a line of just "\n" is stored as an empty string.
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
        }
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(std::move(line));
    });
}

LogCapture::~LogCapture()
{
    engine::removeLogSink(sink_);
}

std::vector<std::string> LogCapture::lines() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

int LogCapture::count(const std::string& text) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const auto& line : lines_) {
        if (line.find(text) != std::string::npos) {
            ++n;
        }
    }
    return n;
}

void LogCapture::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
}

}  // namespace testsupport
