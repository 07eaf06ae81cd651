// Resident memory of the game program over a tour of every puzzle list: every sub-pack list of
// every pack and the fixed-block list, twice, in a real window (on an Xvfb server of its own
// when there is no display), driven by a generated step script. The program's VmRSS and VmHWM
// are read from /proc while it runs; the script's screenshots mark the idle main menu and the
// end of each round. A first start over the same data folder accepts the policy, so that the
// tour's start opens on the menus.
#include "game/screens/PuzzlePackMenu.h"
#include "tools/puzzletool/Collection.h"
#include "tools/puzzletool/PuzzleFiles.h"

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
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// Design points (320 x 480, origin top left) of the menus the tour goes through.
constexpr int kPackRowY = 87;      // the pack list's first row
constexpr int kSubPackRowY = 89;   // the sub-pack list's first row
constexpr int kRowStep = 46;       // from one row to the next, in both lists
constexpr int kSubPackRowsInView = 9;
constexpr int kLastRowY = 457;     // a list scrolled to its end: the last row
constexpr int kPollMilliseconds = 20;

bool exists(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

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

const char* const kAcceptPolicy =
    "wait 60\nexpect-log POLICYDIALOG\nwait 40\ntap 160 392\nwait 40\n"
    "expect-log LogEvent [Main Menu Screen]\n";
const char* const kQuit =
    "key escape\nwait 40\nexpect-log ALERTVIEW\ntap 80 293\n"
    "expect-log the exit question did not end the program\n";

struct Memory {
    double rssMb = 0;
    double peakMb = 0;
};

// VmRSS and VmHWM of a running process; false once it is gone.
bool readMemory(pid_t pid, Memory* memory)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    bool found = false;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            memory->rssMb = std::strtod(line.c_str() + 6, nullptr) / 1024.0;
            found = true;
        } else if (line.rfind("VmHWM:", 0) == 0) {
            memory->peakMb = std::strtod(line.c_str() + 6, nullptr) / 1024.0;
        }
    }
    return found;
}

pid_t spawn(std::vector<std::string> args, const std::string& log)
{
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const bool spawned =
        posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return spawned ? pid : -1;
}

// An X server of our own while there is no display; gone with the object.
class OwnDisplay {
public:
    OwnDisplay(const std::string& folder)
    {
        if (std::getenv("DISPLAY") != nullptr) {
            ok_ = true;
            return;
        }
        for (int display = 91; display < 99 && !ok_; ++display) {
            const std::string name = ":" + std::to_string(display);
            pid_ = spawn({"Xvfb", name, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                         folder + "/xvfb.log");
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            int status = 0;
            if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == 0) {
                setenv("DISPLAY", name.c_str(), 1);
                ok_ = true;
            } else {
                pid_ = -1;
            }
        }
    }
    ~OwnDisplay()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            unsetenv("DISPLAY");
        }
    }
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;
    bool ok() const { return ok_; }

private:
    pid_t pid_ = -1;
    bool ok_ = false;
};

std::vector<std::string> gameArgs(const std::string& script, const std::string& folder)
{
    return {PARVOLUX_BENCH_GAME_PROGRAM, "--script", script,         "--bundle",
            PARVOLUX_BENCH_BUNDLE_DIR,   "--data-dir", folder + "/data"};
}

void BM_MemoryOverEveryList(benchmark::State& state)
{
    Collection collection;
    std::string error;
    if (!puzzlefiles::readCollection(PARVOLUX_PUZZLE_ASSETS, &collection, &error)) {
        state.SkipWithError(("the puzzle collection cannot be read: " + error).c_str());
        return;
    }
    char pattern[] = "/tmp/parvolux-memory-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string folder = pattern;
    std::ofstream(folder + "/prep.txt") << kAcceptPolicy << kQuit;
    std::ofstream(folder + "/tour.txt")
        << "wait 60\nexpect-log _lastDayCheckRetention\nwait 60\nshot " << folder
        << "/menu.png\ntap 160 280\nwait 40\ntap 160 200\nwait 40\n"
        << tourRound(collection, folder, 1) << tourRound(collection, folder, 2)
        << "key escape\nwait 40\nkey escape\nwait 40\n" << kQuit;
    OwnDisplay display(folder);
    if (!display.ok()) {
        state.SkipWithError("no X display and no Xvfb");
        return;
    }
    Memory menu;
    Memory afterRound1;
    Memory afterRound2;
    Memory last;
    for (auto _ : state) {
        const pid_t prep = spawn(gameArgs(folder + "/prep.txt", folder), folder + "/prep.log");
        int status = 0;
        if (prep < 0 || waitpid(prep, &status, 0) != prep || status != 0) {
            state.SkipWithError("the first start failed; see prep.log");
            break;
        }
        const pid_t tour = spawn(gameArgs(folder + "/tour.txt", folder), folder + "/tour.log");
        if (tour < 0) {
            state.SkipWithError("the tour did not start");
            break;
        }
        bool sawMenu = false;
        bool sawRound1 = false;
        bool sawRound2 = false;
        Memory now;
        while (readMemory(tour, &now) && waitpid(tour, &status, WNOHANG) == 0) {
            last = now;
            if (!sawMenu && exists(folder + "/menu.png")) {
                menu = now;
                sawMenu = true;
            }
            if (!sawRound1 && exists(folder + "/round1.png")) {
                afterRound1 = now;
                sawRound1 = true;
            }
            if (!sawRound2 && exists(folder + "/round2.png")) {
                afterRound2 = now;
                sawRound2 = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMilliseconds));
        }
        waitpid(tour, &status, 0);
        if (!sawRound2 || status != 0) {
            state.SkipWithError("the tour did not finish; see tour.log");
            break;
        }
    }
    state.counters["menu_rss_mb"] = menu.rssMb;
    state.counters["round1_peak_mb"] = afterRound1.peakMb;
    state.counters["round1_rss_mb"] = afterRound1.rssMb;
    state.counters["round2_peak_mb"] = afterRound2.peakMb;
    state.counters["round2_rss_mb"] = afterRound2.rssMb;
    const std::string remove = "rm -rf '" + folder + "'";
    if (std::getenv("PARVOLUX_BENCH_KEEP") == nullptr) {
        std::system(remove.c_str());
    }
}
BENCHMARK(BM_MemoryOverEveryList)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
