// Start-up as the player waits for it: the real program in a real window (an X server of the
// benchmark's own, Xvfb, with Mesa's software renderer behind EGL) on the real clock, from the
// spawn to the first frame that takes input: the frame in which the main menu's slide has
// ended and its buttons answer touches, which the program logs. The player has started the
// game before (the policy is accepted), so nothing stands between the splash and the menu.
// Two cases: Mesa's shader cache warm from an earlier start, and cold (an empty cache folder
// each start, as on the first start after installing or after a driver update).
//
// The program measured is the benchmark tree's own build, or the one PARVOLUX_BENCH_PROGRAM
// names (a release build: PARVOLUX_BENCH_PROGRAM=build/release/game/parvolux). Counters:
// fade_start_ms (the splash's sheets and the boot are done and the fade to the menus starts),
// over_animation_ms (the time beyond the fade and the menu's slide, which the start must show:
// the technical work the player waits through), median_ms, main_cpu_ms (what the main thread
// ran) and main_queued_ms (time it was ready but had no core: large on a busy machine, where
// the other figures grow with it).
// Skipped where Xvfb is not installed.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Logged by the main menu when its slide has ended and its buttons take touches.
constexpr const char* kTakesInputLine = "MainMenu: takes input";
// Logged by the main menu when the fade to the menus starts.
constexpr const char* kMenusFadeInLine = "LogEvent [Main Menu Screen]:{";
// The animation the start shows whatever the machine: the splash's fade to the menus and the
// main menu's slide.
constexpr double kAnimationSeconds = 1.0 + 0.2;
// The splash, the policy dialog, then its Accept button (design points from the top left).
constexpr const char* kAcceptPolicyScript = "wait 200\ntap 160 392\nwait 30\n";

using SteadyClock = std::chrono::steady_clock;

std::string programPath()
{
    const char* chosen = std::getenv("PARVOLUX_BENCH_PROGRAM");
    return chosen != nullptr && *chosen != '\0' ? chosen : PARVOLUX_BENCH_GAME_PROGRAM;
}

