#pragma once

#include "engine/platform/GLView.h"

#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

// The ES 2 context of one window and its presentation: the EGL surface's own frame buffer
// takes the place of the renderer-made colour and depth buffers.
class ES2Renderer {
public:
    // Sets the GL attributes SDL reads when the window is made; call before creating it.
    static void requestFormat(const GLContextAttrs& format);
    // Null, logged, when no ES 2 context can be made on the window.
    static std::unique_ptr<ES2Renderer> create(SDL_Window* window);
    ~ES2Renderer();
    ES2Renderer(const ES2Renderer&) = delete;
    ES2Renderer& operator=(const ES2Renderer&) = delete;

    // Forgets the context without touching it: its display is gone.
    void abandon() { context_ = nullptr; }
    bool makeCurrent();
    // False, with what the library said, when the frame could not be shown.
    bool swapBuffers(std::string* why);
    // Waits until every command given so far has been carried out.
    void finish();
    // The drawable's size in pixels.
    int backingWidth() const;
    int backingHeight() const;

private:
    ES2Renderer() = default;
    bool init(SDL_Window* window);

    SDL_Window* window_ = nullptr;  // weak: the view owns it and outlives us
    void* context_ = nullptr;       // owned SDL_GLContext
};

}  // namespace engine
