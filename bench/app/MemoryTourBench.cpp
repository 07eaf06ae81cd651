// Resident memory of the game program over a tour of every puzzle list: every sub-pack list of
// every pack and the fixed-block list, twice, in a real window (on an Xvfb server of its own
// when there is no display), driven by a generated step script. The program's VmRSS and VmHWM
// are read from /proc while it runs; the script's screenshots mark the idle main menu and the
// end of each round. A first start over the same data folder accepts the policy, so that the
// tour's start opens on the menus. The program is the benchmark tree's own build, or the one
// PARVOLUX_BENCH_PROGRAM names.
#include "bench/support/GameProgram.h"
#include "bench/support/ProcessFigures.h"
#include "bench/support/ScratchFolder.h"
#include "bench/support/Spawn.h"
#include "bench/support/XServer.h"
#include "game/screens/PuzzlePackMenu.h"
#include "tools/puzzletool/Collection.h"
#include "tools/puzzletool/PuzzleFiles.h"

#include <benchmark/benchmark.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace benchsupport;

namespace {

// Design points (320 x 480, origin top left) of the menus the tour goes through.
constexpr int kPackRowY = 87;      // the pack list's first row
constexpr int kSubPackRowY = 89;   // the sub-pack list's first row
constexpr int kRowStep = 46;       // from one row to the next, in both lists
constexpr int kSubPackRowsInView = 9;
constexpr int kLastRowY = 457;     // a list scrolled to its end: the last row
constexpr int kPollMilliseconds = 20;

// One round: into each pack's sub-pack lists (straight into the list of a pack of one), back,
// then the fixed-block list; it starts and ends on the pack list.
std::string tourRound(const Collection& collection, const std::string& folder, int round)
{
    std::ostringstream s;
    for (int row = 0; row < PuzzlePackMenu::kPackCount; ++row) {
        const int pack = PuzzlePackMenu::packForRow(row);
        const int subPacks = static_cast<int>(collection.packs[pack].subPacks.size());
        s << "tap 160 " << kPackRowY + kRowStep * row << "\nwait 40\n";
        if (subPacks < 2) {
            s << "wait 20\nkey escape\nwait 40\n";
            continue;
        }
        for (int k = 0; k < subPacks; ++k) {
            if (k < kSubPackRowsInView) {
                s << "tap 160 " << kSubPackRowY + kRowStep * k << "\n";
            } else {
                // To the list's end, then the row counted from the last.
                s << "drag 160 440 160 80 12\nwait 10\ndrag 160 440 160 80 12\nwait 60\n";
                s << "tap 160 " << kLastRowY - kRowStep * (subPacks - 1 - k) << "\n";
            }
            s << "wait 60\nkey escape\nwait 40\n";
        }
        s << "key escape\nwait 40\n";
    }
    s << "key escape\nwait 40\ntap 160 269\nwait 60\nkey escape\nwait 40\ntap 160 200\nwait 40\n";
    s << "shot " << folder << "/round" << round << ".png\n";
    return s.str();
}

// Ends the tour as the player would: the back key on the main menu, then the exit question's
// answer that quits; the last check waits for the program to end.
const char* const kQuit =
    "key escape\nwait 40\nexpect-log ALERTVIEW\ntap 80 293\n"
    "expect-log the exit question did not end the program\n";

void BM_MemoryOverEveryList(benchmark::State& state)
{
    Collection collection;
    std::string error;
    if (!puzzlefiles::readCollection(PARVOLUX_PUZZLE_ASSETS, &collection, &error)) {
        state.SkipWithError(("the puzzle collection cannot be read: " + error).c_str());
        return;
    }
    ScratchFolder folder("parvolux-memory");
    if (!folder.ok()) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string& root = folder.root();
    std::ostringstream tour;
    tour << "wait 60\nexpect-log _lastDayCheckRetention\nwait 60\nshot " << root
         << "/menu.png\ntap 160 280\nwait 40\ntap 160 200\nwait 40\n"
         << tourRound(collection, root, 1) << tourRound(collection, root, 2)
         << "key escape\nwait 40\nkey escape\nwait 40\n" << kQuit;
    // The desktop's display when there is one, else an X server of our own.
    std::unique_ptr<XServer> ownServer;
    const char* desktop = std::getenv("DISPLAY");
    std::string display = desktop != nullptr ? desktop : "";
    if (display.empty()) {
        ownServer = std::make_unique<XServer>();
        display = ownServer->display();
    }
    if (display.empty()) {
        state.SkipWithError("no X display and no Xvfb");
        return;
    }
    const std::vector<std::string> bundle = {"--bundle", PARVOLUX_BENCH_BUNDLE_DIR};
    SpawnOptions tourRun;
    tourRun.environment = {"DISPLAY=" + display};
    tourRun.outputFile = folder.path("tour.log");
    const std::string program = gameProgram(PARVOLUX_BENCH_GAME_PROGRAM);
    std::vector<std::string> tourArgs = {program, "--script",
                                         folder.write("tour.txt", tour.str()), "--data-dir",
                                         folder.dataDir()};
    tourArgs.insert(tourArgs.end(), bundle.begin(), bundle.end());
    Memory menu;
    Memory afterRound1;
    Memory afterRound2;
    for (auto _ : state) {
        std::string output;
        if (!folder.acceptPolicy(program, bundle, {}, &output)) {
            state.SkipWithError(("the first start failed: " + output).c_str());
            break;
        }
        const pid_t pid = spawnProgram(tourArgs, tourRun);
        if (pid <= 0) {
            state.SkipWithError("the tour did not start");
            break;
        }
        bool sawMenu = false;
        bool sawRound1 = false;
        bool sawRound2 = false;
        int status = 0;
        Memory now;
        while (readMemory(pid, &now) && waitpid(pid, &status, WNOHANG) == 0) {
            if (!sawMenu && pathExists(root + "/menu.png")) {
                menu = now;
                sawMenu = true;
            }
            if (!sawRound1 && pathExists(root + "/round1.png")) {
                afterRound1 = now;
                sawRound1 = true;
            }
            if (!sawRound2 && pathExists(root + "/round2.png")) {
                afterRound2 = now;
                sawRound2 = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMilliseconds));
        }
        waitpid(pid, &status, 0);
        if (!sawRound2 || status != 0) {
            state.SkipWithError("the tour did not finish; see tour.log (PARVOLUX_BENCH_KEEP)");
            break;
        }
    }
    state.counters["menu_rss_mb"] = menu.rssMb;
    state.counters["round1_peak_mb"] = afterRound1.peakMb;
    state.counters["round1_rss_mb"] = afterRound1.rssMb;
    state.counters["round2_peak_mb"] = afterRound2.peakMb;
    state.counters["round2_rss_mb"] = afterRound2.rssMb;
}
BENCHMARK(BM_MemoryOverEveryList)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
