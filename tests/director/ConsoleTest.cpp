/*
 * Exercises the runtime console: its static Utility helpers run over a local socket pair, and then
 * each command's callback is called directly with the console end of that pair while the test
 * reads replies from the other end. Commands that must touch engine state on the main thread only
 * queue their work, so cases run tick() or frame() before checking the result. ConsoleTest
 * supplies a recording GL director, and ConsoleFilesTest also points the file layer's search and
 * writable paths at temporary folders and restores them in TearDown.
 */
#include "engine/foundation/Director.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/renderer/TextureCache.h"
#include "engine/runtime/Console.h"
#include "engine/scene/Scene.h"
#include "tests/gl/RecorderDirectorTest.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace engine;

namespace {

using Utility = Console::Utility;

// Both ends of a local stream: the console writes to one, the test reads the other.
class Connection {
public:
    Connection() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0); }
    ~Connection()
    {
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    int consoleEnd() const { return fds_[0]; }
    int testEnd() const { return fds_[1]; }
    std::string readAll()
    {
        std::string text;
        char buffer[4096];
        ssize_t n;
        // MSG_DONTWAIT makes recv fail instead of block once nothing is buffered, so readAll
        // returns only what the console has already written, and an empty string means it wrote
        // nothing.
        while ((n = ::recv(fds_[1], buffer, sizeof(buffer), MSG_DONTWAIT)) > 0) {
            text.append(buffer, static_cast<size_t>(n));
        }
        return text;
    }

private:
    // The descriptors stay -1 when socketpair fails.
    int fds_[2] = {-1, -1};
};

