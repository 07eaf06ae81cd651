#include "engine/platform/linux/DisplayWatch.h"

#include "engine/platform/ProgramEnd.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <pthread.h>

#include <atomic>
#include <cstring>

namespace engine {

namespace {

// Plain values only: the handlers may run while exit is under way.
std::atomic<Display*> gWatched{nullptr};
std::atomic<bool> gLost{false};
pthread_t gFramesThread;
char gName[128] = "";

int onIOError(Display* display)
{
    // From now on nothing hands SDL an event that would wake the frames' thread through a
    // connection of its own to the same server.
    gLost = true;
    if (display == gWatched.load() && pthread_equal(pthread_self(), gFramesThread) != 0) {
        ProgramEnd::endHere(EndCause::kDisplayGone, gName);
    }
    ProgramEnd::now(EndCause::kDisplayGone, gName);
}

}  // namespace

void DisplayWatch::watch(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr) {
        return;
    }
    Display* display = info.info.x11.display;
    const char* name = XDisplayString(display);
    std::strncpy(gName, name != nullptr ? name : "", sizeof gName - 1);
    gFramesThread = pthread_self();
    gWatched = display;
    XSetIOErrorHandler(&onIOError);
}

void DisplayWatch::check()
{
    // Frames shown one after another write to the connection and never read it, and Xlib
    // finds it broken only as it reads: the socket itself says whether the server hung up.
    Display* display = gWatched.load();
    if (display == nullptr || gLost.load()) {
        return;
    }
    pollfd connection{ConnectionNumber(display), POLLRDHUP, 0};
    if (poll(&connection, 1, 0) > 0 && (connection.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) {
        gLost = true;
        ProgramEnd::endHere(EndCause::kDisplayGone, gName);
    }
}

bool DisplayWatch::lost()
{
    return gLost.load();
}

const char* DisplayWatch::displayName()
{
    return gName;
}

}  // namespace engine
