/*
 * Maps SDL events onto the InputSink calls. The left mouse button plays one finger with a fixed
 * id, and each touch-screen finger gets a fresh id from a counter that only grows. Keys become the
 * back key or text editing, and window events become background, foreground, close and redraw
 * notices. The translator keeps track of which fingers are down, so a move or lift for an unknown
 * finger is dropped and cancelAll can end every open touch. Mouse positions are scaled by the
 * pixel scale, and finger positions, which arrive from 0 to 1, are scaled by the frame size.
 */
#include "engine/platform/linux/SdlEventTranslator.h"

#include <SDL.h>

namespace engine {

void SdlEventTranslator::setPixelScale(float x, float y)
{
    scaleX_ = x;
    scaleY_ = y;
}

void SdlEventTranslator::setFrameSize(float width, float height)
{
    frameWidth_ = width;
    frameHeight_ = height;
}

int SdlEventTranslator::activeTouchCount() const
{
    return static_cast<int>(fingers_.size()) + (mouseDown_ ? 1 : 0);
}

void SdlEventTranslator::cancelAll()
{
    if (mouseDown_) {
        mouseDown_ = false;
        sink_->touchCancelled(mouse_.id, mouse_.x, mouse_.y);
    }
    // The map is moved out and cleared before the sink hears anything, so a sink that calls back
    // into the translator during a cancel finds no fingers left.
    auto fingers = std::move(fingers_);
    fingers_.clear();
    for (const auto& entry : fingers) {
        sink_->touchCancelled(entry.second.id, entry.second.x, entry.second.y);
    }
}

void SdlEventTranslator::translate(const SDL_Event& event)
{
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const SDL_MouseButtonEvent& button = event.button;
            // Mouse events made up from touches would count every finger twice.
            if (button.which == SDL_TOUCH_MOUSEID || button.button != SDL_BUTTON_LEFT) {
                return;
            }
            // The window coordinate times the pixel scale: with a scale of 2, a click at (100, 50)
            // becomes frame pixel (200, 100).
            const float x = button.x * scaleX_;
            const float y = button.y * scaleY_;
            // A second press while the button is down, or a release while it is up, is ignored, so
            // each begin gets at most one end or cancel.
            if (event.type == SDL_MOUSEBUTTONDOWN && !mouseDown_) {
                mouseDown_ = true;
                mouse_.x = x;
                mouse_.y = y;
                sink_->touchBegan(mouse_.id, x, y);
            } else if (event.type == SDL_MOUSEBUTTONUP && mouseDown_) {
                mouseDown_ = false;
                mouse_.x = x;
                mouse_.y = y;
                sink_->touchEnded(mouse_.id, x, y);
            }
            return;
        }
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) {
                return;
            }
            mouse_.x = event.motion.x * scaleX_;
            mouse_.y = event.motion.y * scaleY_;
            sink_->touchMoved(mouse_.id, mouse_.x, mouse_.y);
            return;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const SDL_TouchFingerEvent& finger = event.tfinger;
            // Touches made up from the mouse would count the mouse twice.
            if (finger.touchId == SDL_MOUSE_TOUCHID) {
                return;
            }
            // Fingers are keyed by device and finger, so equal finger ids coming from different
            // devices stay apart.
            const auto key = std::make_pair(static_cast<int64_t>(finger.touchId),
                                            static_cast<int64_t>(finger.fingerId));
            // The normalised position times the frame size: x 0.25 on a frame 640 pixels wide
            // gives 160.
            const float x = finger.x * frameWidth_;
            const float y = finger.y * frameHeight_;
            auto found = fingers_.find(key);
            if (event.type == SDL_FINGERDOWN) {
                // A repeated down event for a finger that is already held is dropped.
                if (found != fingers_.end()) {
                    return;
                }
                // Finger ids start at 2, above the mouse's 1, and are never reused within a run.
                const Active active{nextFingerId_++, x, y};
                fingers_[key] = active;
                sink_->touchBegan(active.id, x, y);
                return;
            }
            if (found == fingers_.end()) {
                return;
            }
            found->second.x = x;
            found->second.y = y;
            const intptr_t id = found->second.id;
            if (event.type == SDL_FINGERMOTION) {
                sink_->touchMoved(id, x, y);
            } else {
                // The finger is erased before the sink is told, so the sink already sees it gone.
                fingers_.erase(found);
                sink_->touchEnded(id, x, y);
            }
            return;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            keyEvent(event, event.type == SDL_KEYDOWN);
            return;
        case SDL_TEXTINPUT:
            if (textInputActive_) {
                sink_->textInput(event.text.text);
            }
            return;
        case SDL_WINDOWEVENT:
            windowEvent(event);
            return;
        case SDL_QUIT:
            cancelAll();
            sink_->closeRequested();
            return;
        default:
            return;
    }
}

void SdlEventTranslator::keyEvent(const SDL_Event& event, bool pressed)
{
    const SDL_Keycode key = event.key.keysym.sym;
    if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) {
        // Key repeats are dropped, so holding the key gives one press and one release.
        if (event.key.repeat == 0) {
            sink_->backKey(pressed);
        }
        return;
    }
    // Other keys matter only while text input is on, and only when pressed.
    if (!textInputActive_ || !pressed) {
        return;
    }
    if (key == SDLK_BACKSPACE) {
        sink_->deleteBackward();
    } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
        sink_->textInput("\n");
    }
}

void SdlEventTranslator::windowEvent(const SDL_Event& event)
{
    switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Focus loss ends the open touches but does not change the background state; it still
            // falls through to windowChanged.
            cancelAll();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            cancelAll();
            // background_ keeps repeated hide or minimise events from sending the background
            // notice twice, and foreground is only sent after a background.
            if (!background_) {
                background_ = true;
                sink_->enterBackground();
            }
            return;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
            if (background_) {
                background_ = false;
                sink_->enterForeground();
            }
            break;
        case SDL_WINDOWEVENT_CLOSE:
            // Closing returns without sending a redraw notice.
            cancelAll();
            sink_->closeRequested();
            return;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            break;
        // Any other window event sends nothing.
        default:
            return;
    }
    sink_->windowChanged();
}

}  // namespace engine