TEST(ConsoleUtility, SplitAndIsFloat)
{
    EXPECT_EQ(Utility::split("tap 10 20", ' '), (std::vector<std::string>{"tap", "10", "20"}));
    // Two separators in a row keep the empty field between them, but a trailing separator adds
    // none: "a||b|" gives three fields.
    EXPECT_EQ(Utility::split("a||b|", '|'), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(Utility::split("", ' ').empty());

    // The cases accept a sign and an exponent but reject any leading or trailing space, empty text
    // and trailing letters, so the whole string must be the number.
    const struct {
        const char* text;
        bool isFloat;
    } cases[] = {{"1.5", true}, {"1e3", true}, {"-2", true}, {" 1", false},
                 {"1 ", false}, {"", false},    {"abc", false}, {"1.5x", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Utility::isFloat(c.text), c.isFloat);
    }
}

TEST(ConsoleUtility, SendRefusesThePromptAndSendsLongTextWhole)
{
    Connection connection;
    // The bare prompt is refused: the return value is 0 and nothing reaches the socket.
    EXPECT_EQ(Utility::sendToConsole(connection.consoleEnd(), "> ", 2), 0);
    EXPECT_EQ(connection.readAll(), "");
    // The text is longer than a small write, and the return value must equal the full length with
    // every byte arriving in order.
    const std::string text(1300, 'x');
    EXPECT_EQ(Utility::sendToConsole(connection.consoleEnd(), text.data(), text.size()), 1300);
    EXPECT_EQ(connection.readAll(), text);
}

TEST(ConsoleUtility, RecvUntilNewline)
{
    Connection connection;
    ASSERT_EQ(::send(connection.testEnd(), "ab\ncdefg", 8, 0), 8);
    char buffer[4];
    bool more = true;
    // The first call stops at the newline and returns the 2 bytes before it. It consumes the
    // newline, since the next call starts at 'c', and it clears the more flag because the line is
    // complete.
    EXPECT_EQ(Utility::recvUntilNewline(connection.consoleEnd(), buffer, 4, &more), 2);
    EXPECT_FALSE(more);
    // With no newline inside the 4-byte buffer, the call fills the buffer with "cdef" and sets
    // more, which tells the caller that the line continues.
    EXPECT_EQ(Utility::recvUntilNewline(connection.consoleEnd(), buffer, 4, &more), 4);
    EXPECT_TRUE(more);
    EXPECT_EQ(std::string(buffer, 4), "cdef");
}

// The texture command reads the director's texture cache, whose textures need GL calls.
class ConsoleTest : public gltest::RecorderDirectorTest {
protected:
    void SetUp() override
    {
        RecorderDirectorTest::SetUp();
        console = director->getConsole();
        ASSERT_NE(console, nullptr);
    }
    // Resolves a command and, if sub is given, one of its sub-commands, then calls the callback
    // with the console end of the socket. An ASSERT failing here returns only from this helper, so
    // the calling test goes on.
    void call(const std::string& name, const std::string& args, const std::string& sub = "")
    {
        const Console::Command* command = console->getCommand(name);
        ASSERT_NE(command, nullptr) << name;
        if (!sub.empty()) {
            command = command->getSubCommand(sub);
            ASSERT_NE(command, nullptr) << sub;
        }
        ASSERT_TRUE(static_cast<bool>(command->getCallback()));
        command->getCallback()(connection.consoleEnd(), args);
    }
    // Queued commands run at the end of the next scheduler tick.
    void tick() { director->getScheduler()->update(0.0f); }

    Console* console = nullptr;
    Connection connection;
};

TEST_F(ConsoleTest, HelpAlignsTextsAtTheFourthTabStop)
{
    call("help", "");
    const std::string text = connection.readAll();
    // A result of 0 from rfind with position 0 means the text starts with the header.
    EXPECT_EQ(text.rfind("\nAvailable commands:\n", 0), 0u);
    // With 8-column tabs, "fileutils" runs from column 8 to 17, and two tabs then reach 32. The
    // shorter "exit" ends at 12 and needs three tabs to reach the same fourth stop.
    EXPECT_NE(text.find("\tfileutils\t\tFlush or print"), std::string::npos);
    EXPECT_NE(text.find("\texit\t\t\tClose connection"), std::string::npos);
    // This counts every registered command, so adding or removing one changes it.
    EXPECT_EQ(console->getCommands().size(), 15u);
}

TEST_F(ConsoleTest, DebugMessagesAreKeptOnlyWhileForwardingIsOn)
{
    // The sub-command, not the argument text, picks the action: the next call passes "ON" yet
    // turns forwarding off.
    call("debugmsg", "on", "on");
    EXPECT_TRUE(console->isForwardingDebugMessages());
    engine::log("kept line");
    call("debugmsg", "ON", "off");
    EXPECT_FALSE(console->isForwardingDebugMessages());
    engine::log("dropped line");
    const std::vector<std::string> messages = console->getDebugMessages();
    ASSERT_EQ(messages.size(), 1u);
    // Each kept message is stored with its trailing newline, and the line logged while forwarding
    // was off is not kept.
    EXPECT_EQ(messages[0], "kept line\n");
    // With no sub-command the callback only reports the current state.
    call("debugmsg", "");
    EXPECT_EQ(connection.readAll(), "Debug message is: off\n");
}

// Pause and stop wait for the main loop; the directives that undo them act before the
// console answers, since a paused director runs no queued work and a stopped one draws nothing.
TEST_F(ConsoleTest, ResumeBringsBackTheTimersOfAPausedDirectorAtOnce)
{
    int ticks = 0;
    director->getScheduler()->schedulePerFrame([&ticks](float) { ++ticks; }, this, 0, false);
    call("director", "pause", "pause");
    // Pause is carried out by the next frame, not by the console call.
    EXPECT_FALSE(director->isPaused());
    frame();
    ASSERT_TRUE(director->isPaused());
    const int pausedTicks = ticks;
    frame();
    EXPECT_EQ(ticks, pausedTicks);

    // Resume acts at once, so the very next frame ticks the timer again, exactly once.
    call("director", "resume", "resume");
    EXPECT_FALSE(director->isPaused());
    frame();
    EXPECT_EQ(ticks, pausedTicks + 1);
    director->getScheduler()->unscheduleUpdate(this);
}

TEST_F(ConsoleTest, StartDrawsAgainAfterStopAndEndActsOnAStoppedDirector)
{
    runScene(Scene::create());
    call("director", "stop", "stop");
    // As with pause, stop waits for the next frame before the director becomes invalid.
    EXPECT_TRUE(director->isValid());
    frame();
    ASSERT_FALSE(director->isValid());
    const uint32_t stoppedFrames = director->getTotalFrames();
    frame();
    // A stopped director does not advance its frame count.
    EXPECT_EQ(director->getTotalFrames(), stoppedFrames);

    call("director", "start", "start");
    EXPECT_TRUE(director->isValid());
    frame();
    EXPECT_EQ(director->getTotalFrames(), stoppedFrames + 1);

    call("director", "stop", "stop");
    frame();
    ASSERT_FALSE(director->isValid());
    // End on a stopped director still schedules the purge, and the following frame removes the
    // singleton.
    call("director", "end", "end");
    EXPECT_TRUE(director->isPurgeScheduled());
    frame();
    EXPECT_EQ(Director::getInstanceIfExists(), nullptr);
}

TEST_F(ConsoleTest, TapQueuesBeginAndEnd)
{
    call("touch", "tap 10 20", "tap");
    // Tap only queues the touches, and the begin and end events arrive together at the next tick.
    EXPECT_TRUE(view->touchCalls.empty());
    tick();
    EXPECT_EQ(view->touchCalls, (std::vector<std::string>{"begin 10 20", "end 10 20"}));

    // The three inputs are refused: a missing coordinate, non-numeric coordinates and an extra
    // argument. Each gets the same one-line reply.
    for (const char* bad : {"tap 10", "tap a b", "tap 1 2 3"}) {
        SCOPED_TRACE(bad);
        call("touch", bad, "tap");
        EXPECT_EQ(connection.readAll(), "touch: invalid arguments.\n");
    }
}

TEST_F(ConsoleTest, SwipeMovesInEqualStepsAlongAStraightLine)
{
    call("touch", "swipe 0 0 10 5", "swipe");
    tick();
    ASSERT_EQ(view->touchCalls.size(), 11u);  // begin, 9 moves, end
    EXPECT_EQ(view->touchCalls.front(), "begin 0 0");
    EXPECT_EQ(view->touchCalls.back(), "end 10 5");
    // The swipe from (0,0) to (10,5) takes 10 equal steps of (1, 0.5), so call i is at (i, 0.5i).
    // For example, call 5 is at (5, 2.5), and index 0 is the begin call and index 10 the end call.
    for (size_t i = 1; i + 1 < view->touchCalls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(view->touchXs[i], static_cast<float>(i));
        EXPECT_FLOAT_EQ(view->touchYs[i], 0.5f * static_cast<float>(i));
    }
}

TEST_F(ConsoleTest, SceneGraphAndReports)
{
    runScene(Scene::create());
    call("scenegraph", "");
    tick();
    const std::string graph = connection.readAll();
    // The listing shows each node as its type and tag, and an untagged scene shows tag -1.
    EXPECT_NE(graph.find(" <Scene | tag = -1>\n"), std::string::npos);
    EXPECT_NE(graph.find("Total Nodes: 2\n"), std::string::npos);  // scene and its camera

    call("projection", "");
    call("fps", "");
    call("version", "");
    // The nameless sub-command of "resolution" sends the window report.
    console->getCommand("resolution")->getSubCommand("")->getCallback()(connection.consoleEnd(), "");
    // These reports answer without a tick, so their replies appear in the order the commands were
    // called.
    EXPECT_EQ(connection.readAll(),
              "Current projection: 3d\nFPS is: off\nengine-1.0.0\n"
              "Window Size:\n\t320 x 480 (points)\n\t320 x 480 (pixels)\n\t320 x 480 (design "
              "resolution)\nResolution Policy: 5\nVisible Rect:\n\torigin: 0 x 0\n\tsize: 320 x "
              "480\n");

    call("resolution", "640 x 2");
    tick();
    EXPECT_EQ(view->getDesignResolutionSize().width, 320.0f);  // zero height is ignored
    // Three numbers are accepted, and the queued change sets the design height to 960 at the next
    // tick.
    call("resolution", "640 960 2");
    tick();
    EXPECT_EQ(view->getDesignResolutionSize().height, 960.0f);
}

// The file layer as a test sets it up, given back as it was.
class ConsoleFilesTest : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        files = engine::FileUtils::getInstance();
        ASSERT_NE(files, nullptr);
        // Saved so that TearDown can restore the shared file layer for later tests.
        savedSearchPaths = files->getSearchPaths();
        savedWritablePath = files->getWritablePath();
        files->setSearchPaths({resources.path()});
        // The writable path is stored with a trailing slash, which the fileutils listing later
        // prints as it is.
        files->setWritablePath(writable.path() + "/");
    }
    void TearDown() override
    {
        // files stays null if SetUp failed before reaching it, and then there is nothing to
        // restore.
        if (files != nullptr) {
            files->setSearchPaths(savedSearchPaths);
            files->setWritablePath(savedWritablePath);
        }
        ConsoleTest::TearDown();
    }

    // Reads the whole file as bytes and gives an empty string if it cannot be opened.
    static std::string contents(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    engine::FileUtils* files = nullptr;
    testsupport::TempDir resources;
    testsupport::TempDir writable;
    std::vector<std::string> savedSearchPaths;
    std::string savedWritablePath;
};

