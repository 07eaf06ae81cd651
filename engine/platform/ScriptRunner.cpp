/*
 * Parses a line-based automation script into Steps up front, then plays them against a
 * ScriptTarget, one advance call per drawn frame. For each call, runStep reports whether its step
 * needs more frames, ends using this frame, or ends at once so the next step runs in the same
 * call. progress_ counts the calls the current step has had and is reset at each step change. Any
 * failure sets state_ to kFailed, which ends the advance loop. An unloaded runner starts in kDone,
 * so advance does nothing until load succeeds.
 */
#include "engine/platform/ScriptRunner.h"

#include "engine/foundation/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/ResizableBuffer.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace engine {

namespace {

// The whole text must be one finite float: *end catches trailing text ("12px"), errno catches
// out-of-range values, and isfinite refuses "inf" and "nan". An empty text would leave *end at its
// terminator, so it is refused separately.
bool parseNumber(const std::string& text, float* value)
{
    char* end = nullptr;
    errno = 0;
    const float parsed = std::strtof(text.c_str(), &end);
    if (text.empty() || errno != 0 || *end != '\0' || !std::isfinite(parsed)) {
        return false;
    }
    *value = parsed;
    return true;
}

// Base 10, from 0 to 1000000; "-1" is refused, and so is "1e3", whose parse stops at 'e'.
bool parseFrames(const std::string& text, int* value)
{
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || errno != 0 || *end != '\0' || parsed < 0 || parsed > 1000000) {
        return false;
    }
    *value = static_cast<int>(parsed);
    return true;
}

// Strips only spaces, tabs and '\r', so a "\r" that getline leaves on a line with Windows line
// endings is removed: "  tap 1 2\r" becomes "tap 1 2". A blank line gives an empty string.
std::string trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return std::string();
    }
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace

bool ScriptRunner::load(const std::string& text, std::string* error)
{
    // Steps are collected locally, so a malformed line leaves any script already loaded, and its
    // position and state, as they were.
    std::vector<Step> steps;
    std::istringstream lines(text);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(lines, raw)) {
        ++lineNumber;
        // A '#' anywhere cuts the line, including inside a shot path or expect-log text.
        const size_t hash = raw.find('#');
        const std::string line = trim(hash == std::string::npos ? raw : raw.substr(0, hash));
        if (line.empty()) {
            continue;
        }
        std::istringstream words(line);
        std::string verb;
        words >> verb;
        std::vector<std::string> args;
        for (std::string word; words >> word;) {
            args.push_back(word);
        }
        Step step;
        step.line = lineNumber;
        bool ok = false;
        if (verb == "tap") {
            step.kind = Step::Kind::kTap;
            ok = args.size() == 2 && parseNumber(args[0], &step.x1) &&
                 parseNumber(args[1], &step.y1);
        } else if (verb == "drag") {
            step.kind = Step::Kind::kDrag;
            // Frames must be above 0, because runStep divides by frames to place each move.
            ok = args.size() == 5 && parseNumber(args[0], &step.x1) &&
                 parseNumber(args[1], &step.y1) && parseNumber(args[2], &step.x2) &&
                 parseNumber(args[3], &step.y2) && parseFrames(args[4], &step.frames) &&
                 step.frames > 0;
        } else if (verb == "key") {
            step.kind = Step::Kind::kKey;
            ok = args.size() == 1 && args[0] == "escape";
        } else if (verb == "wait") {
            step.kind = Step::Kind::kWait;
            // wait accepts 0; runStep ends such a step without using a frame.
            ok = args.size() == 1 && parseFrames(args[0], &step.frames);
        } else if (verb == "shot" || verb == "expect-log") {
            step.kind = verb == "shot" ? Step::Kind::kShot : Step::Kind::kExpectLog;
            // The rest of the line, spaces included.
            step.text = trim(line.substr(verb.size()));
            ok = !step.text.empty();
        }
        // An unknown verb also ends here, since ok is still false; the first bad line stops the
        // whole load.
        if (!ok) {
            if (error != nullptr) {
                *error = "line " + std::to_string(lineNumber) + ": cannot read \"" + line + "\"";
            }
            return false;
        }
        steps.push_back(step);
    }
    steps_ = std::move(steps);
    current_ = 0;
    progress_ = 0;
    failure_.clear();
    // A script holding only blank or comment lines is done at once.
    state_ = steps_.empty() ? State::kDone : State::kRunning;
    return true;
}

