#include "engine/foundation/Log.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct LengthCase {
    size_t length;
};
const LengthCase kLengths[] = {{0}, {1}, {16381}, {16382}, {16383}, {20000}, {100000}};

TEST(Log, LongMessagesArriveWholeWithOneLineFeed)
{
    for (const LengthCase& c : kLengths) {
        SCOPED_TRACE(c.length);
        testsupport::LogCapture capture;
        std::string text(c.length, 'x');
        engine::log("%s", text.c_str());
        auto lines = capture.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], text);
    }
}

TEST(Log, EmbeddedLineFeedIsKept)
{
    testsupport::LogCapture capture;
    engine::log("a\nb %d", 7);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0], "a\nb 7");
}

// Sinks come and go in any order: the director's console may go before a capture added after
// it, or after. Each line reaches exactly the sinks added at that moment, and one that has gone
// is never called again, whoever goes next.
TEST(Log, SinksComeAndGoInAnyOrder)
{
    auto first = std::make_unique<testsupport::LogCapture>();
    auto second = std::make_unique<testsupport::LogCapture>();
    engine::log("both");
    EXPECT_EQ(first->count("both"), 1);
    EXPECT_EQ(second->count("both"), 1);

    first.reset();  // the one added first goes first
    engine::log("second only");
    EXPECT_EQ(second->count("second only"), 1);

    second.reset();
    testsupport::LogCapture after;
    engine::log("after both");
    EXPECT_EQ(after.lines(), std::vector<std::string>{"after both"});

    engine::removeLogSink(0);  // none, and an id already removed: nothing happens
    const engine::LogSinkId gone = engine::addLogSink([](const char*) {});
    engine::removeLogSink(gone);
    engine::removeLogSink(gone);
    engine::log("still heard");
    EXPECT_EQ(after.count("still heard"), 1);
}

