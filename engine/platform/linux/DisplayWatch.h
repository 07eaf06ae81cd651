#pragma once

struct SDL_Window;

namespace engine {

// Xlib meets a lost X connection (a logout, the server's crash or restart, an ssh -X session
// that drops) inside whatever call it was making, and by default calls exit there, from inside
// SDL's event pump or a swap in the middle of a frame, leaving static destructors to run over
// threads still at work. Its I/O error handler must not return, and SDL and the GL driver,
// returned to, go on speaking to the broken connection and crash. So the handler ends the
// program itself: on the frames' thread, for the window's connection, through the one end
// carried out in place (ProgramEnd::endHere: the line, the records saved by the director's
// end, the status); met on another thread or another connection, where the frames' thread
// cannot be reached, with the same line at once (ProgramEnd::now).
class DisplayWatch {
public:
    // Watches the X connection of the window, from the frames' thread; nothing on another
    // video driver.
    static void watch(SDL_Window* window);
    // Looks at the window's connection, from the frames' thread: one found broken ends the
    // program there and then.
    static void check();
    // Whether the window's connection was lost. Any thread.
    static bool lost();
    // The display's name, for the line.
    static const char* displayName();
};

}  // namespace engine
