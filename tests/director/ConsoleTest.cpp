#include "engine/foundation/Director.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Scheduler.h"
#include "engine/runtime/Console.h"
#include "engine/scene/Scene.h"
#include "tests/support/DirectorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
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
        while ((n = ::recv(fds_[1], buffer, sizeof(buffer), MSG_DONTWAIT)) > 0) {
            text.append(buffer, static_cast<size_t>(n));
        }
        return text;
    }

private:
    int fds_[2] = {-1, -1};
};

TEST(ConsoleUtility, SplitAndIsFloat)
{
    EXPECT_EQ(Utility::split("tap 10 20", ' '), (std::vector<std::string>{"tap", "10", "20"}));
    EXPECT_EQ(Utility::split("a||b|", '|'), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(Utility::split("", ' ').empty());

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
    EXPECT_EQ(Utility::sendToConsole(connection.consoleEnd(), "> ", 2), 0);
    EXPECT_EQ(connection.readAll(), "");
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
    EXPECT_EQ(Utility::recvUntilNewline(connection.consoleEnd(), buffer, 4, &more), 2);
    EXPECT_FALSE(more);
    EXPECT_EQ(Utility::recvUntilNewline(connection.consoleEnd(), buffer, 4, &more), 4);
    EXPECT_TRUE(more);
    EXPECT_EQ(std::string(buffer, 4), "cdef");
}

class ConsoleTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override
    {
        DirectorFixture::SetUp();
        console = director->getConsole();
        ASSERT_NE(console, nullptr);
    }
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
    EXPECT_EQ(text.rfind("\nAvailable commands:\n", 0), 0u);
    EXPECT_NE(text.find("\tfileutils\t\tFlush or print"), std::string::npos);
    EXPECT_NE(text.find("\texit\t\t\tClose connection"), std::string::npos);
    EXPECT_EQ(console->getCommands().size(), 15u);
}

TEST_F(ConsoleTest, DebugMessagesAreKeptOnlyWhileForwardingIsOn)
{
    call("debugmsg", "on", "on");
    EXPECT_TRUE(console->isForwardingDebugMessages());
    engine::log("kept line");
    call("debugmsg", "ON", "off");
    EXPECT_FALSE(console->isForwardingDebugMessages());
    engine::log("dropped line");
    const std::vector<std::string> messages = console->getDebugMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "kept line\n");
    call("debugmsg", "");
    EXPECT_EQ(connection.readAll(), "Debug message is: off\n");
}

TEST_F(ConsoleTest, DirectorDirectivesRunOnTheMainThread)
{
    call("director", "pause", "pause");
    EXPECT_FALSE(director->isPaused());
    tick();
    EXPECT_TRUE(director->isPaused());
    call("director", "resume", "resume");
    EXPECT_TRUE(director->isPaused());
    // A paused director does not tick; the queued resume waits for a direct tick.
    tick();
    EXPECT_FALSE(director->isPaused());
}

TEST_F(ConsoleTest, TapQueuesBeginAndEnd)
{
    call("touch", "tap 10 20", "tap");
    EXPECT_TRUE(view->touchCalls.empty());
    tick();
    EXPECT_EQ(view->touchCalls, (std::vector<std::string>{"begin 10 20", "end 10 20"}));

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
    EXPECT_NE(graph.find(" <Scene | tag = -1>\n"), std::string::npos);
    EXPECT_NE(graph.find("Total Nodes: 2\n"), std::string::npos);  // scene and its camera

    call("projection", "");
    call("fps", "");
    call("version", "");
    // The nameless sub-command of "resolution" sends the window report.
    console->getCommand("resolution")->getSubCommand("")->getCallback()(connection.consoleEnd(), "");
    EXPECT_EQ(connection.readAll(),
              "Current projection: 3d\nFPS is: off\nengine-1.0.0\n"
              "Window Size:\n\t320 x 480 (points)\n\t320 x 480 (pixels)\n\t320 x 480 (design "
              "resolution)\nResolution Policy: 5\nVisible Rect:\n\torigin: 0 x 0\n\tsize: 320 x "
              "480\n");

    call("resolution", "640 x 2");
    tick();
    EXPECT_EQ(view->getDesignResolutionSize().width, 320.0f);  // zero height is ignored
    call("resolution", "640 960 2");
    tick();
    EXPECT_EQ(view->getDesignResolutionSize().height, 960.0f);
}

TEST_F(ConsoleTest, UploadRefusesBadNames)
{
    ASSERT_EQ(::send(connection.testEnd(), "../evil ", 8, 0), 8);
    call("upload", "");
    EXPECT_EQ(connection.readAll(), "upload: invalid file name!\n");
}

}  // namespace
