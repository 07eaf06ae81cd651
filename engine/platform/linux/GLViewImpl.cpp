#include "engine/platform/linux/GLViewImpl.h"

#include "engine/foundation/CallbackGuards.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/EventKeyboard.h"
#include "engine/foundation/IMEDispatcher.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/SceneChanges.h"
#include "engine/platform/Application.h"
#include "engine/platform/ProgramEnd.h"
#include "engine/platform/linux/DirectorCaller.h"
#include "engine/platform/linux/EAGLView.h"
#include "engine/platform/linux/SimulatedDevice.h"

#include <cstring>
#include <new>

namespace engine {

GLViewImpl* GLViewImpl::create()
{
    const LaunchOptions& launch = SimulatedDevice::options();
    EAGLView::Options options;
    options.width = launch.frameWidth;
    options.height = launch.frameHeight;
    options.headless = launch.headless;
    options.format = convertAttrs();
    std::unique_ptr<EAGLView> view = EAGLView::create(options);
    if (view == nullptr) {
        return nullptr;
    }
    return createWithEAGLView(std::move(view));
}

GLViewImpl* GLViewImpl::createWithEAGLView(std::unique_ptr<EAGLView> view)
{
    auto* glView = new (std::nothrow) GLViewImpl();
    if (glView != nullptr && glView->initWithEAGLView(std::move(view))) {
        glView->autorelease();
        return glView;
    }
    delete glView;
    return nullptr;
}

GLViewImpl::GLViewImpl() = default;

GLViewImpl::~GLViewImpl()
{
    releaseWindow();
}

void GLViewImpl::releaseWindow()
{
    DirectorCaller* caller = DirectorCaller::existingInstance();
    if (caller != nullptr && eaglView_ != nullptr && caller->getHost() == eaglView_.get()) {
        caller->setHost(nullptr);
    }
    // Ended or let go from inside one of the window's events, the window outlives that event.
    EAGLView::dispose(std::move(eaglView_));
}

bool GLViewImpl::initWithEAGLView(std::unique_ptr<EAGLView> view)
{
    if (view == nullptr) {
        return false;
    }
    eaglView_ = std::move(view);
    eaglView_->setInputSink(this);
    const float width = static_cast<float>(eaglView_->getWidth());
    const float height = static_cast<float>(eaglView_->getHeight());
    screenSize_ = Size(width, height);
    designResolutionSize_ = screenSize_;
    setDrawableSize(width, height);
    DirectorCaller* caller = DirectorCaller::sharedDirectorCaller();
    if (caller != nullptr) {
        caller->setHost(eaglView_.get());
    }
    return true;
}

void GLViewImpl::end()
{
    releaseWindow();
    DirectorCaller::destroy();
    // The director gives up its reference itself.
}

void GLViewImpl::swapBuffers()
{
    if (eaglView_ == nullptr) {
        return;
    }
    if (beforePresent_) {
        // The hook may set another one (hence a copy), and the input it plays may end this
        // view or replace it on the director (hence the hold and the second look).
        RefHold hold(this);
        callCopy(beforePresent_);
        if (eaglView_ != nullptr) {
            present();
        }
        return;
    }
    present();
}

void GLViewImpl::present()
{
    std::string why;
    if (eaglView_->swapBuffers(&why) || closing_) {
        return;
    }
    // The window would stay frozen on its last frame while the game ran on unseen. Making the
    // context again would mean loading again everything GL held, sheets, fonts' pages and
    // programs, in the middle of any screen; the records are saved and the program ends.
    ProgramEnd::request(EndCause::kFramesLost, why, this);
}

void GLViewImpl::setIMEKeyboardState(bool open)
{
    if (eaglView_ == nullptr) {
        return;
    }
    if (open) {
        eaglView_->becomeFirstResponder();
    } else {
        eaglView_->resignFirstResponder();
    }
}

void GLViewImpl::pollEvents()
{
    if (eaglView_ != nullptr) {
        eaglView_->pumpEvents();
    }
}

bool GLViewImpl::setContentScaleFactor(float scaleFactor)
{
    scaleX_ = scaleFactor;
    scaleY_ = scaleFactor;
    return true;
}

float GLViewImpl::getContentScaleFactor() const
{
    return SimulatedDevice::kScreenScale;
}

bool GLViewImpl::makeCurrent()
{
    return eaglView_ != nullptr && eaglView_->makeCurrent();
}

void GLViewImpl::scriptTouch(int phase, float x, float y)
{
    intptr_t id = kScriptTouchId;
    float px = x * scaleX_ + viewPortRect_.origin.x;
    float py = y * scaleY_ + viewPortRect_.origin.y;
    switch (phase) {
        case 0:
            handleTouchesBegin(1, &id, &px, &py);
            break;
        case 1:
            handleTouchesMoveWithoutForce(1, &id, &px, &py);
            break;
        default:
            handleTouchesEnd(1, &id, &px, &py);
            break;
    }
}

// The window's input comes in drawable pixels; the touch handlers take frame pixels.
void GLViewImpl::touchBegan(intptr_t id, float x, float y)
{
    Vec2 point = drawableToFrame(x, y);
    handleTouchesBegin(1, &id, &point.x, &point.y);
}

void GLViewImpl::touchMoved(intptr_t id, float x, float y)
{
    Vec2 point = drawableToFrame(x, y);
    handleTouchesMoveWithoutForce(1, &id, &point.x, &point.y);
}

void GLViewImpl::touchEnded(intptr_t id, float x, float y)
{
    Vec2 point = drawableToFrame(x, y);
    handleTouchesEnd(1, &id, &point.x, &point.y);
}

void GLViewImpl::touchCancelled(intptr_t id, float x, float y)
{
    Vec2 point = drawableToFrame(x, y);
    handleTouchesCancel(1, &id, &point.x, &point.y);
}

void GLViewImpl::backKey(bool pressed)
{
    Director* director = Director::getInstanceIfExists();
    if (director == nullptr || director->getEventDispatcher() == nullptr) {
        return;
    }
    EventKeyboard event(EventKeyboard::KeyCode::KEY_BACK, pressed);
    director->getEventDispatcher()->dispatchEvent(&event);
}

void GLViewImpl::enterBackground()
{
    if (background_) {
        return;
    }
    background_ = true;
    SceneChanges::note();
    DirectorCaller* caller = DirectorCaller::existingInstance();
    if (caller != nullptr) {
        caller->appDidBecomeInactive();
    }
    if (Application::getInstance() != nullptr) {
        Application::getInstance()->applicationDidEnterBackground();
    }
}

void GLViewImpl::enterForeground()
{
    if (!background_) {
        return;
    }
    background_ = false;
    SceneChanges::note();
    if (Application::getInstance() != nullptr) {
        Application::getInstance()->applicationWillEnterForeground();
    }
    // Never made again here: a handler that ended the view ended the frame driver with it.
    DirectorCaller* caller = DirectorCaller::existingInstance();
    if (caller != nullptr) {
        caller->appDidBecomeActive();
    }
}

void GLViewImpl::closeRequested()
{
    ProgramEnd::request(EndCause::kWindowClosed, std::string(), this);
}

void GLViewImpl::saveAndEnd()
{
    if (closing_) {
        return;
    }
    closing_ = true;
    SceneChanges::note();
    // As when the player leaves: save through the background handler, then end in order.
    if (!background_ && Application::getInstance() != nullptr) {
        Application::getInstance()->applicationDidEnterBackground();
    }
    Director* director = Director::getInstanceIfExists();
    if (director != nullptr) {
        director->end();
    }
    // The loop must run once more for the director to tear down, even when it was inactive.
    DirectorCaller* caller = DirectorCaller::existingInstance();
    if (caller != nullptr) {
        caller->appDidBecomeActive();
    }
}

void GLViewImpl::textInput(const char* utf8)
{
    SceneChanges::note();
    IMEDispatcher::sharedDispatcher()->dispatchInsertText(utf8, std::strlen(utf8));
}

void GLViewImpl::deleteBackward()
{
    SceneChanges::note();
    IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
}

void GLViewImpl::windowChanged()
{
    SceneChanges::note();
    if (eaglView_ != nullptr) {
        placeInDrawable();
    }
}

void GLViewImpl::placeInDrawable()
{
    const float width = static_cast<float>(eaglView_->getWidth());
    const float height = static_cast<float>(eaglView_->getHeight());
    const Size before = getDrawableSize();
    if (width == before.width && height == before.height) {
        return;
    }
    // The viewport is GL state: set in this window's context, not whichever one is current.
    if (!eaglView_->makeCurrent()) {
        return;
    }
    setDrawableSize(width, height);
    const Rect shown = getFrameRectInDrawable();
    log("GLViewImpl: the window's drawable is %gx%g; the %gx%g frame shows at %gx%g from (%g, %g)",
        width, height, screenSize_.width, screenSize_.height, shown.size.width,
        shown.size.height, shown.origin.x, shown.origin.y);
}

bool GLViewImpl::readFrame(std::vector<uint8_t>* rgba, int* width, int* height)
{
    if (eaglView_ == nullptr) {
        return false;
    }
    // The picture as the window shows it, without the bars beside it.
    const Rect shown = getFrameRectInDrawable();
    return eaglView_->readPixels(rgba, width, height, static_cast<int>(shown.origin.x),
                                 static_cast<int>(shown.origin.y),
                                 static_cast<int>(shown.size.width),
                                 static_cast<int>(shown.size.height));
}

}  // namespace engine
