#include "bench/support/XServer.h"

#include "bench/support/Spawn.h"

#include <fcntl.h>
#include <unistd.h>

namespace benchsupport {

XServer::XServer()
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return;
    }
    // -displayfd 3: the server takes the first free display and writes its number to its
    // descriptor 3 once it accepts clients.
    SpawnOptions options;
    options.passFd = fds[1];
    pid_ = spawnProgram(
        {"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, options);
    close(fds[1]);
    std::string number;
    char c = 0;
    while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(fds[0]);
    if (!number.empty()) {
        display_ = ":" + number;
    }
}

XServer::~XServer()
{
    stopProgram(pid_);
}

}  // namespace benchsupport
