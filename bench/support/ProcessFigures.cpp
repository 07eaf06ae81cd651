/*
 * Reads figures for a running process from Linux's /proc files: total CPU seconds, the main
 * thread's run and queue time, resident and peak memory, and each thread's context switches and
 * run time. Every function reopens the files on each call, so results are snapshots taken at that
 * moment. Failure shows as -1, false or an empty map.
 */
#include "bench/support/ProcessFigures.h"

#include "bench/support/ScratchFolder.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace benchsupport {

namespace {

std::string procFile(pid_t pid, const std::string& name)
{
    return "/proc/" + std::to_string(pid) + "/" + name;
}

}  // namespace

double cpuSeconds(pid_t pid)
{
    // utime and stime are the 14th and 15th fields of stat, counted after the command name,
    // which may hold spaces.
    const std::string stat = fileContent(procFile(pid, "stat"));
    // The last ')' ends the command name, so parentheses or spaces inside the name cannot shift
    // the fields.
    const size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) {
        return -1.0;
    }
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string field;
    double ticks = 0.0;
    // The first field after the name is field 3, so counting from 3 lands fields 14 and 15 on
    // utime and stime; a short file just ends the loop early.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14 || i == 15) {
            ticks += std::strtod(field.c_str(), nullptr);
        }
    }
    // Ticks become seconds: 250 ticks at 100 ticks per second give 2.5 s.
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

bool readMainThreadTimes(pid_t pid, MainThreadTimes* times)
{
    // The main thread's id equals the process id; its schedstat begins with nanoseconds spent
    // running, then nanoseconds spent waiting to run.
    std::ifstream schedstat(procFile(pid, "task/" + std::to_string(pid) + "/schedstat"));
    unsigned long long runNs = 0;
    unsigned long long waitNs = 0;
    if (!(schedstat >> runNs >> waitNs)) {
        return false;
    }
    times->ran = static_cast<double>(runNs) / 1e9;
    times->queued = static_cast<double>(waitNs) / 1e9;
    return true;
}

bool readMemory(pid_t pid, Memory* memory)
{
    std::ifstream status(procFile(pid, "status"));
    std::string line;
    bool found = false;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            // The value is in kB after the six-character key; 204800 kB gives 200 MB.
            memory->rssMb = std::strtod(line.c_str() + 6, nullptr) / 1024.0;
            found = true;
        } else if (line.rfind("VmHWM:", 0) == 0) {
            memory->peakMb = std::strtod(line.c_str() + 6, nullptr) / 1024.0;
        }
    }
    // Success depends on VmRSS alone; peakMb keeps its earlier value when VmHWM is absent.
    return found;
}

std::map<pid_t, ThreadFigures> readThreads(pid_t pid)
{
    std::map<pid_t, ThreadFigures> threads;
    DIR* tasks = opendir(procFile(pid, "task").c_str());
    if (tasks == nullptr) {
        return threads;
    }
    while (const dirent* entry = readdir(tasks)) {
        // Entries such as "." and ".." parse to 0 and are skipped.
        const pid_t tid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (tid <= 0) {
            continue;
        }
        const std::string task = "task/" + std::to_string(tid) + "/";
        std::ifstream status(procFile(pid, task + "status"));
        ThreadFigures thread;
        // The main thread is named "main"; every other thread takes its name from comm.
        thread.name = tid == pid ? "main" : "";
        bool read = false;
        for (std::string line; std::getline(status, line);) {
            const size_t colon = line.find(':');
            const std::string key = line.substr(0, colon);
            if (key == "voluntary_ctxt_switches" || key == "nonvoluntary_ctxt_switches") {
                thread.switches += std::strtoull(line.c_str() + colon + 1, nullptr, 10);
                read = true;
            }
        }
        if (thread.name.empty()) {
            std::ifstream comm(procFile(pid, task + "comm"));
            std::getline(comm, thread.name);
        }
        unsigned long long ranNs = 0;
        std::ifstream(procFile(pid, task + "schedstat")) >> ranNs;
        thread.ran = static_cast<double>(ranNs) / 1e9;
        // A thread whose status gave no switch counts, such as one that ended after the listing,
        // is left out of the map.
        if (read) {
            threads[tid] = thread;
        }
    }
    closedir(tasks);
    return threads;
}

}  // namespace benchsupport
