// Start-up time of the game program: from process start to its first interactive frame (the
// splash's seven sheets, the boot, the one-second fade to the menus and the menus taking over),
// headless, the way a player starts it: once over a new data folder and once over a folder an
// earlier start has filled. The run stops right after that frame, so its figure also holds the
// program's teardown: an upper bound of the start-up.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The main menu checks the daily reward the moment its entry transition is over, which is the
// first frame that takes touches; the run ends once this line is in the log.
constexpr const char* kFirstInteractiveLine = "_lastDayCheckRetention";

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

bool runGame(const std::string& script, const std::string& dataDir)
{
    std::vector<std::string> args = {PARVOLUX_BENCH_GAME_PROGRAM,
                                     "--headless",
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
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const bool spawned =
        posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return spawned && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// A new player: every run boots a data folder of its own.
void BM_StartupFreshData(benchmark::State& state)
{
    BenchFolder folder;
    if (!folder.ok()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    int run = 0;
    for (auto _ : state) {
        if (!runGame(folder.script(), folder.dataDir("run" + std::to_string(run++)))) {
            state.SkipWithError("the game did not reach its first interactive frame");
            break;
        }
    }
}
BENCHMARK(BM_StartupFreshData)->Unit(benchmark::kMillisecond)->Iterations(5);

// A returning player: the data folder was filled by an earlier start.
void BM_StartupSecondStart(benchmark::State& state)
{
    BenchFolder folder;
    const std::string data = folder.dataDir("player");
    if (!folder.ok() || !runGame(folder.script(), data)) {
        state.SkipWithError("the first start did not reach its first interactive frame");
        return;
    }
    for (auto _ : state) {
        if (!runGame(folder.script(), data)) {
            state.SkipWithError("the game did not reach its first interactive frame");
            break;
        }
    }
}
BENCHMARK(BM_StartupSecondStart)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
