// CPU the game costs while the player looks at it: the real program in a real window on an X
// server of its own (Xvfb, GL through EGL and Mesa's software renderer), measured over all its
// threads from /proc/<pid>/stat (user + system time) per wall-clock second. Reported as
// "cpu_of_one_core" (1.0 = one core busy the whole time) on the main menu (as first seen each
// day, and with nothing moving), on the still board of a puzzle, and while a block is dragged
// to and fro with the real mouse (xdotool).
// Beside it, the wake-ups a second of the program's threads over the same rounds
// ("wakes_<name>": the main thread as "main", the others by their name, those of one name
// added up, and "wakes_all"), counted as context switches from /proc/<pid>/task, and
// "threads_cpu_of_one_core", the same CPU from the threads' run times in nanoseconds (the
// figure above is counted in clock ticks, 10 ms each; this one tells a still program's
// fractions of a percent apart).
//
// Sound goes to OpenAL Soft's null output, which mixes in a thread of its own at the pace of a
// sound card (some 86 times a second at 44.1 kHz) as a real device would, and SDL's dummy one.
// The game's sound output runs on through a few seconds of silence before it rests, so a still
// screen is measured once that silence has passed.
//
// The program measured is $PARVOLUX_BENCH_PROGRAM when set, else the release build next to
// this tree (build/release/game/parvolux) when there is one, else the build this benchmark
// belongs to; the label says which. Skipped without Xvfb or xdotool. No figure here can fail
// anything: a benchmark only reports.
#include "bench/support/GameProgram.h"
#include "bench/support/ProcessFigures.h"
#include "bench/support/ScratchFolder.h"
#include "bench/support/Spawn.h"
#include "bench/support/XServer.h"

#include <benchmark/benchmark.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace benchsupport;

namespace {

using Clock = std::chrono::steady_clock;

// The main menu takes input from the frame it logs this on.
constexpr const char* kMenuReadyLine = "_lastDayCheckRetention";
constexpr const char* kBoardLine = "LogEvent [Challenge Game Screen]";
// Seconds each measured round lasts, and seconds a screen is left to settle before.
constexpr double kRoundSeconds = 3.0;
constexpr double kSettleSeconds = 1.5;
// Seconds of silence after the last sound (or the sound engine's start) before the game's
// sound output rests, with some to spare.
constexpr double kSoundRestSeconds = 3.5;
constexpr double kStartTimeout = 60.0;

std::string program()
{
    const std::string release = PARVOLUX_BENCH_SOURCE_DIR "/build/release/game/parvolux";
    return gameProgram(pathExists(release) ? release : PARVOLUX_BENCH_GAME_PROGRAM);
}

// The game in a window on the bench's X server, over a data folder whose first-start notice
// has been answered, so the main menu comes up bare.
class WindowedGame {
public:
    // firstSteps: script steps the first start takes after the privacy notice. Without a sound
    // device, OpenAL finds none to open, as on a machine with no sound card.
    explicit WindowedGame(benchmark::State& state, const std::string& firstSteps = "",
                          bool soundDevice = true)
        : state_(state), folder_("parvolux-bench-window"), soundDevice_(soundDevice)
    {
        if (!folder_.ok()) {
            state.SkipWithError("cannot make a data folder");
            return;
        }
        if (!pathExists("/usr/bin/xdotool") || !x_.ok()) {
            state.SkipWithError("Xvfb or xdotool is not installed");
            return;
        }
        std::string output;
        if (!folder_.acceptPolicy(program(), {}, env(), &output, firstSteps)) {
            state.SkipWithError(("the first start failed: " + output).c_str());
            return;
        }
        SpawnOptions options;
        options.environment = env();
        options.outputFile = log();
        pid_ = spawnProgram({program(), "--verbose", "--data-dir", folder_.dataDir()}, options);
        if (pid_ <= 0 || !waitFor(kMenuReadyLine)) {
            state.SkipWithError("the game never reached its main menu");
            return;
        }
        state.SetLabel(program() == PARVOLUX_BENCH_GAME_PROGRAM ? "this build" : program());
        ready_ = true;
    }
    ~WindowedGame() { stopProgram(pid_); }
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

    std::map<pid_t, ThreadFigures> threads() const { return readThreads(pid_); }

