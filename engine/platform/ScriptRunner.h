#pragma once

#include <string>
#include <vector>

namespace engine {

// What a script drives: one finger and the back key in design points (origin top left), the
// screenshot and the log of the running program.
class ScriptTarget {
public:
    virtual ~ScriptTarget() = default;
    virtual void touchDown(float x, float y) = 0;
    virtual void touchMove(float x, float y) = 0;
    virtual void touchUp(float x, float y) = 0;
    virtual void backKey() = 0;
    virtual bool screenshot(const std::string& path) = 0;
    virtual bool logContains(const std::string& text) = 0;
};

// Plays an automation script, one call per drawn frame. Steps, one a line ("#" starts a
// comment): "tap X Y", "drag X1 Y1 X2 Y2 FRAMES", "key escape", "wait FRAMES", "shot PATH",
// "expect-log TEXT".
class ScriptRunner {
public:
    enum class State { kRunning, kDone, kFailed };

    // How long expect-log waits for its line before the script fails, in frames.
    static constexpr int kExpectLogFrames = 600;

    // Parses the whole script first, so a bad line fails before anything runs. False, with the
    // line number and reason in error, on a malformed step.
    bool load(const std::string& text, std::string* error);
    bool loadFile(const std::string& path, std::string* error);

    // Runs what falls due after the frame just drawn: a tap presses now and lifts after the
    // next frame; a drag presses, moves once per frame and lifts after its last move; a
    // screenshot is of the frame just drawn.
    State advance(ScriptTarget& target);
    State state() const { return state_; }
    // Why the script failed (empty otherwise).
    const std::string& failure() const { return failure_; }

private:
    struct Step {
        enum class Kind { kTap, kDrag, kKey, kWait, kShot, kExpectLog };
        Kind kind;
        float x1 = 0.0f;
        float y1 = 0.0f;
        float x2 = 0.0f;
        float y2 = 0.0f;
        int frames = 0;
        std::string text;
        int line = 0;
    };

    enum class Outcome {
        kWaiting,        // the step needs more frames
        kDoneThisFrame,  // over; the next step starts after the next frame
        kDoneAtOnce,     // over without using the frame; the next step starts now
    };
    Outcome runStep(const Step& step, ScriptTarget& target);
    void fail(const Step& step, const std::string& why);

    std::vector<Step> steps_;
    size_t current_ = 0;
    int progress_ = 0;  // frames the current step has used
    State state_ = State::kDone;
    std::string failure_;
};

}  // namespace engine