TEST_F(ConsoleFilesTest, FileUtilsListsTheFileLayerAndFlushEmptiesItsCache)
{
    std::ofstream(resources.file("a.txt")) << "a";
    // Resolving a.txt once puts it into the full-path cache, and that cache entry is the one line
    // the listing below shows.
    ASSERT_EQ(files->fullPathForFilename("a.txt"), resources.file("a.txt"));

    call("fileutils", "");
    EXPECT_EQ(connection.readAll(), "");  // queued for the main thread
    tick();
    // Setting search paths keeps the resource root last; the one resolution folder is "".
    ASSERT_EQ(files->getSearchPaths(), (std::vector<std::string>{resources.path() + "/", ""}));
    ASSERT_EQ(files->getSearchResolutionsOrder(), std::vector<std::string>{""});
    // Each section header is followed by its entries and blank lines, and the reply ends with the
    // "> " prompt.
    EXPECT_EQ(connection.readAll(), "\nSearch Paths:\n" + resources.path() +
                                        "/\n\n\nResolution Order:\n\n\nWritable Path:\n" +
                                        writable.path() + "/\n\nFull Path Cache:\na.txt -> " +
                                        resources.file("a.txt") + "\n> ");

    call("fileutils", "flush", "flush");
    // Flush acts at once: the cache is empty without a tick.
    EXPECT_TRUE(files->getFullPathCache().empty());
}

