/*
 * Tests for PVLayer's input handling. Touch and keyboard listeners exist only while the layer is
 * both active and asked for them, and repeated activation never stacks them. Only Escape and Back
 * count as the back key. Touches pass through a layer on top that does not claim them, and a main
 * menu is enabled and disabled along with the layer. TestLayer counts back actions and touch
 * phases, so each test reads its results from those counters.
 */
#include "game/ui/PVLayer.h"

#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace uitest;

namespace {

class PVLayerTest : public UiFixture {};

TEST_F(PVLayerTest, ListenersExistOnlyWhileActiveAndWanted)
{
    TestLayer* layer = TestLayer::create();
    runLayer(layer);
    EXPECT_TRUE(layer->isActive());
    EXPECT_FALSE(layer->hasTouchListener());

    // Asking for listeners while inactive only records the wish, and the listeners are added when
    // setActive(true) runs.
    layer->setActive(false);
    layer->setTouchListenerEnabled(true);
    layer->setKeyboardEnabled(true);
    EXPECT_FALSE(layer->hasTouchListener());
    EXPECT_FALSE(layer->hasKeyboardListener());

    layer->setActive(true);
    EXPECT_TRUE(layer->hasTouchListener());
    EXPECT_TRUE(layer->hasKeyboardListener());

    // Turning touches off removes that listener, and the choice survives a deactivate and
    // reactivate cycle, while the keyboard wish stays.
    layer->setTouchListenerEnabled(false);
    EXPECT_FALSE(layer->hasTouchListener());
    layer->setActive(false);
    layer->setActive(true);
    EXPECT_FALSE(layer->hasTouchListener());
    EXPECT_TRUE(layer->hasKeyboardListener());
    EXPECT_TRUE(layer->isKeyboardListenerWanted());
}

// Repeating setActive must not stack listeners: one back key, one back action.
TEST_F(PVLayerTest, RepeatedActivationKeepsOneListenerOfEachKind)
{
    TestLayer* layer = TestLayer::create();
    runLayer(layer);
    layer->setKeyboardEnabled(true);
    // A second setActive(true) must not add a second keyboard listener, or one key release would
    // count twice.
    layer->setActive(true);
    layer->setActive(true);
    releaseKey();
    EXPECT_EQ(layer->backCount, 1);

    // Deactivating twice does no harm either, and one reactivation brings back exactly one
    // listener.
    layer->setActive(false);
    layer->setActive(false);
    releaseKey();
    EXPECT_EQ(layer->backCount, 1);
    layer->setActive(true);
    releaseKey();
    EXPECT_EQ(layer->backCount, 2);
}

TEST_F(PVLayerTest, OnlyEscapeAndAcBackAreTheBackKey)
{
    TestLayer* layer = TestLayer::create();
    runLayer(layer);
    layer->setKeyboardEnabled(true);
    const EventKeyboard::KeyCode others[] = {
        EventKeyboard::KeyCode::KEY_ENTER, EventKeyboard::KeyCode::KEY_SPACE,
        EventKeyboard::KeyCode::KEY_LEFT_ARROW, EventKeyboard::KeyCode::KEY_NONE};
    for (EventKeyboard::KeyCode key : others) {
        releaseKey(key);
    }
    // Enter, space, the left arrow and KEY_NONE all leave backCount at 0.
    EXPECT_EQ(layer->backCount, 0);
    releaseKey(EventKeyboard::KeyCode::KEY_ESCAPE);
    releaseKey(EventKeyboard::KeyCode::KEY_BACK);
    EXPECT_EQ(layer->backCount, 2);
}

// A plain layer on top claims nothing, so the layer behind still gets the touch; a claiming
// layer on top swallows it.
TEST_F(PVLayerTest, PlainLayerLetsTouchesThrough)
{
    Scene* scene = runLayer(Node::create());
    for (bool topClaims : {false, true}) {
        SCOPED_TRACE(topClaims ? "top claims" : "top is plain");
        // The bool passed to create decides whether this layer claims the touches it receives, as
        // the expectations below show.
        TestLayer* behind = TestLayer::create(true);
        TestLayer* top = TestLayer::create(topClaims);
        scene->addChild(behind, 0);
        scene->addChild(top, 1);
        behind->setTouchListenerEnabled(true);
        top->setTouchListenerEnabled(true);
        tap(Vec2(100, 100));
        EXPECT_EQ(top->touchesBegan, 1);
        // The top layer sees the touch begin in both passes, and the layer behind gets the begin
        // and the end only when the top does not claim it.
        EXPECT_EQ(behind->touchesBegan, topClaims ? 0 : 1);
        EXPECT_EQ(behind->touchesEnded, topClaims ? 0 : 1);
        // Cleared so that the second pass starts with neither layer.
        scene->removeAllChildren();
    }
}

TEST_F(PVLayerTest, MainMenuFollowsTheLayer)
{
    TestLayer* layer = TestLayer::create();
    Menu* menu = Menu::create();
    layer->addChild(menu);
    layer->setMainMenu(menu);
    runLayer(layer);
    // setActive disables, and later re-enables, the menu registered with setMainMenu.
    layer->setActive(false);
    EXPECT_FALSE(menu->isEnabled());
    layer->setActive(true);
    EXPECT_TRUE(menu->isEnabled());
}

}  // namespace