// A worker may be inside a sink when its owner removes it (a test's capture ending, the
// director going): the removal waits for that call, so the sink's owner can go. A sink that
// removes itself, or a sink later in the same line, from inside its call does not wait for
// itself, and the removed sink hears nothing more, not even the rest of that line.
TEST(Log, RemovingASinkWaitsForCallsOnOtherThreads)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool inside = false;
    bool go = false;
    const engine::LogSinkId blocking = engine::addLogSink([&](const char*) {
        std::unique_lock<std::mutex> lock(mutex);
        inside = true;
        changed.notify_all();
        changed.wait(lock, [&] { return go; });
        inside = false;
    });
    std::thread worker([] { engine::log("from a worker"); });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return inside; });
    }
    bool insideWhenRemoved = true;
    std::thread owner([&] {
        engine::removeLogSink(blocking);
        std::lock_guard<std::mutex> lock(mutex);
        insideWhenRemoved = inside;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // lets the owner start waiting
    {
        std::lock_guard<std::mutex> lock(mutex);
        go = true;
    }
    changed.notify_all();
    worker.join();
    owner.join();
    EXPECT_FALSE(insideWhenRemoved);

    int selfCalls = 0;
    int laterCalls = 0;
    engine::LogSinkId self = 0;
    engine::LogSinkId later = 0;
    self = engine::addLogSink([&](const char*) {
        ++selfCalls;
        engine::removeLogSink(self);   // itself: no wait
        engine::removeLogSink(later);  // the next sink of this very line
    });
    later = engine::addLogSink([&](const char*) { ++laterCalls; });
    engine::log("once");
    engine::log("no sink now");
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(laterCalls, 0);
}

std::string logFileText(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What standard error received while `body` ran.
template <typename Body>
std::string standardErrorOf(const testsupport::TempDir& dir, Body body)
{
    const std::string path = dir.file("stderr.txt");
    const int saved = dup(STDERR_FILENO);
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, STDERR_FILENO);
    close(file);
    body();
    dup2(saved, STDERR_FILENO);
    close(saved);
    return logFileText(path);
}

// The terminal shows the problems only, told apart by how the lines read; everything else
// still reaches the log file, and --verbose's echo shows every line.
TEST(Log, TerminalGetsOnlyProblemsUnlessEverythingIsAskedFor)
{
    struct Case {
        const char* line;
        bool problem;
    };
    const Case cases[] = {
        {"ERROR: the database is locked", true},
        {"Error: invalid pack number.", true},
        {"WARNING: no sound", true},
        {"Assert failed: Error: failed to load a puzzle from pack.", true},
        {"Fail to remove: /tmp/x", true},
        {"Texture2D::initWithImage: no image", true},
        {"SDSoundEngine::initOpenAL: no audio device; sounds stay silent", true},
        {"width: 28.571430", false},
        {"AppGroupCopy: /d/Documents/prefs.ncfg does not exist", false},
        {"RewardManager::callbackGetDataForKey HINT_BONUS Data= 0", false},
        {"Retention RetentionManager::saveData - 1", false},
        {"ThemesRC:sortThemesByRemoteConfig Maple,Slate", false},
        {"LogEvent [Main Menu Screen]:{\"Enter\":\"Finish\"}", false},
        {"Added Maple themes", false},
        {"::", false},
    };
    testsupport::TempDir dir;
    ASSERT_TRUE(engine::setLogFile(dir.file("game.log")));
    std::string problems;
    std::string everything;
    for (const Case& c : cases) {
        EXPECT_EQ(c.problem, engine::isProblemLine(c.line)) << c.line;
        everything += std::string(c.line) + "\n";
        problems += c.problem ? std::string(c.line) + "\n" : "";
    }
    auto logAll = [&cases] {
        for (const Case& c : cases) {
            engine::log("%s", c.line);
        }
    };
    engine::setLogEcho(engine::LogEcho::kProblems);
    EXPECT_EQ(problems, standardErrorOf(dir, logAll));
    engine::setLogEcho(engine::LogEcho::kEverything);
    EXPECT_EQ(everything, standardErrorOf(dir, logAll));
    engine::setLogFile("");
    EXPECT_EQ(everything + everything, logFileText(dir.file("game.log")));
}

// The file stays small over many runs: past about a megabyte the log moves to ".1" (the one
// before is dropped) and a fresh file goes on; a later run appends to what an earlier left.
TEST(Log, FileRotatesAtAboutAMegabyteKeepingOneOlderFile)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("parvolux.log");
    const std::string filler(999, 'x');
    engine::setLogEcho(engine::LogEcho::kProblems);
    int next = 0;
    for (int run = 0; run < 3; ++run) {
        ASSERT_TRUE(engine::setLogFile(path));
        for (int i = 0; i < 900; ++i, ++next) {
            engine::log("%06d %s", next, filler.c_str());  // 1007 bytes with the line feed
        }
    }
    engine::setLogFile("");
    engine::setLogEcho(engine::LogEcho::kEverything);
    // 2700 lines: 1041 fit in a megabyte, so the third file started at line 2082.
    const std::string current = logFileText(path);
    const std::string older = logFileText(path + ".1");
    EXPECT_FALSE(testsupport::pathExists(path + ".2"));
    EXPECT_LE(current.size(), 1024u * 1024u);
    EXPECT_LE(older.size(), 1024u * 1024u);
    EXPECT_EQ(0u, older.rfind("001041 ", 0)) << older.substr(0, 20);
    EXPECT_EQ(0u, current.rfind("002082 ", 0)) << current.substr(0, 20);
    EXPECT_EQ((2700u - 2082u) * 1007u, current.size());
    EXPECT_EQ(1041u * 1007u, older.size());
}

// A log file that cannot be made is refused; the log goes on without it.
TEST(Log, UnwritableFileIsRefused)
{
    testsupport::TempDir dir;
    EXPECT_FALSE(engine::setLogFile(dir.file("missing/folder/parvolux.log")));
    testsupport::LogCapture capture;
    engine::log("still logged");
    EXPECT_EQ(1, capture.count("still logged"));
}

}  // namespace
