// The game program at the edges of a real desktop: its X server going away under it, a
// DISPLAY that leads nowhere, a 16-bit screen, and a driver that gives less (a preloaded shim:
// a context lost at a swap, a shader or a texture refused). Each condition is made here, on an
// X server of the test's own (Xvfb), with no window manager. Every way the program ends goes
// one way: one line naming the cause, the player's records saved, the cause's exit status.
#include "tests/support/ChildEnvironment.h"
#include "tests/support/PngFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

// How long anything may take before the run is taken for hung: a bound against waiting for
// ever, never a measure of anything.
constexpr auto kHung = std::chrono::seconds(240);

bool onPath(const char* program)
{
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

pid_t spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
            int outputFd, int passFd = -1)
{
    std::vector<std::string> all = arguments;
    std::vector<char*> argv = testsupport::spawnList(all);
    std::vector<std::string> env = testsupport::environmentWith(environment);
    std::vector<char*> envp = testsupport::spawnList(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outputFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
        posix_spawn_file_actions_adddup2(&actions, outputFd, 2);
    }
    if (passFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, passFd, 3);
    }
    pid_t pid = 0;
    const int failed =
        posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

// An X server of the test's own on the first free display, at the given depth; killed with the
// object, or before, as a test asks.
class XServer {
public:
    explicit XServer(int depth = 24)
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            return;
        }
        // -displayfd 3: the server takes the first free display and writes its number there
        // once it accepts clients.
        const std::string screen = "1280x1024x" + std::to_string(depth);
        const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
        pid_ = spawn({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"}, {},
                     devNull, fds[1]);
        close(devNull);
        close(fds[1]);
        std::string number;
        char c = 0;
        while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(fds[0]);
        if (!number.empty()) {
            display_ = ":" + number;
        }
    }
    ~XServer() { kill(SIGTERM); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool ok() const { return !display_.empty(); }
    const std::string& display() const { return display_; }
    void kill(int signal)
    {
        if (pid_ > 0) {
            ::kill(pid_, signal);
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = 0;
        }
    }

private:
    pid_t pid_ = 0;
    std::string display_;
};

