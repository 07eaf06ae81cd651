// Start-up time of the game program: from process start to its first interactive frame (the
// splash's seven sheets, the boot, the one-second fade to the menus and the menus taking over),
// headless, the way a player starts it: once over a new data folder and once over a folder an
// earlier start has filled. The clock stops when the menus take over from the fade (the frame
// from which they answer touches); the program's teardown that follows is not counted.
// Two earlier moments are reported as counters: the start of the fade (the menus enter behind
// it) and the first frame that shows the menus, half-way through the fade. Headless, the fade's
// sixty frames run on virtual time, one after the other as fast as they draw, and the first half
// (splash under the darkening layer) costs about what the second (menus under the lightening
// layer) does, so that frame is taken as the middle of the fade's wall time.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The main menu checks the daily reward the moment its entry transition is over, which is the
// first frame that takes touches; the run ends once this line is in the log.
constexpr const char* kFirstInteractiveLine = "_lastDayCheckRetention";
// The main menu reports its entry when the fade to it starts.
constexpr const char* kFadeStartLine = "LogEvent [Main Menu Screen]:{";

class BenchFolder {
public:
    BenchFolder()
    {
        char pattern[] = "/tmp/parvolux-bench-XXXXXX";
        if (mkdtemp(pattern) != nullptr) {
            root_ = pattern;
            std::ofstream(script()) << "expect-log " << kFirstInteractiveLine << "\n";
        }
    }
    ~BenchFolder()
    {
        if (!root_.empty()) {
            const std::string remove = "rm -rf '" + root_ + "'";
            std::system(remove.c_str());
        }
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    bool ok() const { return !root_.empty(); }
    std::string script() const { return root_ + "/to-first-frame.txt"; }
    std::string dataDir(const std::string& name) const { return root_ + "/" + name; }

private:
    std::string root_;
};

using Clock = std::chrono::steady_clock;

// What one start cost up to its first interactive frame.
struct StartFigures {
    double seconds = -1.0;         // wall clock; negative when the game failed or never got there
    double fadeStart = -1.0;       // wall clock when the fade to the menus started
    double mainThreadCpu = 0.0;    // seconds the game's main thread ran
    double mainThreadQueued = 0.0; // seconds it was ready but waited for a core (a busy machine)
    double mainThreadFaults = 0.0; // page faults the main thread took (the same on a busy machine)
};

// The main thread's run and run-queue times (the scheduler's own accounting) and its page
// faults so far.
void readMainThreadTimes(pid_t pid, StartFigures* figures)
{
    const std::string task = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid);
    std::ifstream schedstat(task + "/schedstat");
    unsigned long long runNs = 0;
    unsigned long long waitNs = 0;
    if (schedstat >> runNs >> waitNs) {
        figures->mainThreadCpu = static_cast<double>(runNs) / 1e9;
        figures->mainThreadQueued = static_cast<double>(waitNs) / 1e9;
    }
    // Minor faults are the tenth field; the command name before them may hold spaces, so the
    // fields are counted from its closing parenthesis (the third field follows it).
    std::ifstream statFile(task + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(statFile)),
                           std::istreambuf_iterator<char>());
    const size_t nameEnd = stat.rfind(')');
    if (nameEnd != std::string::npos) {
        std::istringstream fields(stat.substr(nameEnd + 1));
        std::string field;
        for (int i = 3; i <= 10 && fields >> field; ++i) {
            if (i == 10) {
                figures->mainThreadFaults = std::strtod(field.c_str(), nullptr);
            }
        }
    }
}

