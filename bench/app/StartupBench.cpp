// Start-up as the player waits for it: the real program in a real window (an X server of the
// benchmark's own, Xvfb, with Mesa's software renderer behind EGL) on the real clock, from the
// spawn to the first frame that takes input: the frame in which the main menu's slide has
// ended and its buttons answer touches, which the program logs. The player has started the
// game before (the policy is accepted), so nothing stands between the splash and the menu.
// Two cases: Mesa's shader cache warm from an earlier start, and cold (an empty cache folder
// each start, as on the first start after installing or after a driver update).
//
// Part of that time is the platform's floor: what any SDL2 + EGL + OpenGL ES 2 program pays
// before it can show anything (loading its libraries, connecting to the X server, making the
// window and the context, the first swap). first_frame_floor does just that and prints a
// line; it is timed the same way, on the same server with the same environment, one run before
// each start of the game.
//
// The program measured is the benchmark tree's own build, or the one PARVOLUX_BENCH_PROGRAM
// names (a release build: PARVOLUX_BENCH_PROGRAM=build/release/game/parvolux). Counters:
// fade_start_ms (the splash's sheets and the boot are done and the fade to the menus starts),
// over_animation_ms (the time beyond the animation the start must show: the splash's first
// frames, the fade and the menu's slide; the technical work the player waits through),
// median_ms, floor_ms (the median of the floor program's runs), over_floor_ms (the median
// start less the floor and the animation: the game's own work the player waits through),
// main_cpu_ms (what the main thread ran) and main_queued_ms (time it was ready but had no core:
// large on a busy machine, where the other figures grow with it).
// Skipped where Xvfb is not installed.
#include "bench/support/GameProgram.h"
#include "bench/support/ProcessFigures.h"
#include "bench/support/ScratchFolder.h"
#include "bench/support/Spawn.h"
#include "bench/support/XServer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

using namespace benchsupport;

