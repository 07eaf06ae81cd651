#pragma once

#include "engine/platform/linux/DirectorCaller.h"
#include "engine/platform/linux/ES2Renderer.h"
#include "engine/platform/linux/SdlEventTranslator.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct SDL_Window;

namespace engine {

// The window the engine draws into: an SDL window with its ES 2 context, the source of input
// events and, for the frame driver, of time (a virtual clock when headless).
class EAGLView : public FrameHost {
public:
    struct Options {
        int width = 640;  // frame pixels
        int height = 960;
        bool headless = false;  // SDL's offscreen driver; implies the virtual clock
        std::string title = "Parvolux";
        GLContextAttrs format;
    };

    // True when no display can be reached, so a window could only be made headless.
    static bool isDisplayMissing();
    // Null, logged, when the window or its context cannot be made.
    static std::unique_ptr<EAGLView> create(const Options& options);
    ~EAGLView() override;
    EAGLView(const EAGLView&) = delete;
    EAGLView& operator=(const EAGLView&) = delete;

    // The drawable in pixels.
    int getWidth() const;
    int getHeight() const;
    bool isHeadless() const { return headless_; }

    bool makeCurrent();
    // False, with what the library said, when the frame could not be shown (the context lost,
    // the surface gone).
    bool swapBuffers(std::string* why);
    // The colour buffer as RGBA rows top to bottom (what the next swap would show).
    bool readPixels(std::vector<uint8_t>* rgba, int* width, int* height);
    // Only the part of it at (left, bottom) of width x height pixels, GL's origin bottom left;
    // what lies outside the drawable is left out.
    bool readPixels(std::vector<uint8_t>* rgba, int* width, int* height, int left, int bottom,
                    int areaWidth, int areaHeight);

    // Where translated input goes (weak: the GL view owns this window).
    void setInputSink(InputSink* sink);
    SdlEventTranslator& translator() { return *translator_; }
    // The keyboard, as far as a desktop has one: text input on or off.
    void becomeFirstResponder();
    void resignFirstResponder();

    // Handles the events already queued, without waiting.
    void pumpEvents();
    // Frees the window. A handler of one of its events may end the view: the window then goes
    // once it has handed out that event, and no input goes anywhere meanwhile.
    static void dispose(std::unique_ptr<EAGLView> view);

    // The virtual clock (on by default when headless) advances by exactly what is waited,
    // without sleeping; off, time is the steady clock and waits really wait.
    void setVirtualClock(bool on) { virtualClock_ = on; }
    bool hasVirtualClock() const { return virtualClock_; }

    double now() override;
    void waitEvents(double seconds) override;
    // Thread-safe.
    void wake() override;
    // How often wake was called so far.
    uint64_t wakeCount() const { return wakes_.load(); }

private:
    EAGLView() = default;
    bool init(const Options& options);
    // The window with its context, in the first format the screen can give.
    bool makeWindow(const Options& options, int width, int height);
    // A window larger than the screen is shown scaled down, keeping its shape; the art then
    // draws into the smaller frame at the same design size.
    void fitToScreen(int* width, int* height) const;
    // Maps the window's input to drawable pixels as the window is now.
    void matchInputToWindow();
    // How many events were handled.
    int dispatchEvents(bool wait, int timeoutMs);
    // Headless on the steady clock: SDL's offscreen driver cannot wait for events (SDL would
    // poll it every millisecond), so the wait is on this, ended by wake().
    void waitHeadless(double seconds);

    class ForwardingSink;
    class Dispatching;
    int dispatching_ = 0;     // depth of event handling in progress
    bool disposed_ = false;   // dispose came while handling events: freed when that is over
    std::unique_ptr<ForwardingSink> forwarder_;       // owned; stands in until a sink is set
    std::unique_ptr<SdlEventTranslator> translator_;  // owned
    std::unique_ptr<ES2Renderer> renderer_;           // owned; destroyed before the window
    SDL_Window* window_ = nullptr;                    // owned
    bool headless_ = false;
    bool videoStarted_ = false;
    bool virtualClock_ = false;
    double virtualTime_ = 0.0;  // seconds, virtual clock only
    uint32_t wakeEventType_ = 0;  // an SDL user event that only ends a wait
    std::mutex wakeMutex_;        // guards woken_
    std::condition_variable wakeSignal_;
    bool woken_ = false;
    std::atomic<uint64_t> wakes_{0};
};

}  // namespace engine
