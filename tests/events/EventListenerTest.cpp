/*
 * Checks single listeners and small engine pieces outside any hostile setting. It covers whether
 * each listener kind counts as available given the callbacks it holds, and what clones keep. It
 * covers how the acceleration and keyboard forwarders route an event to their callbacks, how a
 * touch tracks its start, previous and current points, and how a view point maps to GL space. It
 * also covers how custom names match and when the shared IME dispatcher passes text on. Tests that
 * create listeners end by clearing the current pool from PoolManager.
 */
#include "engine/foundation/EventAcceleration.h"
#include "engine/foundation/EventCustom.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/EventKeyboard.h"
#include "engine/foundation/EventListenerAcceleration.h"
#include "engine/foundation/EventListenerCustom.h"
#include "engine/foundation/EventListenerKeyboard.h"
#include "engine/foundation/EventListenerTouch.h"
#include "engine/foundation/IMEDispatcher.h"
#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/PoolManager.h"
#include "engine/foundation/Touch.h"
#include "tests/support/DirectorFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Availability follows the callbacks each kind needs: a one-by-one touch listener needs
// onTouchBegan, while an all-at-once one is available with only onTouchesEnded, a keyboard one
// with only onKeyReleased, and a custom one with any non-null callback.
TEST(EventListener, AvailabilityPerKind)
{
    auto* touchNone = EventListenerTouchOneByOne::create();
    auto* touchBegan = EventListenerTouchOneByOne::create();
    touchBegan->onTouchBegan = [](Touch*, Event*) { return true; };
    auto* allNone = EventListenerTouchAllAtOnce::create();
    auto* allEnded = EventListenerTouchAllAtOnce::create();
    allEnded->onTouchesEnded = [](const std::vector<Touch*>&, Event*) {};
    auto* keysNone = EventListenerKeyboard::create();
    auto* keysUp = EventListenerKeyboard::create();
    keysUp->onKeyReleased = [](EventKeyboard::KeyCode, Event*) {};
    auto* customEmpty = EventListenerCustom::create("x", nullptr);
    auto* custom = EventListenerCustom::create("x", [](EventCustom*) {});

    const struct {
        EventListener* listener;
        bool available;
    } cases[] = {
        {touchNone, false}, {touchBegan, true}, {allNone, false}, {allEnded, true},
        {keysNone, false},  {keysUp, true},     {customEmpty, false}, {custom, true},
    };
    for (const auto& c : cases) {
        // Labels any failure with the listener ID, so the failing row can be told apart.
        SCOPED_TRACE(c.listener->getListenerID());
        EXPECT_EQ(c.listener->checkAvailable(), c.available);
        // A clone keeps its original's availability, yet starts unregistered and tied to no node.
        EventListener* copy = c.listener->clone();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->checkAvailable(), c.available);
        EXPECT_FALSE(copy->isRegistered());
        EXPECT_EQ(copy->getAssociatedNode(), nullptr);
    }
    PoolManager::getInstance()->getCurrentPool()->clear();
}

TEST(EventListener, AccelerationListenerNeedsItsCallback)
{
    testsupport::LogCapture capture;
    // A null callback makes create return nullptr and log "callback is empty" exactly once, which
    // the capture counts.
    EXPECT_EQ(EventListenerAcceleration::create(nullptr), nullptr);
    EXPECT_EQ(capture.count("callback is empty"), 1);

    double seenX = 0.0;
    auto* listener = EventListenerAcceleration::create(
        [&seenX](Acceleration* a, Event*) { seenX = a->x; });
    ASSERT_NE(listener, nullptr);
    EventAcceleration event(Acceleration(0.5, 0.0, -1.0, 2.0));
    // Calling the forwarder directly, with no dispatcher, passes the event's acceleration to
    // onAccelerationEvent, so seenX takes the first constructor value, 0.5.
    listener->getOnEventCallback()(&event);
    EXPECT_EQ(seenX, 0.5);
    // Emptied later: the forwarder does not call an empty function.
    listener->onAccelerationEvent = nullptr;
    listener->getOnEventCallback()(&event);
    // With its callback emptied the listener reports itself unavailable, as one created with
    // nullptr would.
    EXPECT_FALSE(listener->checkAvailable());
    PoolManager::getInstance()->getCurrentPool()->clear();
}