// Spawns argv with the given extra environment and, when out is not null, its standard output
// and error into a pipe whose read end is returned there. 0 when it could not start.
pid_t spawnWith(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
            int* out, int passFd = -1)
{
    std::vector<std::string> envText;
    for (char** e = environ; *e != nullptr; ++e) {
        envText.emplace_back(*e);
    }
    envText.insert(envText.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> argv;
    std::vector<char*> envp;
    std::vector<std::string> argText = args;
    for (std::string& a : argText) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    for (std::string& e : envText) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    int pipeFds[2] = {-1, -1};
    if (out != nullptr && pipe(pipeFds) != 0) {
        return 0;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out != nullptr) {
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    if (passFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, passFd, 3);
    }
    pid_t pid = 0;
    const bool started =
        posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (out != nullptr) {
        close(pipeFds[1]);
        *out = started ? pipeFds[0] : -1;
        if (!started) {
            close(pipeFds[0]);
        }
    }
    return started ? pid : 0;
}

bool endedCleanly(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// An X server of the benchmark's own for its whole run, on the first free display.
class XServer {
public:
    static XServer& instance()
    {
        static XServer server;
        return server;
    }
    bool ok() const { return !display_.empty(); }
    const std::string& display() const { return display_; }

private:
    XServer()
    {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        // -displayfd 3: the server writes the display number it took to its descriptor 3.
        pid_ = spawnWith({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten",
                      "tcp"},
                     {}, nullptr, fds[1]);
        close(fds[1]);
        std::string number;
        char c = 0;
        while (pid_ != 0 && read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(fds[0]);
        if (!number.empty()) {
            display_ = ":" + number;
        }
    }
    ~XServer()
    {
        if (pid_ != 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

    pid_t pid_ = 0;
    std::string display_;
};

// A scratch folder: the player's data, filled by a first start that accepts the policy, the
// step script that ends a start at its first input frame, and the shader caches.
class PlayerFolder {
public:
    PlayerFolder()
    {
        char pattern[] = "/tmp/parvolux-startbench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            return;
        }
        root_ = pattern;
        std::ofstream(path("accept.txt")) << kAcceptPolicyScript;
        std::ofstream(path("to-input.txt")) << "expect-log " << kTakesInputLine << "\n";
        const pid_t pid = spawnWith({programPath(), "--headless", "--verbose", "--script",
                                 path("accept.txt"), "--data-dir", path("data")},
                                {"ALSOFT_DRIVERS=null", "SDL_AUDIODRIVER=dummy"}, nullptr);
        seeded_ = pid != 0 && endedCleanly(pid);
    }
    ~PlayerFolder()
    {
        if (!root_.empty()) {
            const std::string remove = "rm -rf '" + root_ + "'";
            std::system(remove.c_str());
        }
    }
    PlayerFolder(const PlayerFolder&) = delete;
    PlayerFolder& operator=(const PlayerFolder&) = delete;

    bool ok() const { return seeded_; }
    std::string path(const std::string& name) const { return root_ + "/" + name; }

private:
    std::string root_;
    bool seeded_ = false;
};

struct WindowStart {
    double seconds = -1.0;    // spawn to the first input frame; negative when never reached
    double fadeStart = -1.0;  // spawn to the start of the fade to the menus
    double mainCpu = 0.0;     // seconds the main thread ran
    double mainQueued = 0.0;  // seconds the main thread waited for a core
};

// The main thread's run and run-queue times so far (the scheduler's own accounting).
void readMainThreadTimes(pid_t pid, WindowStart* figures)
{
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                            "/schedstat");
    unsigned long long runNs = 0;
    unsigned long long waitNs = 0;
    if (schedstat >> runNs >> waitNs) {
        figures->mainCpu = static_cast<double>(runNs) / 1e9;
        figures->mainQueued = static_cast<double>(waitNs) / 1e9;
    }
}

// One start in the window, timed from the spawn to the moment its first-input line arrives.
WindowStart startInWindow(const PlayerFolder& folder, const std::string& shaderCache)
{
    WindowStart figures;
    int out = -1;
    const SteadyClock::time_point start = SteadyClock::now();
    const pid_t pid = spawnWith(
        {programPath(), "--verbose", "--script", folder.path("to-input.txt"), "--data-dir",
         folder.path("data")},
        {"DISPLAY=" + XServer::instance().display(), "ALSOFT_DRIVERS=null",
         "SDL_AUDIODRIVER=dummy", "MESA_SHADER_CACHE_DIR=" + shaderCache},
        &out);
    if (pid == 0) {
        return figures;
    }
    double seconds = -1.0;
    std::string pending;
    char buffer[4096];
    for (ssize_t n; (n = read(out, buffer, sizeof(buffer))) != 0;) {
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (seconds >= 0.0) {
            continue;  // the rest of the output is only drained
        }
        pending.append(buffer, static_cast<size_t>(n));
        const double now = std::chrono::duration<double>(SteadyClock::now() - start).count();
        if (figures.fadeStart < 0.0 && pending.find(kMenusFadeInLine) != std::string::npos) {
            figures.fadeStart = now;
        }
        if (pending.find(kTakesInputLine) != std::string::npos) {
            seconds = now;
            readMainThreadTimes(pid, &figures);
        } else if (pending.size() > 2 * sizeof(buffer)) {
            pending.erase(0, pending.size() - sizeof(buffer));
        }
    }
    close(out);
    figures.seconds = endedCleanly(pid) && figures.fadeStart >= 0.0 ? seconds : -1.0;
    return figures;
}

void runStarts(benchmark::State& state, bool coldShaderCache)
{
    if (!XServer::instance().ok()) {
        state.SkipWithError("no X server (is Xvfb installed?)");
        return;
    }
    PlayerFolder folder;
    if (!folder.ok()) {
        state.SkipWithError("the first start did not get past the policy");
        return;
    }
    const std::string warmCache = folder.path("shaders-warm");
    if (!coldShaderCache && startInWindow(folder, warmCache).seconds < 0.0) {
        state.SkipWithError("the start that warms the shader cache failed");
        return;
    }
    double fadeStart = 0.0;
    double over = 0.0;
    double cpu = 0.0;
    double queued = 0.0;
    std::vector<double> times;
    int count = 0;
    for (auto _ : state) {
        const std::string cache =
            coldShaderCache ? folder.path("shaders-cold-" + std::to_string(count)) : warmCache;
        const WindowStart figures = startInWindow(folder, cache);
        if (figures.seconds < 0.0) {
            state.SkipWithError("the game did not reach a frame that takes input");
            return;
        }
        state.SetIterationTime(figures.seconds);
        times.push_back(figures.seconds);
        fadeStart += figures.fadeStart;
        over += figures.seconds - kAnimationSeconds;
        cpu += figures.mainCpu;
        queued += figures.mainQueued;
        ++count;
    }
    if (count > 0) {
        // The median too: on a shared machine one start may wait long for a core.
        std::sort(times.begin(), times.end());
        state.counters["median_ms"] = 1000.0 * times[times.size() / 2];
        state.counters["fade_start_ms"] = 1000.0 * fadeStart / count;
        state.counters["over_animation_ms"] = 1000.0 * over / count;
        state.counters["main_cpu_ms"] = 1000.0 * cpu / count;
        state.counters["main_queued_ms"] = 1000.0 * queued / count;
    }
}

void BM_StartToInputWarmShaderCache(benchmark::State& state)
{
    runStarts(state, false);
}
BENCHMARK(BM_StartToInputWarmShaderCache)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

void BM_StartToInputColdShaderCache(benchmark::State& state)
{
    runStarts(state, true);
}
BENCHMARK(BM_StartToInputColdShaderCache)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace
