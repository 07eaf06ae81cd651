// CPU the game costs while the player looks at it: the real program in a real window on an X
// server of its own (Xvfb, GL through EGL and Mesa's software renderer), measured over all its
// threads from /proc/<pid>/stat (user + system time) per wall-clock second. Reported as
// "cpu_of_one_core" (1.0 = one core busy the whole time) on the still main menu, on the still
// board of a puzzle, and while a block is dragged to and fro with the real mouse (xdotool).
//
// The program measured is $PARVOLUX_BENCH_PROGRAM when set, else the release build next to
// this tree (build/release/game/parvolux) when there is one, else the build this benchmark
// belongs to; the label says which. Skipped without Xvfb or xdotool. No figure here can fail
// anything: a benchmark only reports.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The main menu takes input from the frame it logs this on.
constexpr const char* kMenuReadyLine = "_lastDayCheckRetention";
constexpr const char* kBoardLine = "LogEvent [Challenge Game Screen]";
// Seconds each measured round lasts, and seconds a screen is left to settle before.
constexpr double kRoundSeconds = 3.0;
constexpr double kSettleSeconds = 1.5;
constexpr double kStartTimeout = 60.0;

// Asks the program to end (SDL turns the signal into a close) and waits; kills it when it hangs.
void stop(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

bool exists(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

std::string program()
{
    if (const char* chosen = std::getenv("PARVOLUX_BENCH_PROGRAM")) {
        return chosen;
    }
    const std::string release = PARVOLUX_BENCH_SOURCE_DIR "/build/release/game/parvolux";
    return exists(release) ? release : PARVOLUX_BENCH_GAME_PROGRAM;
}

std::string fileContent(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Starts a program with extra environment entries, its output into a file (or nowhere).
pid_t spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnv,
            const std::string& output)
{
    std::vector<std::string> args = arguments;
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> env = extraEnv;
    for (char** e = environ; *e != nullptr; ++e) {
        env.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.empty() ? "/dev/null" : output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int status = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return status == 0 ? pid : -1;
}

int runToEnd(const std::vector<std::string>& arguments, const std::vector<std::string>& env,
             std::string* output = nullptr)
{
    char path[] = "/tmp/parvolux-bench-out-XXXXXX";
    const int fd = mkstemp(path);
    if (fd >= 0) {
        close(fd);
    }
    const pid_t pid = spawn(arguments, env, path);
    int status = 0;
    if (pid > 0) {
        waitpid(pid, &status, 0);
    }
    if (output != nullptr) {
        *output = fileContent(path);
    }
    unlink(path);
    return pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// CPU seconds of every thread of the process so far: user and system time, the 14th and 15th
// fields of /proc/<pid>/stat, counted after the command name (which may hold spaces).
double cpuSeconds(pid_t pid)
{
    const std::string stat = fileContent("/proc/" + std::to_string(pid) + "/stat");
    const size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) {
        return -1.0;
    }
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string field;
    double ticks = 0.0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14 || i == 15) {
            ticks += std::strtod(field.c_str(), nullptr);
        }
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// An X server of our own, so no desktop's windows, focus or pointer get in the way.
class XServer {
public:
    XServer()
    {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        const std::string displayFd = std::to_string(fds[1]);
        std::vector<std::string> args = {"Xvfb", "-displayfd", displayFd, "-screen", "0",
                                         "1280x1024x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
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
    ~XServer()
    {
        if (pid_ > 0) {
            stop(pid_);
        }
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Empty when no server could be started.
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// The game in a window on the bench's X server, over a data folder whose first-start notice
// has been answered, so the main menu comes up bare.
class WindowedGame {
public:
    explicit WindowedGame(benchmark::State& state) : state_(state)
    {
        char pattern[] = "/tmp/parvolux-bench-window-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            state.SkipWithError("cannot make a data folder");
            return;
        }
        root_ = pattern;
        if (!exists("/usr/bin/xdotool") || x_.display().empty()) {
            state.SkipWithError("Xvfb or xdotool is not installed");
            return;
        }
        const std::string answerNotice = root_ + "/notice.txt";
        std::ofstream(answerNotice) << "wait 60\nexpect-log POLICYDIALOG\nwait 40\n"
                                       "tap 160 392\nexpect-log LogEvent [Main Menu Screen]\n"
                                       "wait 30\n";
        std::string output;
        if (runToEnd({program(), "--headless", "--verbose", "--script", answerNotice,
                      "--data-dir", data()},
                     env(), &output) != 0) {
            state.SkipWithError(("the first start failed: " + output).c_str());
            return;
        }
        pid_ = spawn({program(), "--verbose", "--data-dir", data()}, env(), log());
        if (pid_ <= 0 || !waitFor(kMenuReadyLine)) {
            state.SkipWithError("the game never reached its main menu");
            return;
        }
        state.SetLabel(program() == PARVOLUX_BENCH_GAME_PROGRAM ? "this build" : program());
        ready_ = true;
    }
    ~WindowedGame()
    {
        if (pid_ > 0) {
            stop(pid_);
        }
        if (!root_.empty()) {
            runToEnd({"rm", "-rf", root_}, {});
        }
    }
    WindowedGame(const WindowedGame&) = delete;
    WindowedGame& operator=(const WindowedGame&) = delete;

    bool ready() const { return ready_; }

    // Waits until the program logged a line holding the text.
    bool waitFor(const std::string& text)
    {
        const Clock::time_point deadline =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(kStartTimeout));
        while (Clock::now() < deadline) {
            if (fileContent(log()).find(text) != std::string::npos) {
                return true;
            }
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // A click at a design point (320 x 480, origin top left).
    bool click(double x, double y)
    {
        std::vector<std::string> args = {"xdotool"};
        moveTo(x, y, &args);
        args.insert(args.end(), {"mousedown", "1", "sleep", "0.1", "mouseup", "1"});
        return runToEnd(args, env()) == 0;
    }

    // Drags from one design point to another and back, again and again, for the given seconds,
    // at about 60 mouse moves a second; one xdotool run, so spawning costs nothing per move.
    bool dragToAndFro(double x1, double y1, double x2, double y2, double seconds)
    {
        std::vector<std::string> args = {"xdotool"};
        moveTo(x1, y1, &args);
        args.insert(args.end(), {"mousedown", "1"});
        constexpr int kStepsEachWay = 30;
        const int ways = static_cast<int>(seconds * 60.0 / kStepsEachWay);
        for (int way = 0; way < ways; ++way) {
            for (int i = 1; i <= kStepsEachWay; ++i) {
                const double t = static_cast<double>(way % 2 == 0 ? i : kStepsEachWay - i) /
                                 kStepsEachWay;
                args.emplace_back("sleep");
                args.emplace_back("0.016");
                moveTo(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t, &args);
            }
        }
        args.insert(args.end(), {"mouseup", "1"});
        return runToEnd(args, env()) == 0;
    }

    // CPU seconds of the game per wall second over the given wall seconds, while the action
    // (if any) runs; negative when the game has gone.
    double cpuPerSecond(double seconds, const std::function<void()>& during = nullptr)
    {
        const double cpuBefore = cpuSeconds(pid_);
        const Clock::time_point start = Clock::now();
        if (during) {
            during();
        }
        const auto end = start + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(seconds));
        std::this_thread::sleep_until(end);
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        const double cpuAfter = cpuSeconds(pid_);
        lastWall_ = wall;
        return cpuBefore < 0.0 || cpuAfter < 0.0 ? -1.0 : (cpuAfter - cpuBefore) / wall;
    }
    double lastWall() const { return lastWall_; }

    void settle() { std::this_thread::sleep_for(std::chrono::duration<double>(kSettleSeconds)); }

private:
    std::string data() const { return root_ + "/data"; }
    std::string log() const { return root_ + "/game.log"; }
    std::vector<std::string> env() const
    {
        return {"DISPLAY=" + x_.display(), "ALSOFT_DRIVERS=null", "SDL_AUDIODRIVER=dummy",
                "XDG_CONFIG_HOME=" + root_ + "/config", "XDG_DATA_HOME=" + root_ + "/xdg",
                "XDG_CACHE_HOME=" + root_ + "/cache", "XDG_STATE_HOME=" + root_ + "/state"};
    }

    // The window is looked up every time: nothing says where it sits.
    void moveTo(double x, double y, std::vector<std::string>* args)
    {
        if (windowWidth_ == 0) {
            std::string geometry;
            const std::string search = "xdotool search --onlyvisible --name '^Parvolux$' "
                                       "getwindowgeometry --shell";
            runToEnd({"sh", "-c", search}, env(), &geometry);
            std::istringstream lines(geometry);
            for (std::string line; std::getline(lines, line);) {
                const size_t equals = line.find('=');
                if (equals == std::string::npos) {
                    continue;
                }
                const int value = std::atoi(line.c_str() + equals + 1);
                const std::string key = line.substr(0, equals);
                if (key == "X") windowLeft_ = value;
                if (key == "Y") windowTop_ = value;
                if (key == "WIDTH") windowWidth_ = value;
                if (key == "HEIGHT") windowHeight_ = value;
            }
        }
        args->emplace_back("mousemove");
        args->push_back(std::to_string(windowLeft_ + static_cast<int>(x * windowWidth_ / 320.0)));
        args->push_back(std::to_string(windowTop_ + static_cast<int>(y * windowHeight_ / 480.0)));
    }

    benchmark::State& state_;
    XServer x_;
    std::string root_;
    pid_t pid_ = -1;
    bool ready_ = false;
    double lastWall_ = 0.0;
    int windowLeft_ = 0;
    int windowTop_ = 0;
    int windowWidth_ = 0;
    int windowHeight_ = 0;
};

// Rounds of kRoundSeconds each; the counter is the CPU over all rounds per wall second.
void measure(benchmark::State& state, WindowedGame& game,
             const std::function<void()>& during = nullptr)
{
    double cpu = 0.0;
    double wall = 0.0;
    for (auto _ : state) {
        const double perSecond = game.cpuPerSecond(kRoundSeconds, during);
        if (perSecond < 0.0) {
            state.SkipWithError("the game ended during the measurement");
            return;
        }
        state.SetIterationTime(game.lastWall());
        cpu += perSecond * game.lastWall();
        wall += game.lastWall();
    }
    state.counters["cpu_of_one_core"] = wall > 0.0 ? cpu / wall : 0.0;
}

// The main menu, nothing moving.
void BM_StillMainMenu(benchmark::State& state)
{
    WindowedGame game(state);
    if (!game.ready()) {
        return;
    }
    game.settle();
    measure(state, game);
}

// Challenge mode's first puzzle open, nothing moving.
bool openBoard(benchmark::State& state, WindowedGame& game)
{
    if (!game.ready()) {
        return false;
    }
    game.settle();
    if (!game.click(160, 240) || !game.waitFor("LogEvent [Play Mode Select Screen]")) {
        state.SkipWithError("the play mode screen did not open");
        return false;
    }
    game.settle();
    if (!game.click(160, 200) || !game.waitFor(kBoardLine)) {
        state.SkipWithError("the puzzle did not open");
        return false;
    }
    game.settle();
    return true;
}

void BM_StillBoard(benchmark::State& state)
{
    WindowedGame game(state);
    if (openBoard(state, game)) {
        measure(state, game);
    }
}

// The goal block dragged one cell right and back, again and again, with the real mouse.
void BM_DraggingABlock(benchmark::State& state)
{
    WindowedGame game(state);
    if (openBoard(state, game)) {
        measure(state, game, [&game] { game.dragToAndFro(110, 250, 160, 250, kRoundSeconds); });
    }
}

}  // namespace

BENCHMARK(BM_StillMainMenu)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);
BENCHMARK(BM_StillBoard)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);
BENCHMARK(BM_DraggingABlock)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);
