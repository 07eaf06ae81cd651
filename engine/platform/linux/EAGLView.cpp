#include "engine/platform/linux/EAGLView.h"

#include "engine/foundation/DeferredRelease.h"
#include "engine/foundation/Log.h"
#include "engine/platform/Image.h"
#include "engine/platform/linux/DisplayWatch.h"
#include "engine/platform/linux/SimulatedDevice.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace engine {

// Keeps the translator's sink valid while the GL view changes: events before a sink is set are
// dropped.
class EAGLView::ForwardingSink : public InputSink {
public:
    InputSink* target = nullptr;  // weak: the GL view, which owns the window
    EAGLView* window = nullptr;   // weak: the owner

    void touchBegan(intptr_t id, float x, float y) override
    {
        if (target != nullptr) target->touchBegan(id, x, y);
    }
    void touchMoved(intptr_t id, float x, float y) override
    {
        if (target != nullptr) target->touchMoved(id, x, y);
    }
    void touchEnded(intptr_t id, float x, float y) override
    {
        if (target != nullptr) target->touchEnded(id, x, y);
    }
    void touchCancelled(intptr_t id, float x, float y) override
    {
        if (target != nullptr) target->touchCancelled(id, x, y);
    }
    void backKey(bool pressed) override
    {
        if (target != nullptr) target->backKey(pressed);
    }
    void enterBackground() override
    {
        if (target != nullptr) target->enterBackground();
    }
    void enterForeground() override
    {
        if (target != nullptr) target->enterForeground();
    }
    void closeRequested() override
    {
        if (target != nullptr) target->closeRequested();
    }
    void textInput(const char* utf8) override
    {
        if (target != nullptr) target->textInput(utf8);
    }
    void deleteBackward() override
    {
        if (target != nullptr) target->deleteBackward();
    }
    void windowChanged() override
    {
        // A resized window maps its input anew before anyone hears of the change.
        if (window != nullptr) window->matchInputToWindow();
        if (target != nullptr) target->windowChanged();
    }
};

void EAGLView::fitToScreen(int* width, int* height) const
{
    SDL_Rect usable{};
    if (headless_ || SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 ||
        usable.h <= 0) {
        return;
    }
    // Room for the window's frame, in screen coordinates.
    constexpr int kDecoration = 48;
    const double scale = std::min(static_cast<double>(usable.w) / *width,
                                  static_cast<double>(usable.h - kDecoration) / *height);
    if (scale >= 1.0 || scale <= 0.0) {
        return;
    }
    const int fittedWidth = static_cast<int>(*width * scale);
    const int fittedHeight = static_cast<int>(*height * scale);
    log("EAGLView: the %dx%d frame is shown at %dx%d to fit the screen", *width, *height,
        fittedWidth, fittedHeight);
    *width = fittedWidth;
    *height = fittedHeight;
}

bool EAGLView::isDisplayMissing()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0');
}

std::unique_ptr<EAGLView> EAGLView::create(const Options& options)
{
    std::unique_ptr<EAGLView> view(new (std::nothrow) EAGLView());
    if (view == nullptr || !view->init(options)) {
        return nullptr;
    }
    return view;
}

namespace {

// The bundle's icon on the window, so the desktop shows the game's own picture in its task
// list; a bundle without one keeps the desktop's default.
void setWindowIcon(SDL_Window* window)
{
    const std::string path = SimulatedDevice::bundleDirectory() + "icon/parvolux.png";
    Image* image = new (std::nothrow) Image();
    if (image == nullptr) {
        return;
    }
    const PixelFormat format = image->initWithImageFileThreadSafe(path)
                                   ? image->getRenderFormat()
                                   : PixelFormat::NONE;
    const bool alpha = format == PixelFormat::RGBA8888;
    if (alpha || format == PixelFormat::RGB888) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
            image->getData(), image->getWidth(), image->getHeight(), alpha ? 32 : 24,
            image->getWidth() * (alpha ? 4 : 3),
            alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24);
        if (surface != nullptr) {
            SDL_SetWindowIcon(window, surface);
            SDL_FreeSurface(surface);
        }
    }
    image->release();
}

}  // namespace