// The game program running, everything it writes gathered line by line.
class Game {
public:
    Game(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            return;
        }
        // PARVOLUX_EDGE_PROGRAM runs the cases on another build of the game.
        const char* other = std::getenv("PARVOLUX_EDGE_PROGRAM");
        std::vector<std::string> all = {other != nullptr && *other != '\0'
                                            ? other
                                            : PARVOLUX_TEST_GAME_PROGRAM,
                                        "--verbose"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        pid_ = spawn(all, environment, fds[1]);
        close(fds[1]);
        // The reader stops once the program is gone, even while a process the program started
        // (the desktop bus's launcher) still holds the output open.
        reader_ = std::thread([this, fd = fds[0]] {
            std::string pending;
            char buffer[4096];
            for (;;) {
                // Once the program is gone, what it wrote is all there: read without waiting.
                const bool draining = stop_;
                pollfd ready{fd, POLLIN, 0};
                if (poll(&ready, 1, draining ? 0 : 100) <= 0) {
                    if (draining) {
                        break;
                    }
                    continue;
                }
                const ssize_t got = read(fd, buffer, sizeof buffer);
                if (got <= 0) {
                    break;
                }
                std::lock_guard<std::mutex> lock(mutex_);
                pending.append(buffer, static_cast<size_t>(got));
                size_t end = 0;
                while ((end = pending.find('\n')) != std::string::npos) {
                    lines_.push_back(pending.substr(0, end));
                    pending.erase(0, end + 1);
                }
                changed_.notify_all();
            }
            close(fd);
            std::lock_guard<std::mutex> lock(mutex_);
            if (!pending.empty()) {
                lines_.push_back(pending);
            }
            closed_ = true;
            changed_.notify_all();
        });
    }
    ~Game()
    {
        if (pid_ > 0 && status_ == kRunning) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        stop_ = true;
        if (reader_.joinable()) {
            reader_.join();
        }
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    bool started() const { return pid_ > 0; }

    // Waits until a line holding the text was written; false when the program stopped
    // writing first.
    bool waitForLine(const std::string& text)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, kHung, [&] { return hasLine(text) || closed_; }) &&
               hasLine(text);
    }

    // The exit status; -SIGNAL when a signal ended it; kHungStatus when it never ended (it
    // is killed then).
    int wait()
    {
        if (status_ != kRunning) {
            return status_;
        }
        // Waited for by its process id: a process the program started may keep its output
        // open after it is gone.
        const auto deadline = std::chrono::steady_clock::now() + kHung;
        int status = 0;
        pid_t ended = 0;
        while ((ended = waitpid(pid_, &status, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (ended == 0) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            status_ = kHungStatus;
            return status_;
        }
        // What it wrote last is read before anyone looks.
        stop_ = true;
        if (reader_.joinable()) {
            reader_.join();
        }
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        return status_;
    }

    int countLines(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        int count = 0;
        for (const std::string& line : lines_) {
            count += line.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    std::string output()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::string all;
        for (const std::string& line : lines_) {
            all += line + "\n";
        }
        return all;
    }

    static constexpr int kRunning = 1000;
    static constexpr int kHungStatus = 999;

private:
    bool hasLine(const std::string& text) const
    {
        for (const std::string& line : lines_) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    pid_t pid_ = -1;
    int status_ = kRunning;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    bool closed_ = false;
    std::atomic<bool> stop_{false};
};

std::vector<std::string> quietDesktop(const std::string& display)
{
    // No desktop bus either: its launcher, started on demand, would outlive the program.
    return {"DISPLAY=" + display, "WAYLAND_DISPLAY", "ALSOFT_DRIVERS=null",
            "SDL_AUDIODRIVER=dummy", "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus"};
}

std::string writeScript(const testsupport::TempDir& dir, const std::string& name,
                        const std::string& steps)
{
    const std::string path = dir.file(name);
    std::ofstream(path) << steps;
    return path;
}

// The first start, headless: the privacy notice answered and the challenge mode's
// introduction seen, so the next start plays a challenge puzzle at once.
constexpr const char* kFirstStart = R"(wait 60
expect-log POLICYDIALOG
wait 40
tap 160 392
expect-log LogEvent [Main Menu Screen]
wait 30
tap 160 240
expect-log LogEvent [Play Mode Select Screen]
wait 30
tap 160 200
expect-log LogEvent [Challenge Game Screen]
wait 90
)";

// The second start, in the window: one move of the goal block in a challenge puzzle, which the
// puzzle saves as it leaves; then `then`, a screenshot that tells the test the steps are
// done, and a wait far longer than any test.
std::string oneMoveThen(const std::string& then, const std::string& marker)
{
    return std::string(R"(wait 60
expect-log _lastDayCheckRetention
wait 30
tap 160 240
expect-log LogEvent [Play Mode Select Screen]
wait 30
tap 160 200
expect-log LogEvent [Challenge Game Screen]
wait 90
drag 110 250 160 250 15
wait 40
)") + then + "shot " + marker + "\nwait 1000000\n";
}

bool waitForFile(const std::string& path, Game& game)
{
    const auto deadline = std::chrono::steady_clock::now() + kHung;
    while (std::chrono::steady_clock::now() < deadline) {
        struct stat info {};
        if (stat(path.c_str(), &info) == 0 && info.st_size > 0) {
            return true;
        }
        if (game.countLines("ScriptRunner:") > 0) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The saved count of moves; -1 when it cannot be read.
double savedMoves(const std::string& data)
{
    sqlite3* db = nullptr;
    const std::string path = data + "/Documents/users.db";
    double value = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM statistics WHERE name = 'moves.count'", -1,
                               &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            value = sqlite3_column_double(statement, 0);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

// Asks the game's window to close as a window manager's close button does (WM_DELETE_WINDOW);
// false when no window titled Parvolux is there.
bool pressCloseButton(const std::string& displayName)
{
    Display* display = XOpenDisplay(displayName.c_str());
    if (display == nullptr) {
        return false;
    }
    Window root = DefaultRootWindow(display);
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    bool sent = false;
    if (XQueryTree(display, root, &root, &parent, &children, &count) != 0) {
        for (unsigned i = 0; i < count && !sent; ++i) {
            char* name = nullptr;
            if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
                if (std::strcmp(name, "Parvolux") == 0) {
                    XEvent event{};
                    event.xclient.type = ClientMessage;
                    event.xclient.window = children[i];
                    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
                    event.xclient.format = 32;
                    event.xclient.data.l[0] =
                        static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
                    event.xclient.data.l[1] = CurrentTime;
                    XSendEvent(display, children[i], False, NoEventMask, &event);
                    XSync(display, False);
                    sent = true;
                }
                XFree(name);
            }
        }
        if (children != nullptr) {
            XFree(children);
        }
    }
    XCloseDisplay(display);
    return sent;
}

class DesktopEdges : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!onPath("Xvfb")) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        data_ = dir_.file("data");
    }

    // The first start, headless, over the data folder.
    void firstStart()
    {
        const std::string script = writeScript(dir_, "first.txt", kFirstStart);
        Game game({"--headless", "--script", script, "--data-dir", data_}, quietDesktop(""));
        ASSERT_EQ(0, game.wait()) << game.output();
    }

    std::vector<std::string> shim(const std::vector<std::string>& settings)
    {
        std::vector<std::string> environment = settings;
        environment.push_back(std::string("LD_PRELOAD=") + PARVOLUX_TEST_DRIVER_SHIM);
        // A sanitizer build of the game lets the shim come before its runtime.
        environment.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
        return environment;
    }

    testsupport::TempDir dir_;
    std::string data_;
};

// The one line a failure leaves on the terminal, and that the program ended by itself.
void expectOneLine(Game& game, const std::string& cause)
{
    EXPECT_EQ(1, game.countLines("parvolux: " + cause)) << game.output();
    EXPECT_EQ(1, game.countLines("parvolux: ")) << game.output();
    EXPECT_EQ(0, game.countLines("ERROR: AddressSanitizer")) << game.output();
}

struct Loss {
    const char* name;
    int signal;  // how the X server goes
    const char* then;  // what the game does after its move, before the server goes
};

void PrintTo(const Loss& loss, std::ostream* out)
{
    *out << loss.name;
}

class DisplayGone : public DesktopEdges, public ::testing::WithParamInterface<Loss> {};

// The X server goes while the game runs: the program ends by itself with one line and status
// 1, the move made before is saved, and nothing crashes on the way out.
TEST_P(DisplayGone, EndsWithOneLineAndTheRecordsSaved)
{
    const Loss& loss = GetParam();
    firstStart();
    ASSERT_EQ(0.0, savedMoves(data_));
    XServer server;
    ASSERT_TRUE(server.ok());
    const std::string marker = dir_.file("moved.png");
    const std::string script = writeScript(dir_, "second.txt", oneMoveThen(loss.then, marker));
    Game game({"--script", script, "--data-dir", data_}, quietDesktop(server.display()));
    ASSERT_TRUE(waitForFile(marker, game)) << game.output();
    server.kill(loss.signal);
    EXPECT_EQ(1, game.wait()) << game.output();
    expectOneLine(game, "the connection to the display was lost");
    EXPECT_EQ(1.0, savedMoves(data_)) << game.output();
}

INSTANTIATE_TEST_SUITE_P(
    Server, DisplayGone,
    ::testing::Values(Loss{"Killed", SIGKILL, ""}, Loss{"Ended", SIGTERM, ""},
                      // The pause dialog open as the server goes.
                      Loss{"WhileADialogIsOpen", SIGTERM,
                           "key escape\nexpect-log key = MENUDIALOG\nwait 30\n"},
                      // The server goes as the puzzle leaves for the menus and saves.
                      Loss{"WhileASaveIsUnderWay", SIGKILL,
                           "key escape\nexpect-log key = MENUDIALOG\nwait 30\ntap 160 300\n"}),
    [](const ::testing::TestParamInfo<Loss>& info) { return std::string(info.param.name); });

// The server goes as the first start's privacy notice comes in over the menu, frame after
// frame shown with no wait for events between them.
TEST_F(DesktopEdges, DisplayGoneWhileFramesAreDrawnEndsInOrder)
{
    XServer server;
    ASSERT_TRUE(server.ok());
    Game game({"--data-dir", data_}, quietDesktop(server.display()));
    ASSERT_TRUE(game.waitForLine("key = POLICYDIALOG")) << game.output();
    server.kill(SIGTERM);
    EXPECT_EQ(1, game.wait()) << game.output();
    expectOneLine(game, "the connection to the display was lost");
    EXPECT_EQ(1, game.countLines("The program ends: the connection to the display was lost"));
}

// The window's close button ends through the same way as the display's loss: the records
// saved and the line in the log, with status 0 and nothing on the terminal.
TEST_F(DesktopEdges, CloseButtonEndsTheSameWayWithStatusZero)
{
    firstStart();
    XServer server;
    ASSERT_TRUE(server.ok());
    const std::string marker = dir_.file("moved.png");
    const std::string script = writeScript(dir_, "second.txt", oneMoveThen("", marker));
    Game game({"--script", script, "--data-dir", data_}, quietDesktop(server.display()));
    ASSERT_TRUE(waitForFile(marker, game)) << game.output();
    ASSERT_TRUE(pressCloseButton(server.display()));
    EXPECT_EQ(0, game.wait()) << game.output();
    EXPECT_EQ(1, game.countLines("The program ends: the window was closed")) << game.output();
    EXPECT_EQ(0, game.countLines("parvolux: ")) << game.output();
    EXPECT_EQ(1.0, savedMoves(data_));
}

// A display number no server answers on.
std::string deadDisplay()
{
    for (int number = 90; number < 400; ++number) {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
        if (access(socket.c_str(), F_OK) != 0 && access(lock.c_str(), F_OK) != 0) {
            return ":" + std::to_string(number);
        }
    }
    return ":399";
}

// A DISPLAY that leads nowhere (a stale one in a reattached terminal): one line naming it and
// status 1, never a run without a window. The run is bounded by its frames, so that a program
// that runs unseen ends by itself too.
TEST_F(DesktopEdges, DisplayLeadingNowhereSaysSoAndStops)
{
    const std::string dead = deadDisplay();
    for (const std::string& display : {dead, dead + ".0"}) {
        Game game({"--frames", "120", "--data-dir", data_}, quietDesktop(display));
        EXPECT_EQ(1, game.wait()) << display << "\n" << game.output();
        EXPECT_EQ(1, game.countLines("cannot open the display " + display)) << game.output();
        EXPECT_EQ(0, game.countLines("LogEvent [")) << game.output();
    }
}

// How many distinct colours a picture has, up to a few.
int coloursIn(const std::string& path)
{
    testsupport::Png picture;
    if (!testsupport::readPng(path, &picture)) {
        return 0;
    }
    std::vector<uint32_t> seen;
    for (size_t i = 0; i + 3 < picture.rgba.size() && seen.size() < 4; i += 4) {
        const uint32_t c = picture.rgba[i] << 24 | picture.rgba[i + 1] << 16 |
                           picture.rgba[i + 2] << 8 | picture.rgba[i + 3];
        if (std::find(seen.begin(), seen.end(), c) == seen.end()) {
            seen.push_back(c);
        }
    }
    return static_cast<int>(seen.size());
}

// A 16-bit screen offers no 8/8/8/8 colour: the window is made with what it offers, and the
// game draws its screens into it.
TEST_F(DesktopEdges, SixteenBitScreenGetsItsWindow)
{
    XServer server(16);
    ASSERT_TRUE(server.ok());
    const std::string shot = dir_.file("sixteen.png");
    Game game({"--frames", "240", "--screenshot", shot, "--data-dir", data_},
              quietDesktop(server.display()));
    EXPECT_EQ(0, game.wait()) << game.output();
    EXPECT_EQ(1, game.countLines("16-bit screen")) << game.output();
    EXPECT_GT(coloursIn(shot), 2) << game.output();
}

struct Refusal {
    const char* name;
    const char* setting;  // the shim's
    const char* cause;    // the line's
};

void PrintTo(const Refusal& refusal, std::ostream* out)
{
    *out << refusal.name;
}

class DriverRefuses : public DesktopEdges, public ::testing::WithParamInterface<Refusal> {};

// A driver that gives less: the program cannot go on drawing its screens, says so in one line
// and ends with status 1 through the same end, instead of running on frozen, blank or half
// drawn. The run is bounded by its frames, so that a program that runs on ends by itself too.
TEST_P(DriverRefuses, EndsWithOneLine)
{
    const Refusal& refusal = GetParam();
    XServer server;
    ASSERT_TRUE(server.ok());
    std::vector<std::string> environment = quietDesktop(server.display());
    for (const std::string& setting : shim({refusal.setting})) {
        environment.push_back(setting);
    }
    Game game({"--frames", "600", "--data-dir", data_}, environment);
    EXPECT_EQ(1, game.wait()) << game.output();
    expectOneLine(game, refusal.cause);
    EXPECT_EQ(1, game.countLines("The program ends: ")) << game.output();
}

INSTANTIATE_TEST_SUITE_P(
    Shim, DriverRefuses,
    ::testing::Values(
        Refusal{"ContextLostAtTheFirstSwap", "PARVOLUX_SHIM_SWAPS_BEFORE_LOSS=0",
                "frames can no longer be shown"},
        Refusal{"ContextLostLater", "PARVOLUX_SHIM_SWAPS_BEFORE_LOSS=40",
                "frames can no longer be shown"},
        Refusal{"ShadersRefused", "PARVOLUX_SHIM_REFUSE_SHADERS=1",
                "the graphics driver refused what the screens are drawn with"},
        Refusal{"OneSheetRefused", "PARVOLUX_SHIM_REFUSE_TEXTURES_OVER=1024",
                "the graphics driver refused what the screens are drawn with"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

}  // namespace