bool ScriptRunner::loadFile(const std::string& path, std::string* error)
{
    std::string text;
    ResizableBufferAdapter<std::string> buffer(&text);
    // Any status other than OK, whatever its cause, gives the same message.
    if (FileUtils::readFile(path, &buffer) != FileUtils::Status::OK) {
        if (error != nullptr) {
            *error = "cannot read " + path;
        }
        return false;
    }
    return load(text, error);
}

ScriptRunner::State ScriptRunner::advance(ScriptTarget& target)
{
    // Steps that end at once are run one after another in the same call. For example, "shot a",
    // "shot b", "wait 1" all run in one call: the two shots move on at once, and the wait ends
    // this frame and so the script.
    while (state_ == State::kRunning) {
        const Outcome outcome = runStep(steps_[current_], target);
        // A step that fails returns kDoneAtOnce, but state_ is already kFailed, so current_ stays
        // on the failing step.
        if (outcome == Outcome::kWaiting || state_ != State::kRunning) {
            break;
        }
        ++current_;
        progress_ = 0;
        // Setting kDone here also keeps the next loop test from indexing past steps_.
        if (current_ == steps_.size()) {
            state_ = State::kDone;
        }
        if (outcome == Outcome::kDoneThisFrame) {
            break;
        }
    }
    return state_;
}

ScriptRunner::Outcome ScriptRunner::runStep(const Step& step, ScriptTarget& target)
{
    // frame is the number of earlier calls for this step: 0 on its first call.
    const int frame = progress_++;
    switch (step.kind) {
        case Step::Kind::kTap:
            if (frame == 0) {
                target.touchDown(step.x1, step.y1);
                return Outcome::kWaiting;
            }
            target.touchUp(step.x1, step.y1);
            return Outcome::kDoneThisFrame;
        case Step::Kind::kDrag:
            if (frame == 0) {
                target.touchDown(step.x1, step.y1);
                return Outcome::kWaiting;
            }
            // Moves on frames 1 to frames with t = frame / frames, so the last move lands on (x2,
            // y2). With frames 4, moves land at t 0.25, 0.5, 0.75 and 1, and the lift comes on the
            // sixth call.
            if (frame <= step.frames) {
                const float t = static_cast<float>(frame) / static_cast<float>(step.frames);
                target.touchMove(step.x1 + (step.x2 - step.x1) * t,
                                 step.y1 + (step.y2 - step.y1) * t);
                return Outcome::kWaiting;
            }
            target.touchUp(step.x2, step.y2);
            return Outcome::kDoneThisFrame;
        case Step::Kind::kKey:
            target.backKey();
            return Outcome::kDoneThisFrame;
        case Step::Kind::kWait:
            if (step.frames == 0) {
                return Outcome::kDoneAtOnce;
            }
            // wait 3 waits on its first two calls and ends on its third.
            return frame + 1 >= step.frames ? Outcome::kDoneThisFrame : Outcome::kWaiting;
        case Step::Kind::kShot:
            if (!target.screenshot(step.text)) {
                fail(step, "cannot write screenshot " + step.text);
            }
            return Outcome::kDoneAtOnce;
        case Step::Kind::kExpectLog:
            if (target.logContains(step.text)) {
                return Outcome::kDoneAtOnce;
            }
            // The log is checked on every call; the 600th call checks it once more and then fails.
            if (frame + 1 >= kExpectLogFrames) {
                fail(step, "no log line with \"" + step.text + "\"");
                return Outcome::kDoneAtOnce;
            }
            return Outcome::kWaiting;
    }
    // Reached only for a kind outside the enumerated values.
    return Outcome::kDoneAtOnce;
}

void ScriptRunner::fail(const Step& step, const std::string& why)
{
    // After this, the advance loop never runs again, so every later call returns kFailed.
    failure_ = "line " + std::to_string(step.line) + ": " + why;
    log("ScriptRunner: %s", failure_.c_str());
    state_ = State::kFailed;
}

}  // namespace engine
