/*
 * Creates and drives the OpenGL ES 2 context of one SDL window. requestFormat must run before the
 * window is made, because SDL reads these attributes when it creates the window. create then
 * builds the context on that window, rejects anything below ES 2, turns off vsync and loads
 * extensions. The destructor deletes the context, unless abandon has already cleared it.
 */
#include "engine/platform/linux/ES2Renderer.h"

#include "engine/foundation/Log.h"
#include "engine/platform/linux/GLExtensionLoader.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <cstring>
#include <new>
#include <string>

namespace engine {

namespace {

void logGLError(const char* where)
{
    // Reads and clears one pending GL error flag, and logs it only when there was one.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        log("OpenGL error 0x%04X in %s", error, where);
    }
}

}  // namespace

void ES2Renderer::requestFormat(const GLContextAttrs& format)
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, format.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, format.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, format.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, format.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, format.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, format.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Multisampling is on only for a positive count: 4 gives buffers 1 and samples 4, while 0
    // gives 0 and 0.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, format.multisamplingCount > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, format.multisamplingCount);
}

std::unique_ptr<ES2Renderer> ES2Renderer::create(SDL_Window* window)
{
    std::unique_ptr<ES2Renderer> renderer(new (std::nothrow) ES2Renderer());
    if (renderer == nullptr || !renderer->init(window)) {
        return nullptr;
    }
    return renderer;
}

bool ES2Renderer::init(SDL_Window* window)
{
    window_ = window;
    context_ = SDL_GL_CreateContext(window);
    if (context_ == nullptr) {
        log("OpenGL ES 2.O is required. (%s)", SDL_GetError());
        return false;
    }
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // The string must begin with "OpenGL ES " and the character after it must be at least '2'. So
    // "OpenGL ES 3.2 Mesa" passes, while "OpenGL ES 1.1" or a desktop "4.6" string fails. The
    // context is deleted so that create returns null without leaving it behind.
    if (version == nullptr || std::strncmp(version, "OpenGL ES ", 10) != 0 || version[10] < '2') {
        log("OpenGL ES 2.O is required. (got %s)", version != nullptr ? version : "no version");
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
        return false;
    }
    // The frame driver paces frames itself; waiting for the display as well would halve the rate
    // whenever the two fall out of step.
    SDL_GL_SetSwapInterval(0);
    // This runs only after the version check, on the context SDL has just made current.
    loadGLExtensionsFromEGL();
    logGLError("ES2Renderer::init");
    return true;
}

ES2Renderer::~ES2Renderer()
{
    if (context_ != nullptr) {
        // The context is unbound first so SDL's current context never points at a deleted one;
        // after abandon, context_ is null and nothing is touched.
        if (SDL_GL_GetCurrentContext() == context_) {
            SDL_GL_MakeCurrent(window_, nullptr);
        }
        SDL_GL_DeleteContext(context_);
    }
}

bool ES2Renderer::makeCurrent()
{
    if (SDL_GL_GetCurrentContext() == context_) {
        return true;
    }
    // Another context's queued commands are flushed before it loses the thread.
    if (SDL_GL_GetCurrentContext() != nullptr) {
        glFlush();
    }
    return SDL_GL_MakeCurrent(window_, context_) == 0;
}

bool ES2Renderer::swapBuffers(std::string* why)
{
    // SDL's swap says nothing of its result but the error it sets.
    SDL_ClearError();
    SDL_GL_SwapWindow(window_);
    // Because the error was cleared just before the swap, any text here came from the swap itself.
    const char* error = SDL_GetError();
    if (error == nullptr || *error == '\0') {
        return true;
    }
    if (why != nullptr) {
        *why = error;
    }
    return false;
}

void ES2Renderer::finish()
{
    glFinish();
}

int ES2Renderer::backingWidth() const
{
    int width = 0;
    // Each call asks SDL afresh, so the size follows a resized window.
    SDL_GL_GetDrawableSize(window_, &width, nullptr);
    return width;
}

int ES2Renderer::backingHeight() const
{
    int height = 0;
    SDL_GL_GetDrawableSize(window_, nullptr, &height);
    return height;
}

}  // namespace engine
