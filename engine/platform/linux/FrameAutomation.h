#pragma once

#include "engine/foundation/Log.h"
#include "engine/platform/LaunchOptions.h"
#include "engine/platform/ScriptRunner.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class GLViewImpl;

// Runs the launch options' automation around the frame loop: stops after --frames, writes
// --screenshot of the last frame and plays --script, then ends the director in order.
class FrameAutomation : public ScriptTarget {
public:
    FrameAutomation() = default;
    ~FrameAutomation() override;
    FrameAutomation(const FrameAutomation&) = delete;
    FrameAutomation& operator=(const FrameAutomation&) = delete;

    // False, logged, when the script cannot be read.
    bool init(const LaunchOptions& options);
    // Hooks the view's presentation (weak: the director owns the view).
    void attach(GLViewImpl* view);
    // Counting frames, taking screenshots or playing a script: every frame is drawn, and a
    // headless run keeps its virtual clock.
    bool isActive() const { return active_; }

    // The frame is drawn and not yet shown: screenshots read it now; script input goes in.
    void beforePresent();
    // After the director's loop pass: counts the frame and ends the run when it is over.
    void afterFrame();
    // 0, or 1 when the script failed or a screenshot could not be written.
    int exitStatus() const { return failed_ ? 1 : 0; }

    void touchDown(float x, float y) override;
    void touchMove(float x, float y) override;
    void touchUp(float x, float y) override;
    void backKey() override;
    bool screenshot(const std::string& path) override;
    bool logContains(const std::string& text) override;

private:
    GLViewImpl* currentView() const;
    void finish();
    // With PARVOLUX_CHECK_STILL_FRAMES set: a frame that drawing on demand would have skipped
    // must show exactly what the one before it showed, and, on the virtual clock (headless, no
    // input but the script's), a frame after which nothing was due for longer than one interval must have
    // nothing new. A failure is logged and fails the run.
    void checkStillFrame(GLViewImpl* view);

    LaunchOptions options_;
    ScriptRunner script_;
    bool scripted_ = false;
    bool active_ = false;
    bool ending_ = false;
    bool failed_ = false;
    int framesDrawn_ = 0;
    std::vector<uint8_t> lastFrame_;  // kept only for a screenshot with no known last frame
    bool checkStillFrames_ = false;
    std::vector<uint8_t> previousFrame_;  // the frame before, for the still-frame check
    double untilWork_ = 0.0;             // the director's answer after the previous frame
    uint64_t wakesBefore_ = 0;           // the window's wake count after the previous frame
    int lastWidth_ = 0;
    int lastHeight_ = 0;

    mutable std::mutex logMutex_;  // log lines arrive from any thread
    std::vector<std::string> logLines_;
    LogSinkId logSink_ = 0;
};

}  // namespace engine
