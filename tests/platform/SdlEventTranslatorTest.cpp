/*
 * Feeds hand-built SDL events to SdlEventTranslator and compares what reaches the InputSink as a
 * list of strings. The fixture sets a pixel scale of 2 and a 640 by 960 frame, so mouse positions
 * are doubled and finger positions, which SDL gives as fractions, are multiplied by the frame
 * size. The tests cover the left mouse button as one touch, real fingers beside the duplicates SDL
 * synthesises, the cancelling of touches that are down on focus loss, minimise, close and quit,
 * background and foreground, which window events ask for a fresh frame, the back key, and when
 * text input is passed on.
 */
#include "engine/platform/linux/SdlEventTranslator.h"

#include <gtest/gtest.h>
#include <SDL.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Turns each sink callback into one string, touches as name, translator id and frame coordinates,
// so tests compare whole call sequences.
class RecordingSink : public InputSink {
public:
    std::vector<std::string> calls;

    void touchBegan(intptr_t id, float x, float y) override { touch("began", id, x, y); }
    void touchMoved(intptr_t id, float x, float y) override { touch("moved", id, x, y); }
    void touchEnded(intptr_t id, float x, float y) override { touch("ended", id, x, y); }
    void touchCancelled(intptr_t id, float x, float y) override { touch("cancelled", id, x, y); }
    void backKey(bool pressed) override { calls.push_back(pressed ? "back down" : "back up"); }
    void enterBackground() override { calls.push_back("background"); }
    void enterForeground() override { calls.push_back("foreground"); }
    void closeRequested() override { calls.push_back("close"); }
    void textInput(const char* utf8) override { calls.push_back(std::string("text ") + utf8); }
    void deleteBackward() override { calls.push_back("delete"); }
    void windowChanged() override { calls.push_back("window"); }

private:
    void touch(const char* what, intptr_t id, float x, float y)
    {
        char text[64];
        // intptr_t has no portable printf length, so it is widened to long for %ld.
        std::snprintf(text, sizeof text, "%s %ld %g %g", what, static_cast<long>(id), x, y);
        calls.emplace_back(text);
    }
};

// Setting which to SDL_TOUCH_MOUSEID marks a click that SDL made up from a touch.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0)
{
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouseMotion(int x, int y, Uint32 which = 0)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// x and y are fractions of the window, as SDL gives fingers; the default device 7 is any id other
// than SDL_MOUSE_TOUCHID, which marks a finger made up from the mouse.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 7)
{
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event window(Uint8 event)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

SDL_Event key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0)
{
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

struct TranslatorFixture : testing::Test {
    RecordingSink sink;
    SdlEventTranslator translator{&sink};
    void SetUp() override
    {
        // Window points become frame pixels at twice their value, so a click at (10, 20) reaches
        // the sink as (20, 40).
        translator.setPixelScale(2.0f, 2.0f);  // a high-density screen
        translator.setFrameSize(640.0f, 960.0f);
    }
};

}  // namespace

TEST_F(TranslatorFixture, LeftMouseButtonIsOneFingerInFramePixels)
{
    // Motion with no button down, a right-button press and motion after release all give nothing;
    // only the three left-button steps reach the sink, all with touch id 1.
    translator.translate(mouseMotion(5, 5));  // no button: nothing
    translator.translate(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20));
    translator.translate(mouseMotion(11, 22));
    translator.translate(mouseButton(SDL_MOUSEBUTTONDOWN, 11, 22, SDL_BUTTON_RIGHT));
    translator.translate(mouseButton(SDL_MOUSEBUTTONUP, 12, 24));
    translator.translate(mouseMotion(13, 25));
    const std::vector<std::string> expected = {"began 1 20 40", "moved 1 22 44", "ended 1 24 48"};
    EXPECT_EQ(expected, sink.calls);
}

TEST_F(TranslatorFixture, FingersAreFingersAndDuplicatesAreDropped)
{
    // Finger 100 at (0.5, 0.25) of 640 by 960 begins at (320, 240); the translator gives it id 2
    // although no mouse touch came first, and finger 101 gets 3.
    translator.translate(finger(SDL_FINGERDOWN, 100, 0.5f, 0.25f));
    // Dropped, because SDL already reported this touch as a finger.
    translator.translate(mouseButton(SDL_MOUSEBUTTONDOWN, 160, 120, SDL_BUTTON_LEFT,
                                     SDL_TOUCH_MOUSEID));  // made up from the finger
    translator.translate(finger(SDL_FINGERDOWN, 101, 0.1f, 0.1f));
    // The new y is 0.5 of 960, giving 480.
    translator.translate(finger(SDL_FINGERMOTION, 100, 0.5f, 0.5f));
    // Dropped, because this finger was made up from the mouse.
    translator.translate(finger(SDL_FINGERDOWN, 1, 0.3f, 0.3f, SDL_MOUSE_TOUCHID));  // from mouse
    translator.translate(finger(SDL_FINGERUP, 100, 0.5f, 0.5f));
    // Motion and lifting for an id that is not down, whether lifted already or never pressed,
    // reach the sink as nothing.
    translator.translate(finger(SDL_FINGERMOTION, 100, 0.6f, 0.6f));  // already lifted
    translator.translate(finger(SDL_FINGERUP, 999, 0.5f, 0.5f));      // never down
    const std::vector<std::string> expected = {"began 2 320 240", "began 3 64 96",
                                               "moved 2 320 480", "ended 2 320 480"};
    EXPECT_EQ(expected, sink.calls);
    // Finger 101 is still down.
    EXPECT_EQ(1, translator.activeTouchCount());
}

