#pragma once

#include <string>

namespace engine {

class GLView;

// What ended the running program; each has its own exit status.
enum class EndCause {
    kNone,
    kWindowClosed,  // the player closed the window: status 0
    kDisplayGone,   // the connection to the display was lost: status 1
    kFramesLost,    // frames can no longer be shown (the GL context lost at a swap): status 1
    kCannotDraw,    // the GL driver refused what the screens are drawn with: status 1
};

// The one way the program ends once its window runs, whatever ends it. The first cause asked
// for is the one the line and the status tell; a later one only ends its own window too. In
// order:
//  - one line names the cause: on standard error for a failure, in the log for every cause;
//  - the player's records are saved as when the player leaves: the application's background
//    handler, then the director's end, where the scenes leave and save and every write
//    accepted is finished on disk before the engine's threads are joined;
//  - the frame loop runs on until the director is gone, Application::run returns the cause's
//    status, and main returns it.
// Call it on the thread that runs the frames, from anywhere there: inside a frame, a window
// event, the launch.
class ProgramEnd {
public:
    // `detail` completes the line (what the library said); may be empty. `view` is the window
    // the cause came from, when it is known (else the director's).
    static void request(EndCause cause, const std::string& detail = std::string(),
                        GLView* view = nullptr);
    // The same end carried out at once, for a caller on the frames' thread that must not be
    // returned to (Xlib's I/O error handler): asked for as above, then the director's end run
    // here instead of at the loop's next pass, and the process ends with the status of the
    // cause asked for first. Nothing that runs at exit runs.
    [[noreturn]] static void endHere(EndCause cause, const std::string& detail = std::string());
    // For a thread that cannot go on and cannot reach the frames' thread (Xlib ends the
    // process when its I/O error handler returns): the line, then the process ends with the
    // cause's status at once. Nothing that needs the frames' thread is saved.
    [[noreturn]] static void now(EndCause cause, const std::string& detail = std::string());

    // The cause asked for first (kNone while the program runs on).
    static EndCause cause();
    // The status the cause asks for; 0 while none was asked for.
    static int exitStatus();
    static int statusFor(EndCause cause);
    // The line's text without the program's name.
    static std::string describe(EndCause cause, const std::string& detail);
};

}  // namespace engine
