/*
 * Starts programs with posix_spawnp and sends their output to a file, /dev/null or a pipe,
 * optionally handing one descriptor down as descriptor 3; it then reads, reaps or stops them. The
 * caller's environment entries are merged over this process's own before the start. runToEnd
 * chains spawnProgram, readToEnd and waitpid, and stopProgram escalates from SIGTERM to SIGKILL.
 */
#include "bench/support/Spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

namespace benchsupport {

namespace {

// This process's environment with the given entries in place of any of the same name: a
// duplicate left behind would win, since getenv returns the first.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& entries)
{
    std::vector<std::string> merged = entries;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // The name keeps its '=', so "PATH=" matches an own "PATH=..." entry but not "PATHX=...".
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& own : entries) {
            replaced = replaced || own.compare(0, name.size(), name) == 0;
        }
        if (!replaced) {
            merged.push_back(entry);
        }
    }
    return merged;
}

std::vector<char*> pointersTo(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        // The pointers point into the caller's strings, which must stay alive and unchanged until
        // the spawn; the trailing null ends argv and envp.
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

pid_t spawnProgram(const std::vector<std::string>& args, const SpawnOptions& options)
{
    std::vector<std::string> argText = args;
    std::vector<std::string> envText = mergedEnvironment(options.environment);
    std::vector<char*> argv = pointersTo(argText);
    std::vector<char*> envp = pointersTo(envText);
    int pipeFds[2] = {-1, -1};
    if (options.outputPipe != nullptr) {
        *options.outputPipe = -1;
        // Close-on-exec, so no other program started meanwhile holds the pipe open.
        if (pipe2(pipeFds, O_CLOEXEC) != 0) {
            return 0;
        }
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.outputPipe != nullptr) {
        // dup2 gives descriptors 1 and 2 without close-on-exec, so the child keeps them while both
        // original pipe ends close at its exec.
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    } else {
        const std::string& file = options.outputFile;
        posix_spawn_file_actions_addopen(&actions, 1, file.empty() ? "/dev/null" : file.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Standard error shares the opened file or /dev/null with standard output.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    if (options.passFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, options.passFd, 3);
    }
    pid_t pid = 0;
    const bool started =
        posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (options.outputPipe != nullptr) {
        // The parent drops its write end at once, so the read end sees end of file when the child
        // ends.
        close(pipeFds[1]);
        if (started) {
            *options.outputPipe = pipeFds[0];
        } else {
            close(pipeFds[0]);
        }
    }
    return started ? pid : 0;
}

void readToEnd(int fd, const std::function<void(const char* data, size_t size)>& piece)
{
    char buffer[4096];
    // Loops until read returns 0 (end of file); an interrupted read retries, and any other error
    // stops the loop.
    for (ssize_t n; (n = read(fd, buffer, sizeof(buffer))) != 0;) {
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        piece(buffer, static_cast<size_t>(n));
    }
    close(fd);
}

bool endedCleanly(pid_t pid)
{
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

int runToEnd(const std::vector<std::string>& args, const std::vector<std::string>& environment,
             std::string* output)
{
    int out = -1;
    SpawnOptions options;
    options.environment = environment;
    options.outputPipe = &out;
    const pid_t pid = spawnProgram(args, options);
    if (pid <= 0) {
        return -1;
    }
    // The pipe is drained before waitpid, so a child that fills the pipe buffer is not left
    // blocked on a write while the parent waits for it.
    readToEnd(out, [output](const char* data, size_t size) {
        if (output != nullptr) {
            output->append(data, size);
        }
    });
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void stopProgram(pid_t pid)
{
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGTERM);
    // 200 polls 50 ms apart give the ten seconds of grace; WNOHANG reaps it if it has ended.
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

}  // namespace benchsupport