TEST_F(TranslatorFixture, FocusLossMinimiseAndQuitCancelFingersThatAreDown)
{
    struct Case {
        SDL_Event event;
        std::vector<std::string> after;  // what follows the two cancels
    };
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    const Case cases[] = {
        {window(SDL_WINDOWEVENT_FOCUS_LOST), {"window"}},
        {window(SDL_WINDOWEVENT_MINIMIZED), {"background"}},
        {window(SDL_WINDOWEVENT_CLOSE), {"close"}},
        {quit, {"close"}},
    };
    for (const Case& c : cases) {
        // These shadow the fixture's sink and translator, so each case starts with no touches, ids
        // counting from 1 and no pixel scale: the click at (1, 2) stays (1, 2) and the finger at
        // 0.5 of 100 is at (50, 50).
        RecordingSink sink;
        SdlEventTranslator translator(&sink);
        translator.setFrameSize(100.0f, 100.0f);
        translator.translate(mouseButton(SDL_MOUSEBUTTONDOWN, 1, 2));
        translator.translate(finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f));
        sink.calls.clear();
        translator.translate(c.event);
        // The cancels come before the event's own callback.
        std::vector<std::string> expected = {"cancelled 1 1 2", "cancelled 2 50 50"};
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(expected, sink.calls);
        // Both touches are forgotten, so the ups sent next are unknown and dropped.
        EXPECT_EQ(0, translator.activeTouchCount());
        // Lifting afterwards ends nothing.
        sink.calls.clear();
        translator.translate(mouseButton(SDL_MOUSEBUTTONUP, 1, 2));
        translator.translate(finger(SDL_FINGERUP, 5, 0.5f, 0.5f));
        EXPECT_TRUE(sink.calls.empty());
    }
}

TEST_F(TranslatorFixture, MinimiseAndRestoreAreBackgroundAndForegroundOnce)
{
    translator.translate(window(SDL_WINDOWEVENT_MINIMIZED));
    translator.translate(window(SDL_WINDOWEVENT_HIDDEN));
    translator.translate(window(SDL_WINDOWEVENT_RESTORED));
    translator.translate(window(SDL_WINDOWEVENT_SHOWN));
    // Minimised gives background and hidden adds nothing; restored then gives foreground followed
    // by window, and shown gives window.
    const std::vector<std::string> expected = {"background", "foreground", "window",
                                               "window"};
    EXPECT_EQ(expected, sink.calls);
}

// What the window shows may be gone or stale after these: the next frame is drawn.
TEST_F(TranslatorFixture, WindowChangesThatNeedAFreshFrame)
{
    struct Case {
        Uint8 event;
        bool changed;
    };
    const Case cases[] = {
        {SDL_WINDOWEVENT_EXPOSED, true},      {SDL_WINDOWEVENT_SIZE_CHANGED, true},
        {SDL_WINDOWEVENT_FOCUS_GAINED, true}, {SDL_WINDOWEVENT_FOCUS_LOST, true},
        {SDL_WINDOWEVENT_SHOWN, true},        {SDL_WINDOWEVENT_RESTORED, true},
        {SDL_WINDOWEVENT_ENTER, false},       {SDL_WINDOWEVENT_LEAVE, false},
        {SDL_WINDOWEVENT_MOVED, false},
    };
    for (const Case& c : cases) {
        // Labels a failure with the event's number, since the loop runs many cases.
        SCOPED_TRACE(static_cast<int>(c.event));
        sink.calls.clear();
        translator.translate(window(c.event));
        // Restored with no minimise before it gives only "window": foreground is sent only after a
        // background.
        EXPECT_EQ(c.changed ? std::vector<std::string>{"window"} : std::vector<std::string>{},
                  sink.calls);
    }
}

TEST_F(TranslatorFixture, OnlyEscapeAndAcBackAreTheBackKey)
{
    translator.translate(key(SDL_KEYDOWN, SDLK_ESCAPE));
    translator.translate(key(SDL_KEYDOWN, SDLK_ESCAPE, 1));  // auto-repeat
    translator.translate(key(SDL_KEYUP, SDLK_ESCAPE));
    translator.translate(key(SDL_KEYDOWN, SDLK_AC_BACK));
    translator.translate(key(SDL_KEYDOWN, SDLK_BACKSPACE));
    translator.translate(key(SDL_KEYDOWN, SDLK_q));
    translator.translate(key(SDL_KEYDOWN, SDLK_AC_HOME));
    // The auto-repeated escape is ignored and AC_BACK counts as back; backspace, q and the home
    // key give nothing while text input is off.
    const std::vector<std::string> expected = {"back down", "back up", "back down"};
    EXPECT_EQ(expected, sink.calls);
}

TEST_F(TranslatorFixture, TextGoesToTheKeyboardOnlyWhileItIsShown)
{
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // Copies the UTF-8 bytes into SDL's fixed array with a terminating NUL.
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "é");
    translator.translate(text);
    translator.setTextInputActive(true);
    translator.translate(text);
    translator.translate(key(SDL_KEYDOWN, SDLK_BACKSPACE));
    translator.translate(key(SDL_KEYDOWN, SDLK_RETURN));
    translator.translate(key(SDL_KEYDOWN, SDLK_ESCAPE));
    // The text sent before setTextInputActive is dropped; afterwards backspace becomes delete,
    // return becomes a newline of text, and escape is still the back key.
    const std::vector<std::string> expected = {"text é", "delete", "text \n", "back down"};
    EXPECT_EQ(expected, sink.calls);
}
