#include "engine/platform/ProgramEnd.h"

#include "engine/foundation/Director.h"
#include "engine/foundation/Log.h"
#include "engine/platform/linux/GLViewImpl.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace engine {

namespace {

// A plain atomic: read and written at any moment up to the process's last instruction, it has
// no destructor for exit to run before a late reader.
std::atomic<int> gCause{static_cast<int>(EndCause::kNone)};

// The first cause wins; true when this one did.
bool claim(EndCause cause)
{
    int none = static_cast<int>(EndCause::kNone);
    return gCause.compare_exchange_strong(none, static_cast<int>(cause));
}

void sayWhy(EndCause cause, const std::string& detail)
{
    const std::string text = ProgramEnd::describe(cause, detail);
    if (ProgramEnd::statusFor(cause) != 0) {
        // The terminal's line, written whole in one call; the log keeps it too.
        const std::string line = "parvolux: " + text + "\n";
        const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
        (void)written;
    }
    log("The program ends: %s", text.c_str());
}

}  // namespace

int ProgramEnd::statusFor(EndCause cause)
{
    switch (cause) {
        case EndCause::kNone:
        case EndCause::kWindowClosed:
            return 0;
        case EndCause::kDisplayGone:
        case EndCause::kFramesLost:
        case EndCause::kCannotDraw:
            return 1;
    }
    return 1;
}

std::string ProgramEnd::describe(EndCause cause, const std::string& detail)
{
    std::string what;
    switch (cause) {
        case EndCause::kNone:
            what = "no cause";
            break;
        case EndCause::kWindowClosed:
            what = "the window was closed";
            break;
        case EndCause::kDisplayGone:
            what = "the connection to the display was lost";
            break;
        case EndCause::kFramesLost:
            what = "frames can no longer be shown";
            break;
        case EndCause::kCannotDraw:
            what = "the graphics driver refused what the screens are drawn with";
            break;
    }
    if (!detail.empty()) {
        what += " (" + detail + ")";
    }
    return what + "; saving and ending";
}

EndCause ProgramEnd::cause()
{
    return static_cast<EndCause>(gCause.load());
}

int ProgramEnd::exitStatus()
{
    return statusFor(cause());
}

void ProgramEnd::request(EndCause cause, const std::string& detail, GLView* view)
{
    if (cause == EndCause::kNone) {
        return;
    }
    if (claim(cause)) {
        sayWhy(cause, detail);
    }
    // Only the platform's own window runs the frame loop that carries the end out; a director
    // over another view (a test's) is left to its owner.
    Director* director = Director::getInstanceIfExists();
    if (view == nullptr && director != nullptr) {
        view = director->getOpenGLView();
    }
    if (auto* window = dynamic_cast<GLViewImpl*>(view)) {
        window->saveAndEnd();
    }
}

void ProgramEnd::endHere(EndCause cause, const std::string& detail)
{
    request(cause, detail);
    // The end asked for is the director's next pass of its loop; that pass is taken now. The
    // frame this interrupts, if any, is never returned to.
    if (Director* director = Director::getInstanceIfExists()) {
        director->end();
        director->mainLoop();
    }
    ::_exit(exitStatus());
}

void ProgramEnd::now(EndCause cause, const std::string& detail)
{
    if (claim(cause)) {
        const std::string line = "parvolux: " + describe(cause, detail) + "\n";
        const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
        (void)written;
    }
    // Neither exit's handlers nor the static destructors run: other threads are still at work
    // over the objects they would free.
    ::_exit(exitStatus() != 0 ? exitStatus() : 1);
}

}  // namespace engine