bool EAGLView::makeWindow(const Options& options, int width, int height)
{
    // What the game asks for first; then what a 16-bit screen offers (SDL takes each size as
    // a least), then any colour at all, keeping the depth and stencil the drawing needs.
    GLContextAttrs sixteen = options.format;
    sixteen.redBits = 5;
    sixteen.greenBits = 6;
    sixteen.blueBits = 5;
    sixteen.alphaBits = 0;
    GLContextAttrs any = sixteen;
    any.redBits = 1;
    any.greenBits = 1;
    any.blueBits = 1;
    const GLContextAttrs formats[] = {options.format, sixteen, any};
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI |
                         (headless_ ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    std::string refusal;
    const GLContextAttrs* taken = nullptr;
    for (const GLContextAttrs& format : formats) {
        ES2Renderer::requestFormat(format);
        window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, width, height, flags);
        if (window_ != nullptr) {
            renderer_ = ES2Renderer::create(window_);
            if (renderer_ != nullptr) {
                taken = &format;
                break;
            }
            SDL_DestroyWindow(window_);
            window_ = nullptr;
        }
        if (refusal.empty()) {
            refusal = SDL_GetError();
        }
    }
    SDL_DisplayMode mode{};
    const int depth = SDL_GetDesktopDisplayMode(0, &mode) == 0
                          ? static_cast<int>(SDL_BITSPERPIXEL(mode.format))
                          : 0;
    if (taken == nullptr) {
        log("EAGLView::init: cannot create a %dx%d window with an OpenGL ES 2 context on this "
            "%d-bit screen (%s)",
            width, height, depth, refusal.c_str());
        return false;
    }
    if (taken != &formats[0]) {
        log("EAGLView::init: the %d-bit screen cannot show the %d/%d/%d/%d colour asked for; "
            "drawing with at least %d/%d/%d/%d",
            depth, options.format.redBits, options.format.greenBits, options.format.blueBits,
            options.format.alphaBits, taken->redBits, taken->greenBits, taken->blueBits,
            taken->alphaBits);
    }
    return true;
}

bool EAGLView::init(const Options& options)
{
    headless_ = options.headless;
    virtualClock_ = headless_;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, headless_ ? "offscreen" : "");
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // The translator keeps mouse and fingers apart; SDL must not copy one into the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log("EAGLView::init: cannot start SDL video (%s)%s", SDL_GetError(),
            headless_ ? "" : "; run with --headless to play without a window");
        return false;
    }
    videoStarted_ = true;
    // A display that cannot be reached makes SDL fall back to a driver without a window; the
    // game would then run unseen until killed.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!headless_ && (driver == nullptr || std::strcmp(driver, "offscreen") == 0 ||
                       std::strcmp(driver, "dummy") == 0)) {
        const char* display = std::getenv("DISPLAY");
        log("EAGLView::init: cannot open the display %s; run with --headless to play without a "
            "window",
            display != nullptr && *display != '\0' ? display : "named by WAYLAND_DISPLAY");
        return false;
    }
    wakeEventType_ = SDL_RegisterEvents(1);
    if (wakeEventType_ == static_cast<uint32_t>(-1)) {
        wakeEventType_ = SDL_USEREVENT;
    }
    int width = options.width;
    int height = options.height;
    fitToScreen(&width, &height);
    if (!makeWindow(options, width, height)) {
        return false;
    }
    if (!headless_) {
        setWindowIcon(window_);
    }
    // On a high-density screen the window is made smaller so the drawable has the frame's pixels.
    int drawableWidth = renderer_->backingWidth();
    int drawableHeight = renderer_->backingHeight();
    if (drawableWidth > width && drawableHeight > height) {
        SDL_SetWindowSize(window_, width * width / drawableWidth, height * height / drawableHeight);
    }
    if (!headless_) {
        DisplayWatch::watch(window_);
    }
    forwarder_ = std::make_unique<ForwardingSink>();
    forwarder_->window = this;
    translator_ = std::make_unique<SdlEventTranslator>(forwarder_.get());
    matchInputToWindow();
    return true;
}

void EAGLView::matchInputToWindow()
{
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
    if (windowWidth > 0 && windowHeight > 0) {
        translator_->setPixelScale(static_cast<float>(getWidth()) / windowWidth,
                                   static_cast<float>(getHeight()) / windowHeight);
    }
    translator_->setFrameSize(static_cast<float>(getWidth()), static_cast<float>(getHeight()));
}

