#pragma once

#include "engine/platform/GLView.h"
#include "engine/platform/linux/SdlEventTranslator.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class EAGLView;

// The GL view the director draws through: an SDL window with its ES 2 context (EAGLView). It
// turns the window's input into the base class's touch handlers, the back key and the
// application's background and foreground handlers, and presents frames.
class GLViewImpl : public GLView, private InputSink {
public:
    // The platform touch id of the touches scripts make.
    static constexpr intptr_t kScriptTouchId = -2;

    // A window with the simulated device's frame, headless when the launch options ask for it
    // or no display exists. Null, logged, when no window or context can be made.
    static GLViewImpl* create();
    // Wraps a window made by the caller (owned from now on).
    static GLViewImpl* createWithEAGLView(std::unique_ptr<EAGLView> view);
    // What the process-wide context attributes ask of the window: the same bits, since SDL
    // takes them as they are.
    static GLContextAttrs convertAttrs() { return getGLContextAttrs(); }

    void end() override;
    bool isOpenGLReady() override { return eaglView_ != nullptr; }
    void swapBuffers() override;
    void setIMEKeyboardState(bool open) override;
    void pollEvents() override;
    bool setContentScaleFactor(float scaleFactor) override;
    float getContentScaleFactor() const override;
    bool isRetinaDisplay() const override { return getContentScaleFactor() == 2.0f; }
    EAGLView* getEAGLView() const { return eaglView_.get(); }

    bool makeCurrent();
    // Runs just before each frame is presented, while its pixels can still be read back.
    void setBeforePresent(std::function<void()> hook) { beforePresent_ = std::move(hook); }

    // The end of the program's run (see ProgramEnd, the only caller): the records saved as
    // when the player leaves, then the director's end in order.
    void saveAndEnd();

    // Touches from automation, in design points with the origin top left.
    void scriptTouch(int phase, float x, float y);
    // The frame's picture as RGBA rows top to bottom, at the size the window shows it.
    bool readFrame(std::vector<uint8_t>* rgba, int* width, int* height);

protected:
    GLViewImpl();
    ~GLViewImpl() override;
    bool initWithEAGLView(std::unique_ptr<EAGLView> view);

private:
    // Shows the frame; one that cannot be shown ends the program.
    void present();
    // Takes the window off the frame driver and frees it.
    void releaseWindow();
    // Shows the frame in the window's drawable as it is now (the window manager may resize it).
    void placeInDrawable();

    void touchBegan(intptr_t id, float x, float y) override;
    void touchMoved(intptr_t id, float x, float y) override;
    void touchEnded(intptr_t id, float x, float y) override;
    void touchCancelled(intptr_t id, float x, float y) override;
    void backKey(bool pressed) override;
    void enterBackground() override;
    void enterForeground() override;
    void closeRequested() override;
    void textInput(const char* utf8) override;
    void deleteBackward() override;
    void windowChanged() override;

    std::unique_ptr<EAGLView> eaglView_;  // owned
    std::function<void()> beforePresent_;
    bool background_ = false;
    bool closing_ = false;
};

}  // namespace engine
