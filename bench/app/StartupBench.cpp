// Start-up time of the game program: from process start to its first interactive frame (the
// splash's seven sheets, the boot and the one-second fade to the menus), headless over a fresh
// data folder each time, so every run boots a new player's data.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The splash loads one sheet per frame after its first, then the fade takes 60 frames.
constexpr int kFramesToFirstInteractiveFrame = 8 + 60 + 1;

bool runGame(const std::string& dataDir)
{
    std::vector<std::string> args = {PARVOLUX_BENCH_GAME_PROGRAM,
                                     "--headless",
                                     "--frames",
                                     std::to_string(kFramesToFirstInteractiveFrame),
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

void BM_StartupToFirstInteractiveFrame(benchmark::State& state)
{
    char pattern[] = "/tmp/parvolux-bench-XXXXXX";
    const char* root = mkdtemp(pattern);
    if (root == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    int run = 0;
    for (auto _ : state) {
        if (!runGame(std::string(root) + "/run" + std::to_string(run++))) {
            state.SkipWithError("the game did not run to its first interactive frame");
            break;
        }
    }
    const std::string remove = std::string("rm -rf '") + root + "'";
    std::system(remove.c_str());
}
BENCHMARK(BM_StartupToFirstInteractiveFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
