/*
 * Drives scripted and counted runs from inside the frame loop. init reads the launch options and
 * the script, attach hooks beforePresent into the view's presentation, and afterFrame runs after
 * each loop pass. beforePresent sees frame framesDrawn_ + 1 before afterFrame counts it, so both
 * use the same frame number. When a run is over, finish sets ending_, which makes both hooks
 * return at once; it then writes any pending screenshot and ends the director. failed_ gathers
 * every failure and becomes the exit status.
 */
#include "engine/platform/linux/FrameAutomation.h"

#include "engine/foundation/Director.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/EventKeyboard.h"
#include "engine/platform/linux/EAGLView.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "engine/platform/linux/PngWriter.h"

#include <cstdlib>

namespace engine {

FrameAutomation::~FrameAutomation()
{
    // Removes the sink that init adds for a scripted run; without a script logSink_ keeps its
    // initial 0.
    removeLogSink(logSink_);
}

bool FrameAutomation::init(const LaunchOptions& options)
{
    options_ = options;
    if (!options.script.empty()) {
        std::string error;
        if (!script_.loadFile(options.script, &error)) {
            log("FrameAutomation::init: script %s: %s", options.script.c_str(), error.c_str());
            return false;
        }
        scripted_ = true;
        // Lines logged from now on are what expect-log looks for; other sinks still get them.
        logSink_ = addLogSink([this](const char* text) {
            std::lock_guard<std::mutex> lock(logMutex_);
            logLines_.emplace_back(text);
        });
    }
    // Without any of the three automations both hooks return at once, and attach installs nothing.
    active_ = scripted_ || options.frames > 0 || !options.screenshot.empty();
    const char* check = std::getenv("PARVOLUX_CHECK_STILL_FRAMES");
    // The variable must be set, non-empty and not start with '0': "1" turns the check on, while
    // "0" or "" leave it off.
    checkStillFrames_ = active_ && check != nullptr && *check != '\0' && *check != '0';
    return true;
}

void FrameAutomation::attach(GLViewImpl* view)
{
    if (view != nullptr && active_) {
        view->setBeforePresent([this] { beforePresent(); });
    }
}

GLViewImpl* FrameAutomation::currentView() const
{
    Director* director = Director::getInstanceIfExists();
    if (director == nullptr) {
        return nullptr;
    }
    // The platform's own view: this class belongs to the same layer.
    return dynamic_cast<GLViewImpl*>(director->getOpenGLView());
}

void FrameAutomation::beforePresent()
{
    if (!active_ || ending_) {
        return;
    }
    const int frame = framesDrawn_ + 1;
    if (checkStillFrames_) {
        checkStillFrame(currentView());
    }
    if (!options_.screenshot.empty()) {
        if (options_.frames > 0) {
            // With --frames 3 the shot is taken in the third call, where frame is 3, before
            // afterFrame counts that frame and finishes.
            if (frame == options_.frames && !screenshot(options_.screenshot)) {
                failed_ = true;
            }
        } else if (GLViewImpl* view = currentView()) {
            // No last frame is known in advance: keep each one until the run ends.
            view->readFrame(&lastFrame_, &lastWidth_, &lastHeight_);
        }
    }
    // The script gets one step per drawn frame, and only while it is running; a step that fails
    // the script fails the run.
    if (scripted_ && script_.state() == ScriptRunner::State::kRunning) {
        script_.advance(*this);
        if (script_.state() == ScriptRunner::State::kFailed) {
            failed_ = true;
        }
    }
}

void FrameAutomation::afterFrame()
{
    if (!active_ || ending_) {
        return;
    }
    ++framesDrawn_;
    if (Director* director = Director::getInstanceIfExists()) {
        // Kept for the next frame's checkStillFrame, which compares against what the director and
        // the window reported after this one.
        untilWork_ = director->secondsUntilWork();
    }
    if (GLViewImpl* view = currentView()) {
        wakesBefore_ = view->getEAGLView()->wakeCount();
    }
    const bool framesDone = options_.frames > 0 && framesDrawn_ >= options_.frames;
    // With a frame count, the count alone ends the run, even after the script has stopped; a
    // finished script ends it only when no count is given.
    const bool scriptDone =
        scripted_ && options_.frames == 0 && script_.state() != ScriptRunner::State::kRunning;
    if (framesDone || scriptDone || failed_) {
        finish();
    }
}

void FrameAutomation::checkStillFrame(GLViewImpl* view)
{
    Director* director = Director::getInstanceIfExists();
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    if (director == nullptr || view == nullptr ||
        !view->readFrame(&pixels, &width, &height)) {
        return;
    }
    const int frame = framesDrawn_ + 1;
    const bool changed = director->lastFrameHadChanges();
    // The frame driver would have slept through this frame's time, and nothing woke it (a
    // thread handing work over): nothing may be new in it.
    const double interval = director->getAnimationInterval();
    // Example: at an interval of 1/60 s and an untilWork_ of 0.5 s, a changed frame with an
    // unchanged wake count fails. The first frame is exempt because no earlier answer exists, and
    // the 1e-3 s of slack keeps a value just over one interval from failing.
    if (changed && view->getEAGLView()->hasVirtualClock() && framesDrawn_ > 0 &&
        untilWork_ > interval + 1e-3 && view->getEAGLView()->wakeCount() == wakesBefore_) {
        log("FrameAutomation: frame %d changed although nothing was due for %.3f s", frame,
            untilWork_);
        failed_ = true;
    }
    // Frames of different sizes are not compared, and the first frame meets an empty previous
    // frame, so it is never compared either.
    if (!changed && pixels.size() == previousFrame_.size() && pixels != previousFrame_) {
        log("FrameAutomation: frame %d differs from the one before, which drawing on demand "
            "would still show",
            frame);
        failed_ = true;
    }
    // Swapping keeps this frame as the next one's previous frame without a copy.
    previousFrame_.swap(pixels);
}

void FrameAutomation::finish()
{
    ending_ = true;
    // Only an open-ended run writes its kept frame here; with a frame count the shot was already
    // written in beforePresent.
    if (options_.frames == 0 && !options_.screenshot.empty()) {
        if (lastFrame_.empty() ||
            !writePng(options_.screenshot, lastFrame_.data(), lastWidth_, lastHeight_)) {
            failed_ = true;
        }
    }
    if (Director* director = Director::getInstanceIfExists()) {
        director->end();
    }
}

void FrameAutomation::touchDown(float x, float y)
{
    if (GLViewImpl* view = currentView()) {
        // scriptTouch maps phases 0, 1 and 2 to begin, move and end; any other value also ends the
        // touch.
        view->scriptTouch(0, x, y);
    }
}

void FrameAutomation::touchMove(float x, float y)
{
    if (GLViewImpl* view = currentView()) {
        view->scriptTouch(1, x, y);
    }
}

void FrameAutomation::touchUp(float x, float y)
{
    if (GLViewImpl* view = currentView()) {
        view->scriptTouch(2, x, y);
    }
}

void FrameAutomation::backKey()
{
    Director* director = Director::getInstanceIfExists();
    if (director == nullptr || director->getEventDispatcher() == nullptr) {
        return;
    }
    // A press followed at once by a release, dispatched as a single tap of the back key.
    EventKeyboard pressed(EventKeyboard::KeyCode::KEY_BACK, true);
    director->getEventDispatcher()->dispatchEvent(&pressed);
    EventKeyboard released(EventKeyboard::KeyCode::KEY_BACK, false);
    director->getEventDispatcher()->dispatchEvent(&released);
}

bool FrameAutomation::screenshot(const std::string& path)
{
    GLViewImpl* view = currentView();
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    if (view == nullptr || !view->readFrame(&pixels, &width, &height)) {
        log("FrameAutomation::screenshot: no frame to write to %s", path.c_str());
        return false;
    }
    return writePng(path, pixels.data(), width, height);
}

bool FrameAutomation::logContains(const std::string& text)
{
    // The sink appends under this same lock. Matching is by substring, and without a script no
    // lines are kept, so the result is false.
    std::lock_guard<std::mutex> lock(logMutex_);
    for (const std::string& line : logLines_) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace engine
