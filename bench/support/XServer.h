#pragma once

#include <sys/types.h>

#include <string>

namespace benchsupport {

// An X server of the benchmark's own (Xvfb, 1280x1024 at 24 bits, no TCP) on the first free
// display, so no desktop's windows, focus or pointer get in the way; stopped with the object.
class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // False when no server could be started (Xvfb not installed).
    bool ok() const { return !display_.empty(); }
    // The display's name (":N"), for DISPLAY.
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = 0;
    std::string display_;
};

}  // namespace benchsupport
