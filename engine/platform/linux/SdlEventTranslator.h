#pragma once

#include <cstdint>
#include <map>
#include <utility>

union SDL_Event;

namespace engine {

// Receives what the window's events mean to the engine. Positions are frame pixels with the
// origin at the top left.
class InputSink {
public:
    virtual ~InputSink() = default;
    virtual void touchBegan(intptr_t id, float x, float y) = 0;
    virtual void touchMoved(intptr_t id, float x, float y) = 0;
    virtual void touchEnded(intptr_t id, float x, float y) = 0;
    virtual void touchCancelled(intptr_t id, float x, float y) = 0;
    virtual void backKey(bool pressed) = 0;
    virtual void enterBackground() = 0;
    virtual void enterForeground() = 0;
    virtual void closeRequested() = 0;
    virtual void textInput(const char* utf8) = 0;
    virtual void deleteBackward() = 0;
    // What the window shows may be gone or stale (uncovered, resized, focus or visibility
    // changed): the next frame must be drawn even when nothing else changed.
    virtual void windowChanged() = 0;
};

// Turns SDL events into touches, the back key and application state: the left mouse button is
// one finger, touch-screen fingers are fingers, and SDL's synthesized mouse/touch duplicates are
// dropped. Focus loss, minimising and closing cancel every finger that is down.
class SdlEventTranslator {
public:
    // The touch id of the mouse finger.
    static constexpr intptr_t kMouseTouchId = 1;

    explicit SdlEventTranslator(InputSink* sink) : sink_(sink) {}

    // Frame pixels per window coordinate (above 1 on high-density screens).
    void setPixelScale(float x, float y);
    // Frame size in pixels; finger positions arrive normalised to the window.
    void setFrameSize(float width, float height);
    // Text typed while the keyboard is "shown" goes to the sink; other keys are only the back
    // key.
    void setTextInputActive(bool active) { textInputActive_ = active; }

    void translate(const SDL_Event& event);
    void cancelAll();
    int activeTouchCount() const;

private:
    struct Active {
        intptr_t id;
        float x;
        float y;
    };

    void windowEvent(const SDL_Event& event);
    void keyEvent(const SDL_Event& event, bool pressed);

    InputSink* sink_;  // weak: the window owns both
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float frameWidth_ = 0.0f;
    float frameHeight_ = 0.0f;
    bool textInputActive_ = false;
    bool background_ = false;
    bool mouseDown_ = false;
    Active mouse_{kMouseTouchId, 0.0f, 0.0f};
    std::map<std::pair<int64_t, int64_t>, Active> fingers_;  // by SDL touch device and finger
    intptr_t nextFingerId_ = kMouseTouchId + 1;
};

}  // namespace engine