// onKeyPressed stays unset here, so the pressed event must reach no callback and only the released
// one reaches onKeyReleased, giving a count of 1.
TEST(EventListener, KeyboardForwarderSplitsPressAndRelease)
{
    auto* listener = EventListenerKeyboard::create();
    int released = 0;
    listener->onKeyReleased = [&released](EventKeyboard::KeyCode code, Event*) {
        EXPECT_EQ(code, EventKeyboard::KeyCode::KEY_BACK);
        ++released;
    };
    EventKeyboard down(EventKeyboard::KeyCode::KEY_BACK, true);
    EventKeyboard up(EventKeyboard::KeyCode::KEY_BACK, false);
    listener->getOnEventCallback()(&down);
    listener->getOnEventCallback()(&up);
    EXPECT_EQ(released, 1);
    PoolManager::getInstance()->getCurrentPool()->clear();
}

TEST(Touch, FirstInfoCapturesStartAndReportsNoMovement)
{
    Touch touch;
    // The first info sets start, previous and current to the same point, (10, 20).
    touch.setTouchInfo(3, 10.0f, 20.0f);
    EXPECT_EQ(touch.getId(), 3);
    EXPECT_EQ(touch.getPreviousLocationInView().x, 10.0f);
    EXPECT_EQ(touch.getStartLocationInView().y, 20.0f);
    // A later info moves the old current point into previous, here x 10, and leaves start where it
    // was.
    touch.setTouchInfo(3, 15.0f, 25.0f);
    EXPECT_EQ(touch.getPreviousLocationInView().x, 10.0f);
    EXPECT_EQ(touch.getLocationInView().x, 15.0f);
    EXPECT_EQ(touch.getStartLocationInView().x, 10.0f);
}

class TouchLocation : public testsupport::DirectorFixture {};

TEST_F(TouchLocation, TopLeftOfTheViewIsTheTopOfGLSpace)
{
    // View y grows downward and GL y upward, so under the 2D projection the view's top-left corner
    // (0, 0) comes out at y 480, the top edge of GL space in this fixture.
    director->setProjection(Director::Projection::_2D);
    Touch touch;
    touch.setTouchInfo(0, 0.0f, 0.0f);
    const Vec2 gl = touch.getLocation();
    EXPECT_NEAR(gl.x, 0.0f, 1e-3f);
    EXPECT_NEAR(gl.y, 480.0f, 1e-3f);
}

TEST_F(TouchLocation, EmptyCustomNameReachesOnlyItsListeners)
{
    EventDispatcher* dispatcher = director->getEventDispatcher();
    int empty = 0;
    int named = 0;
    // An empty string is matched like any other name: dispatching "" reaches only the listener
    // added under "" and not the one under "named".
    dispatcher->addCustomEventListener("", [&](EventCustom*) { ++empty; });
    dispatcher->addCustomEventListener("named", [&](EventCustom*) { ++named; });
    dispatcher->dispatchCustomEvent("");
    EXPECT_EQ(empty, 1);
    EXPECT_EQ(named, 0);
}

// Keeps the text passed to insertText and counts keyboardWillShow calls; the other callbacks do
// nothing.
struct RecordingDelegate : IMEDelegate {
    void insertText(const char* text, size_t length) override { inserted.append(text, length); }
    void deleteBackward() override {}
    void keyboardWillShow(IMEKeyboardNotificationInfo&) override { ++shows; }
    void keyboardDidShow(IMEKeyboardNotificationInfo&) override {}
    void keyboardWillHide(IMEKeyboardNotificationInfo&) override {}
    void keyboardDidHide(IMEKeyboardNotificationInfo&) override {}
    std::string inserted;
    int shows = 0;
};

TEST(IMEDispatcher, InsertTextNeedsTextLengthAndOwner)
{
    IMEDispatcher* ime = IMEDispatcher::sharedDispatcher();
    RecordingDelegate delegate;
    // With no delegate attached this text goes nowhere, so "a" never shows up in inserted.
    ime->dispatchInsertText("a", 1);  // nobody owns the keyboard
    ime->addDelegate(&delegate);
    ASSERT_TRUE(ime->attachDelegateWithIME(&delegate));
    // Zero length and null text are both dropped even with a delegate attached; only "cd" arrives.
    ime->dispatchInsertText("b", 0);
    ime->dispatchInsertText(nullptr, 3);
    ime->dispatchInsertText("cd", 2);
    IMEKeyboardNotificationInfo info;
    ime->dispatchKeyboardWillShow(info);
    // Removing the attached delegate also detaches it, which the null getDelegateWithIME check
    // below confirms.
    ime->removeDelegate(&delegate);
    EXPECT_EQ(delegate.inserted, "cd");
    EXPECT_EQ(delegate.shows, 1);
    EXPECT_EQ(ime->getDelegateWithIME(), nullptr);
}

}  // namespace