namespace {

// Logged by the main menu when its slide has ended and its buttons take touches.
constexpr const char* kTakesInputLine = "MainMenu: takes input";
// Logged by the main menu when the fade to the menus starts.
constexpr const char* kMenusFadeInLine = "LogEvent [Main Menu Screen]:{";
// Printed by the floor program once its first frame is shown.
constexpr const char* kFloorLine = "first frame";
// The animation the start shows whatever the machine: the splash's first two frames and its
// seven sprite sheets added one a frame (nine frames at 60 Hz), the fade to the menus and the
// main menu's slide.
constexpr double kAnimationSeconds = 9.0 / 60.0 + 1.0 + 0.2;

// The output kept while a line is awaited: the latest bytes, which hold any line begun in them.
constexpr size_t kKeptOutput = 4096;

using SteadyClock = std::chrono::steady_clock;

XServer& server()
{
    static XServer own;
    return own;
}

struct TimedStart {
    double seconds = -1.0;      // spawn to the awaited line; negative when it never came
    double markSeconds = -1.0;  // spawn to the marked line; negative when it never came
    MainThreadTimes mainThread;
};

// Spawns the program and times it from the spawn to the moment a line holding `awaited`
// arrives, noting when one holding `mark` (if any) arrived before; the program must then end
// cleanly.
TimedStart timeToLine(const std::vector<std::string>& args,
                      const std::vector<std::string>& environment, const char* awaited,
                      const char* mark = nullptr)
{
    TimedStart figures;
    int out = -1;
    SpawnOptions options;
    options.environment = environment;
    options.outputPipe = &out;
    const SteadyClock::time_point start = SteadyClock::now();
    const pid_t pid = spawnProgram(args, options);
    if (pid == 0) {
        return figures;
    }
    double seconds = -1.0;
    std::string pending;
    readToEnd(out, [&](const char* data, size_t size) {
        if (seconds >= 0.0) {
            return;  // the rest of the output is only drained
        }
        pending.append(data, size);
        const double now = std::chrono::duration<double>(SteadyClock::now() - start).count();
        if (mark != nullptr && figures.markSeconds < 0.0 &&
            pending.find(mark) != std::string::npos) {
            figures.markSeconds = now;
        }
        if (pending.find(awaited) != std::string::npos) {
            seconds = now;
            readMainThreadTimes(pid, &figures.mainThread);
        } else if (pending.size() > 2 * kKeptOutput) {
            pending.erase(0, pending.size() - kKeptOutput);
        }
    });
    const bool marked = mark == nullptr || figures.markSeconds >= 0.0;
    figures.seconds = endedCleanly(pid) && marked ? seconds : -1.0;
    return figures;
}

// The environment of every timed run: the bench's display, no sound, the given shader cache.
std::vector<std::string> windowEnvironment(const std::string& shaderCache)
{
    std::vector<std::string> environment = silentAudio();
    environment.push_back("DISPLAY=" + server().display());
    environment.push_back("MESA_SHADER_CACHE_DIR=" + shaderCache);
    return environment;
}

// One start of the game in the window, up to its first frame that takes input.
TimedStart startGame(const ScratchFolder& folder, const std::string& shaderCache)
{
    return timeToLine({gameProgram(PARVOLUX_BENCH_GAME_PROGRAM), "--verbose", "--script",
                       folder.path("to-input.txt"), "--data-dir", folder.dataDir()},
                      windowEnvironment(shaderCache), kTakesInputLine, kMenusFadeInLine);
}

// One run of the floor program, up to its first frame.
TimedStart startFloor(const std::string& shaderCache)
{
    return timeToLine({PARVOLUX_BENCH_FLOOR_PROGRAM}, windowEnvironment(shaderCache), kFloorLine);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

void runStarts(benchmark::State& state, bool coldShaderCache)
{
    if (!server().ok()) {
        state.SkipWithError("no X server (is Xvfb installed?)");
        return;
    }
    ScratchFolder folder("parvolux-startbench");
    if (!folder.acceptPolicy(gameProgram(PARVOLUX_BENCH_GAME_PROGRAM), {}, silentAudio())) {
        state.SkipWithError("the first start did not get past the policy");
        return;
    }
    // Ends a start at its first input frame.
    folder.write("to-input.txt", std::string("expect-log ") + kTakesInputLine + "\n");
    const std::string warmCache = folder.path("shaders-warm");
    if (!coldShaderCache && startGame(folder, warmCache).seconds < 0.0) {
        state.SkipWithError("the start that warms the shader cache failed");
        return;
    }
    double fadeStart = 0.0;
    double over = 0.0;
    double cpu = 0.0;
    double queued = 0.0;
    std::vector<double> times;
    std::vector<double> floors;
    int count = 0;
    for (auto _ : state) {
        const std::string run = std::to_string(count);
        const std::string floorCache =
            coldShaderCache ? folder.path("shaders-cold-floor-" + run) : warmCache;
        const TimedStart floor = startFloor(floorCache);
        if (floor.seconds < 0.0) {
            state.SkipWithError("the floor program did not show its first frame");
            return;
        }
        floors.push_back(floor.seconds);
        const std::string cache = coldShaderCache ? folder.path("shaders-cold-" + run) : warmCache;
        const TimedStart figures = startGame(folder, cache);
        if (figures.seconds < 0.0) {
            state.SkipWithError("the game did not reach a frame that takes input");
            return;
        }
        state.SetIterationTime(figures.seconds);
        times.push_back(figures.seconds);
        fadeStart += figures.markSeconds;
        over += figures.seconds - kAnimationSeconds;
        cpu += figures.mainThread.ran;
        queued += figures.mainThread.queued;
        ++count;
    }
    if (count > 0) {
        // Medians too: on a shared machine one start may wait long for a core.
        const double medianStart = median(times);
        const double floorSeconds = median(floors);
        state.counters["median_ms"] = 1000.0 * medianStart;
        state.counters["floor_ms"] = 1000.0 * floorSeconds;
        state.counters["over_floor_ms"] = 1000.0 * (medianStart - floorSeconds - kAnimationSeconds);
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
