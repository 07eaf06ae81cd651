/*
 * Drives ScriptRunner with text scripts against a recording target and checks on which frame each
 * step lands. runFrames advances the runner once per frame and only then bumps the target's frame
 * counter, so each call a step makes is stamped with the frame it happened in; it stops early once
 * the runner leaves kRunning. Further tests cover expect-log waiting and timing out, a failed
 * screenshot ending the script, and load refusing malformed lines while keeping the script it
 * already held.
 */
#include "engine/platform/ScriptRunner.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Records what each frame received, as "frame:action".
class RecordingTarget : public ScriptTarget {
public:
    // Stamped onto every recorded call; only runFrames advances it, after each advance.
    int frame = 0;
    std::vector<std::string> calls;
    std::vector<std::string> log;
    // Returned by screenshot, so a test can make shots fail.
    bool shotsWork = true;

    void touchDown(float x, float y) override { record("down", x, y); }
    void touchMove(float x, float y) override { record("move", x, y); }
    void touchUp(float x, float y) override { record("up", x, y); }
    void backKey() override { calls.push_back(std::to_string(frame) + ":back"); }
    bool screenshot(const std::string& path) override
    {
        calls.push_back(std::to_string(frame) + ":shot " + path);
        return shotsWork;
    }
    // A substring match over the lines the test pushes into log, so a prefix such as "Game: " does
    // not stop a match.
    bool logContains(const std::string& text) override
    {
        for (const std::string& line : log) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

private:
    void record(const char* what, float x, float y)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%d:%s %g %g", frame, what, x, y);
        calls.emplace_back(text);
    }
};

// Stops before frames advances once the script ends or fails; for example, a script done after 10
// advances leaves target.frame at 10 however many frames were asked for.
ScriptRunner::State runFrames(ScriptRunner& runner, RecordingTarget& target, int frames)
{
    for (int i = 0; i < frames && runner.state() == ScriptRunner::State::kRunning; ++i) {
        runner.advance(target);
        ++target.frame;
    }
    return runner.state();
}

}  // namespace

TEST(ScriptRunner, StepsFallOnTheirFrames)
{
    ScriptRunner runner;
    std::string error;
    ASSERT_TRUE(
        runner.load("# a comment\n"
                    "tap 10 20\n"
                    "\n"
                    "wait 2   # trailing comment\n"
                    "drag 0 0 30 60 3\n"
                    "shot out dir/a b.png\n"
                    "key escape\n",
                    &error))
        << error;
    RecordingTarget target;
    // 100 frames is more than the script needs, so kDone shows that it ended by itself.
    EXPECT_EQ(ScriptRunner::State::kDone, runFrames(runner, target, 100));
    // tap presses on frame 0 and lifts on 1; wait 2 covers frames 2 and 3; drag presses at 4,
    // moves in three equal steps of (10, 20) over frames 5 to 7 and lifts on 8; shot and key both
    // fall on frame 9, and the shot's path keeps its inner space.
    const std::vector<std::string> expected = {"0:down 10 20",
                                               "1:up 10 20",  // tap
                                               "4:down 0 0",
                                               "5:move 10 20",
                                               "6:move 20 40",
                                               "7:move 30 60",
                                               "8:up 30 60",  // drag
                                               "9:shot out dir/a b.png",
                                               "9:back"};
    EXPECT_EQ(expected, target.calls);
}

TEST(ScriptRunner, ExpectLogWaitsForItsLineThenFails)
{
    ScriptRunner runner;
    ASSERT_TRUE(runner.load("expect-log puzzle solved\nkey escape\n", nullptr));
    RecordingTarget target;
    // Without the line, five frames pass with the runner still waiting and no call made.
    EXPECT_EQ(ScriptRunner::State::kRunning, runFrames(runner, target, 5));
    target.log.push_back("Game: puzzle solved in 12 moves");
    EXPECT_EQ(ScriptRunner::State::kDone, runFrames(runner, target, 5));
    // The line arrives before frame 5; that advance sees it and runs key escape in the same frame.
    EXPECT_EQ(std::vector<std::string>{"5:back"}, target.calls);

    ScriptRunner never;
    ASSERT_TRUE(never.load("expect-log never\n", nullptr));
    testsupport::LogCapture capture;
    RecordingTarget quiet;
    EXPECT_EQ(ScriptRunner::State::kFailed,
              runFrames(never, quiet, ScriptRunner::kExpectLogFrames + 10));
    // Fails after exactly kExpectLogFrames advances; the ten extra frames are never run because
    // runFrames stops once the state leaves kRunning.
    EXPECT_EQ(ScriptRunner::kExpectLogFrames, quiet.frame);
    EXPECT_NE(std::string::npos, never.failure().find("line 1"));
    EXPECT_EQ(1, capture.count("ScriptRunner:"));
}

TEST(ScriptRunner, FailedShotEndsTheScript)
{
    ScriptRunner runner;
    ASSERT_TRUE(runner.load("shot /nowhere/x.png\nkey escape\n", nullptr));
    testsupport::LogCapture capture;
    RecordingTarget target;
    target.shotsWork = false;
    EXPECT_EQ(ScriptRunner::State::kFailed, runFrames(runner, target, 5));
    // Only the shot was attempted; key escape after it never ran.
    EXPECT_EQ(1u, target.calls.size());
}

TEST(ScriptRunner, MalformedLinesAreRefusedWithTheirNumber)
{
    // In order: too few numbers, too many, a word for a number, a drag of zero steps, an unknown
    // key name, a negative wait, a shot with no path, an unknown command and a NaN coordinate.
    const char* bad[] = {"tap 1\n",          "tap 1 2 3\n", "tap x 2\n",
                         "drag 0 0 1 1 0\n", "key enter\n", "wait -1\n",
                         "shot\n",           "jump 1 2\n",  "tap 1 nan\n"};
    for (const char* text : bad) {
        ScriptRunner runner;
        ASSERT_TRUE(runner.load("wait 1\n", nullptr));
        std::string error;
        EXPECT_FALSE(runner.load(std::string("wait 1\n") + text, &error)) << text;
        EXPECT_EQ(0u, error.find("line 2")) << error;
        // The script loaded before stays as it was.
        EXPECT_EQ(ScriptRunner::State::kRunning, runner.state());
    }
}
