#pragma once

#include <sys/types.h>

#include <map>
#include <string>

namespace benchsupport {

// Figures of a running program, read from /proc.

// CPU seconds (user and system) of every thread of the process so far; negative once it is
// gone.
double cpuSeconds(pid_t pid);

struct MainThreadTimes {
    double ran = 0.0;     // seconds the main thread ran
    double queued = 0.0;  // seconds it was ready to run but waited for a core
};
// The main thread's run and run-queue times so far (the scheduler's own accounting); false when
// they cannot be read.
bool readMainThreadTimes(pid_t pid, MainThreadTimes* times);

struct Memory {
    double rssMb = 0.0;   // resident now (VmRSS)
    double peakMb = 0.0;  // resident at the most so far (VmHWM)
};
// False once the process is gone.
bool readMemory(pid_t pid, Memory* memory);

struct ThreadFigures {
    std::string name;                   // its comm; "main" for the main thread
    unsigned long long switches = 0;    // voluntary and involuntary context switches so far
    double ran = 0.0;                   // seconds it ran so far (the scheduler's own count)
};
// Every thread of the process by thread id. A thread that sleeps and wakes is switched out once
// for each wake, so the difference of two readings counts its wake-ups in between; its run time
// is counted in nanoseconds, where the process's CPU time (cpuSeconds) is sampled at each
// clock tick.
std::map<pid_t, ThreadFigures> readThreads(pid_t pid);

}  // namespace benchsupport