// Runs the game to its first interactive frame and lets it end. The time is taken from the
// spawn to the moment the first-frame line comes through the game's output, so the program's
// teardown is not in it.
StartFigures startToFirstFrame(const std::string& script, const std::string& dataDir)
{
    std::vector<std::string> args = {PARVOLUX_BENCH_GAME_PROGRAM,
                                     "--headless",
                                     "--verbose",
                                     "--script",
                                     script,
                                     "--bundle",
                                     PARVOLUX_BENCH_BUNDLE_DIR,
                                     "--data-dir",
                                     dataDir};
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    int out[2];
    StartFigures figures;
    if (pipe(out) != 0) {
        return figures;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    const bool spawned =
        posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    double seconds = -1.0;
    std::string pending;
    char buffer[4096];
    for (ssize_t n; spawned && (n = read(out[0], buffer, sizeof(buffer))) != 0;) {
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
        if (figures.fadeStart < 0.0 && pending.find(kFadeStartLine) != std::string::npos) {
            figures.fadeStart = std::chrono::duration<double>(Clock::now() - start).count();
        }
        if (pending.find(kFirstInteractiveLine) != std::string::npos) {
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            readMainThreadTimes(pid, &figures);
        } else if (pending.size() > 2 * sizeof(buffer)) {
            pending.erase(0, pending.size() - sizeof(buffer));
        }
    }
    close(out[0]);
    int status = 0;
    const bool ended = spawned && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
                       WEXITSTATUS(status) == 0;
    figures.seconds = ended && figures.fadeStart >= 0.0 ? seconds : -1.0;
    return figures;
}

// The figures of every round, as averages over the rounds.
class Rounds {
public:
    explicit Rounds(benchmark::State& state) : state_(state) {}
    // False (and the run marked as skipped) when the start failed.
    bool add(const StartFigures& figures)
    {
        if (figures.seconds < 0.0) {
            state_.SkipWithError("the game did not reach its first interactive frame");
            return false;
        }
        state_.SetIterationTime(figures.seconds);
        fadeStart_ += figures.fadeStart;
        firstMenuFrame_ += (figures.fadeStart + figures.seconds) / 2.0;
        cpu_ += figures.mainThreadCpu;
        queued_ += figures.mainThreadQueued;
        faults_ += figures.mainThreadFaults;
        ++count_;
        return true;
    }
    ~Rounds()
    {
        if (count_ > 0) {
            state_.counters["fade_start_ms"] = 1000.0 * fadeStart_ / count_;
            state_.counters["first_menu_frame_ms"] = 1000.0 * firstMenuFrame_ / count_;
            state_.counters["main_cpu_ms"] = 1000.0 * cpu_ / count_;
            state_.counters["main_queued_ms"] = 1000.0 * queued_ / count_;
            state_.counters["main_page_faults"] = faults_ / count_;
        }
    }
    Rounds(const Rounds&) = delete;
    Rounds& operator=(const Rounds&) = delete;

private:
    benchmark::State& state_;
    double fadeStart_ = 0.0;
    double firstMenuFrame_ = 0.0;
    double cpu_ = 0.0;
    double queued_ = 0.0;
    double faults_ = 0.0;
    int count_ = 0;
};

// A new player: every run boots a data folder of its own.
void BM_StartupFreshData(benchmark::State& state)
{
    BenchFolder folder;
    if (!folder.ok()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    int run = 0;
    Rounds rounds(state);
    for (auto _ : state) {
        if (!rounds.add(startToFirstFrame(folder.script(),
                                          folder.dataDir("run" + std::to_string(run++))))) {
            break;
        }
    }
}
BENCHMARK(BM_StartupFreshData)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// A returning player: the data folder was filled by an earlier start.
void BM_StartupSecondStart(benchmark::State& state)
{
    BenchFolder folder;
    const std::string data = folder.dataDir("player");
    if (!folder.ok() || startToFirstFrame(folder.script(), data).seconds < 0.0) {
        state.SkipWithError("the first start did not reach its first interactive frame");
        return;
    }
    Rounds rounds(state);
    for (auto _ : state) {
        if (!rounds.add(startToFirstFrame(folder.script(), data))) {
            break;
        }
    }
}
BENCHMARK(BM_StartupSecondStart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