    void settle() { std::this_thread::sleep_for(std::chrono::duration<double>(kSettleSeconds)); }
    // After settle, until the sound output rests.
    void settleSound()
    {
        std::this_thread::sleep_for(
            std::chrono::duration<double>(kSoundRestSeconds - kSettleSeconds));
    }

private:
    std::string log() const { return folder_.path("game.log"); }
    std::vector<std::string> env() const
    {
        std::vector<std::string> entries = silentAudio();
        if (!soundDevice_) {
            for (std::string& entry : entries) {
                if (entry.rfind("ALSOFT_DRIVERS=", 0) == 0) {
                    entry = "ALSOFT_DRIVERS=no-such-driver";
                }
            }
        }
        entries.insert(entries.end(), {"DISPLAY=" + x_.display(),
                                       "XDG_CONFIG_HOME=" + folder_.path("config"),
                                       "XDG_DATA_HOME=" + folder_.path("xdg"),
                                       "XDG_CACHE_HOME=" + folder_.path("cache"),
                                       "XDG_STATE_HOME=" + folder_.path("state")});
        return entries;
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
    ScratchFolder folder_;
    bool soundDevice_ = true;
    pid_t pid_ = -1;
    bool ready_ = false;
    double lastWall_ = 0.0;
    int windowLeft_ = 0;
    int windowTop_ = 0;
    int windowWidth_ = 0;
    int windowHeight_ = 0;
};

// Wake-ups a second of each thread name between two readings, and the CPU of the threads by
// their run times. A thread that began meanwhile counts from nothing; one that ended meanwhile
// is not counted.
void countThreads(benchmark::State& state, const std::map<pid_t, ThreadFigures>& before,
                  const std::map<pid_t, ThreadFigures>& after, double seconds)
{
    std::map<std::string, double> wakes;
    double all = 0.0;
    double ran = 0.0;
    for (const auto& [tid, thread] : after) {
        const auto earlier = before.find(tid);
        const ThreadFigures from = earlier != before.end() ? earlier->second : ThreadFigures();
        const double count = static_cast<double>(thread.switches - from.switches);
        wakes[thread.name] += count;
        all += count;
        ran += thread.ran - from.ran;
    }
    for (const auto& [name, count] : wakes) {
        state.counters["wakes_" + name] = count / seconds;
    }
    state.counters["wakes_all"] = all / seconds;
    state.counters["threads_cpu_of_one_core"] = ran / seconds;
}

// Rounds of kRoundSeconds each; the counter is the CPU over all rounds per wall second.
void measure(benchmark::State& state, WindowedGame& game,
             const std::function<void()>& during = nullptr)
{
    double cpu = 0.0;
    double wall = 0.0;
    const std::map<pid_t, ThreadFigures> threadsBefore = game.threads();
    const Clock::time_point start = Clock::now();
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
    countThreads(state, threadsBefore, game.threads(),
               std::chrono::duration<double>(Clock::now() - start).count());
}

// The main menu as a player first sees it each day: the daily reward's rays turn until it is
// taken, and the settings button's notice bobs until the settings are first opened.
void BM_StillMainMenu(benchmark::State& state)
{
    WindowedGame game(state);
    if (!game.ready()) {
        return;
    }
    game.settle();
    game.settleSound();
    measure(state, game);
}

// The main menu once the day's reward was taken and the settings' notice seen (both in the
// first start): nothing moves.
constexpr const char* kQuietTheMenu =
    "wait 20\ntap 50 35\nwait 60\nexpect-log DAILYREWARDDIALOG\nwait 20\ntap 160 400\n"
    "expect-log LogEvent [Daily Reward Dialog Response]\nwait 120\n"
    "tap 160 400\nwait 60\nexpect-log LogEvent [Setting Select Screen]\nwait 20\n"
    "key escape\nwait 60\nexpect-log LogEvent [Main Menu Screen]\nwait 60\n";

void BM_MainMenuNothingMoving(benchmark::State& state)
{
    WindowedGame game(state, kQuietTheMenu);
    if (!game.ready()) {
        return;
    }
    game.settle();
    game.settleSound();
    measure(state, game);
}

// The same on a machine with no sound device at all: the sound engine keeps trying to open one
// only at sounds, so the still menu costs what it costs with a resting output.
void BM_MainMenuNothingMovingWithoutASoundDevice(benchmark::State& state)
{
    WindowedGame game(state, kQuietTheMenu, false);
    if (!game.ready()) {
        return;
    }
    game.settle();
    game.settleSound();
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
        game.settleSound();  // the click that opened the board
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
BENCHMARK(BM_MainMenuNothingMoving)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);
BENCHMARK(BM_MainMenuNothingMovingWithoutASoundDevice)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_StillBoard)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);
BENCHMARK(BM_DraggingABlock)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);