TEST_F(ConsoleTest, TextureListsTheCacheAndFlushEmptiesIt)
{
    TextureCache* cache = director->getTextureCache();
    // 16 bytes of white pixels make a 2 x 2 image with 4 bytes per pixel at 8 bits per component.
    const std::vector<unsigned char> pixels(4 * 2 * 2, 0xff);
    auto* image = new Image();
    ASSERT_TRUE(image->initWithRawData(pixels.data(), static_cast<int64_t>(pixels.size()), 2, 2, 8));
    ASSERT_NE(cache->addImage(image, "console.png"), nullptr);
    // The test drops its own reference to the image once the cache has made the texture.
    image->release();

    call("texture", "");
    tick();
    const std::string listing = connection.readAll();
    EXPECT_EQ(listing.rfind("\"console.png\" rc=1 id=", 0), 0u) << listing;
    // The 2 x 2 texture at 32 bpp is 16 bytes, which the listing rounds down to 0 KB.
    EXPECT_NE(listing.find(" 2 x 2 @ 32 bpp => 0 KB\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("TextureCache dumpDebugInfo: 1 textures, for 0 KB (0.00 MB)\n> "),
              std::string::npos)
        << listing;

    call("texture", "flush", "flush");
    // The texture flush is queued like the listing, so the count stays 1 until the next tick.
    EXPECT_EQ(cache->getTextureCount(), 1u);
    tick();
    EXPECT_EQ(cache->getTextureCount(), 0u);
}

TEST_F(ConsoleFilesTest, UploadWritesTheDecodedBytesIntoTheWritableFolder)
{
    std::ofstream(writable.file("hello.bin")) << "an older and longer content";
    // The upload command takes no arguments. It reads a "name data" line from the connection
    // itself, so the line must be sent before the call.
    const std::string sent = "hello.bin aGVsbG8=\n";
    ASSERT_EQ(::send(connection.testEnd(), sent.data(), sent.size(), 0),
              static_cast<ssize_t>(sent.size()));
    call("upload", "");
    EXPECT_EQ(connection.readAll(), "");
    // The expected content is shorter than the old file, so this also checks that the file is
    // truncated and not overwritten in place.
    EXPECT_EQ(contents(writable.file("hello.bin")), "hello");
}

TEST_F(ConsoleFilesTest, UploadRefusesNamesThatCouldLeaveTheWritableFolder)
{
    // The refused names are a parent step, the bare dot names, a colon and a backslash, and each
    // is rejected before anything is written.
    for (const char* name : {"../evil", "..", ".", "a:b", "sub\\file"}) {
        SCOPED_TRACE(name);
        const std::string sent = std::string(name) + " aGVsbG8=\n";
        ASSERT_EQ(::send(connection.testEnd(), sent.data(), sent.size(), 0),
                  static_cast<ssize_t>(sent.size()));
        call("upload", "");
        EXPECT_EQ(connection.readAll(), "upload: invalid file name!\n");
        // What the refused upload did not read is not a command either: drop it.
        char rest[64];
        while (::recv(connection.consoleEnd(), rest, sizeof(rest), MSG_DONTWAIT) > 0) {
        }
    }
}

}  // namespace
