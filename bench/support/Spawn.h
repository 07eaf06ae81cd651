#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace benchsupport {

// How a program is started.
struct SpawnOptions {
    // NAME=value entries set for the program over this process's own environment.
    std::vector<std::string> environment;
    // Where its standard output and error go: a file made anew, or nowhere when empty.
    std::string outputFile;
    // When set, its output goes into a pipe instead, whose read end is stored here (-1 when the
    // program could not start); the caller closes it.
    int* outputPipe = nullptr;
    // A descriptor the program gets as its descriptor 3, or -1.
    int passFd = -1;
};

// Starts the program (looked up on PATH when the name has no slash); its id, or 0 when it
// could not start.
pid_t spawnProgram(const std::vector<std::string>& args, const SpawnOptions& options = {});

// Reads a program's output pipe to its end (the program closed it, mostly by ending), handing
// each piece to the callback as it arrives, then closes it.
void readToEnd(int fd, const std::function<void(const char* data, size_t size)>& piece);

// Waits for the program to end; true when it exited with 0.
bool endedCleanly(pid_t pid);

// Runs the program to its end; its exit code, or -1 when it could not start or was killed.
// What it printed (output and errors) goes to output when that is not null.
int runToEnd(const std::vector<std::string>& args, const std::vector<std::string>& environment,
             std::string* output = nullptr);

// Asks the program to end (SIGTERM; SDL turns it into a close) and waits; kills it when it is
// still there after ten seconds.
void stopProgram(pid_t pid);

}  // namespace benchsupport