EAGLView::~EAGLView()
{
    // On a display that is gone, SDL's teardown of the window, the context and the video
    // would speak to the connection Xlib gave up, and crashes doing so: all of it is left to
    // the process's end, which follows at once.
    if (!headless_ && DisplayWatch::lost()) {
        if (renderer_ != nullptr) {
            renderer_->abandon();
        }
        return;
    }
    renderer_.reset();
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
    if (videoStarted_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

int EAGLView::getWidth() const
{
    return renderer_->backingWidth();
}

int EAGLView::getHeight() const
{
    return renderer_->backingHeight();
}

bool EAGLView::makeCurrent()
{
    return renderer_->makeCurrent();
}

bool EAGLView::swapBuffers(std::string* why)
{
    // Mesa's software renderer, showing a frame on a connection whose server is gone, goes on
    // for most of a minute: the connection is looked at first.
    if (!headless_) {
        DisplayWatch::check();
    }
    if (!renderer_->swapBuffers(why)) {
        return false;
    }
    // Off screen the swap shows nothing and never makes the software renderer catch up: its
    // queue of frames would grow without bound (and with it the memory), and a frame would
    // cost only its commands, not its raster work. Each frame is finished here instead.
    if (headless_) {
        renderer_->finish();
    }
    return true;
}

bool EAGLView::readPixels(std::vector<uint8_t>* rgba, int* width, int* height)
{
    return readPixels(rgba, width, height, 0, 0, getWidth(), getHeight());
}

bool EAGLView::readPixels(std::vector<uint8_t>* rgba, int* width, int* height, int left,
                          int bottom, int areaWidth, int areaHeight)
{
    const int x = std::max(left, 0);
    const int y = std::max(bottom, 0);
    const int w = std::min(left + areaWidth, getWidth()) - x;
    const int h = std::min(bottom + areaHeight, getHeight()) - y;
    if (w <= 0 || h <= 0 || !makeCurrent()) {
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> pixels(rowBytes * h);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (glGetError() != GL_NO_ERROR) {
        log("EAGLView::readPixels: cannot read the %dx%d frame", w, h);
        return false;
    }
    // GL rows run bottom to top.
    rgba->resize(pixels.size());
    for (int y = 0; y < h; ++y) {
        std::memcpy(rgba->data() + rowBytes * y, pixels.data() + rowBytes * (h - 1 - y), rowBytes);
    }
    *width = w;
    *height = h;
    return true;
}

// Marks event handling in progress; the last one out frees a window disposed meanwhile, after
// everything of it was read.
class EAGLView::Dispatching {
public:
    explicit Dispatching(EAGLView* view) : view_(view) { ++view_->dispatching_; }
    ~Dispatching()
    {
        if (--view_->dispatching_ == 0 && view_->disposed_) {
            delete view_;
        }
    }
    Dispatching(const Dispatching&) = delete;
    Dispatching& operator=(const Dispatching&) = delete;

private:
    EAGLView* view_;
};

void EAGLView::dispose(std::unique_ptr<EAGLView> view)
{
    if (view == nullptr) {
        return;
    }
    view->setInputSink(nullptr);
    if (view->dispatching_ > 0) {
        view->disposed_ = true;
        view.release();  // freed by the handling in progress
    }
}

void EAGLView::pumpEvents()
{
    Dispatching scope(this);
    dispatchEvents(false, 0);
}

void EAGLView::setInputSink(InputSink* sink)
{
    forwarder_->target = sink;
}

void EAGLView::becomeFirstResponder()
{
    SDL_StartTextInput();
    translator_->setTextInputActive(true);
}

void EAGLView::resignFirstResponder()
{
    SDL_StopTextInput();
    translator_->setTextInputActive(false);
}

double EAGLView::now()
{
    if (virtualClock_) {
        return virtualTime_;
    }
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void EAGLView::waitEvents(double seconds)
{
    Dispatching scope(this);
    if (virtualClock_) {
        // Virtual time: the wait is over at once, as if it had lasted.
        dispatchEvents(false, 0);
        if (seconds > 0.0) {
            virtualTime_ += seconds;
        }
        return;
    }
    if (headless_) {
        waitHeadless(seconds);
        return;
    }
    // Rounded up: waking a little late costs less than spinning on sub-millisecond waits.
    const int timeoutMs = seconds > 0.0 ? static_cast<int>(std::ceil(seconds * 1000.0)) : 0;
    dispatchEvents(true, timeoutMs);
}

void EAGLView::waitHeadless(double seconds)
{
    if (dispatchEvents(false, 0) > 0 || !(seconds > 0.0)) {
        return;
    }
    {
        std::unique_lock<std::mutex> lock(wakeMutex_);
        wakeSignal_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return woken_; });
        woken_ = false;
    }
    dispatchEvents(false, 0);
}

void EAGLView::wake()
{
    ++wakes_;
    if (headless_) {
        std::lock_guard<std::mutex> lock(wakeMutex_);
        woken_ = true;
        wakeSignal_.notify_one();
        return;
    }
    // SDL wakes a thread waiting for events when one is pushed, through a connection to the
    // display of its own: one that is gone is left alone (the frames' thread is ending anyway).
    if (DisplayWatch::lost()) {
        return;
    }
    SDL_Event event{};
    event.type = wakeEventType_;
    SDL_PushEvent(&event);
}

int EAGLView::dispatchEvents(bool wait, int timeoutMs)
{
    // Window events arrive between frames: each batch is an outermost engine call.
    const OutermostCall events;
    int handled = 0;
    SDL_Event event;
    if (wait && timeoutMs > 0) {
        if (SDL_WaitEventTimeout(&event, timeoutMs) == 0) {
            return 0;
        }
        translator_->translate(event);
        ++handled;
    }
    // A handler that ended the view leaves the rest of the events to nobody.
    while (!disposed_ && SDL_PollEvent(&event) != 0) {
        translator_->translate(event);
        ++handled;
    }
    return handled;
}

}  // namespace engine
