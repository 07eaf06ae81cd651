/*
 * Feeds synthetic touch events through the director's event dispatcher to a two-item menu, then
 * checks which item callbacks fired, which item the menu still reports as selected, and whether it
 * is tracking or idle. Each test gets a fresh scene holding one menu with items "a" and "b", and
 * each item's default callback appends its name to activated. One Touch with id 0 is reused for
 * every event and released in TearDown. Some tests move the menu to another parent, hide that
 * parent, or remove items and the menu itself, including from inside a callback.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/EventTouch.h"
#include "engine/foundation/Touch.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "tests/actions/ActionTestSupport.h"
#include "tests/support/SelfReplacing.h"

using namespace engine;

namespace {

// The window is 320 x 480; the menu's origin is its centre (160, 240). Item "a" spans
// x 50..150 and item "b" x 170..270, both y 220..260 (view y 220..260 as well).
class MenuTest : public testsupport::DirectorFixture {
public:
    void SetUp() override
    {
        // The base setup runs first because runScene, frame and the director's dispatcher used
        // below all come from the fixture.
        DirectorFixture::SetUp();
        scene = Scene::create();
        // Positions are relative to the menu's centre (160, 240), so -60 puts the centre of "a" at
        // x 100 and its 100-wide content spans 50..150.
        a = item("a", Vec2(-60, 0));
        b = item("b", Vec2(60, 0));
        // The trailing nullptr ends the item list.
        menu = Menu::create(a, b, nullptr);
        scene->addChild(menu);
        runScene(scene);
        // The fixture owns this touch from new until TearDown releases it, and every send reuses
        // it.
        touch = new Touch();
    }
    void TearDown() override
    {
        // This balances the new in SetUp and must come before the base teardown ends the director.
        touch->release();
        DirectorFixture::TearDown();
    }

    MenuItemSprite* item(const std::string& name, const Vec2& position)
    {
        Node* normal = Node::create();
        normal->setContentSize(Size(100, 40));
        Node* pressed = Node::create();
        pressed->setContentSize(Size(100, 40));
        MenuItemSprite* result = MenuItemSprite::create(
            normal, pressed, [this, name](Ref*) { activated.push_back(name); });
        result->setName(name);
        result->setPosition(position);
        return result;
    }

    // x in points; the touch stays at the items' height.
    void send(EventTouch::EventCode code, float x, float y = 240.0f)
    {
        // Every event reuses touch id 0, so all events belong to one finger; the default y of 240
        // lies inside both items' 220..260 band.
        touch->setTouchInfo(0, x, y);
        EventTouch event;
        event.setEventCode(code);
        event.setTouches({touch});
        // Tests read state right after send, so they rely on dispatchEvent delivering the event
        // before it returns.
        director->getEventDispatcher()->dispatchEvent(&event);
    }
    void press(float x) { send(EventTouch::EventCode::BEGAN, x); }
    void slide(float x) { send(EventTouch::EventCode::MOVED, x); }
    void lift(float x) { send(EventTouch::EventCode::ENDED, x); }

    Scene* scene = nullptr;
    Menu* menu = nullptr;
    MenuItemSprite* a = nullptr;
    MenuItemSprite* b = nullptr;
    Touch* touch = nullptr;
    std::vector<std::string> activated;
};

struct Gesture {
    const char* name;
    std::vector<float> path;  // press at the first x, slide through the middle, lift at the last
    std::vector<std::string> activated;
    const char* selectedAfter;  // the item the menu still names as selected, or null
};

// For example, "slide off and back" presses "a" at 100, slides to 300 (past the right edge of "b"
// at 270), then back to 120 inside "a" and lifts there, so "a" fires. "press between items"
// presses at 160, which lies in the 150..170 gap.
const Gesture kGestures[] = {
    {"tap", {100, 100}, {"a"}, "a"},
    {"slide onto another item", {100, 200, 200}, {"b"}, "b"},
    {"slide off every item", {100, 160, 300}, {}, nullptr},
    {"slide off and back", {100, 300, 120, 120}, {"a"}, "a"},
    {"press between items", {160, 100}, {}, nullptr},
    {"press outside", {10, 100}, {}, nullptr},
};

TEST_F(MenuTest, PressSlideLiftTable)
{
    for (const Gesture& g : kGestures) {
        SCOPED_TRACE(g.name);
        activated.clear();
        press(g.path.front());
        // Only the middle entries become slides: {100, 100} sends none, and {100, 200, 200} sends
        // one slide at 200.
        for (size_t i = 1; i + 1 < g.path.size(); ++i) {
            slide(g.path[i]);
        }
        lift(g.path.back());
        EXPECT_EQ(activated, g.activated);
        // After every gesture the menu must be idle, with no item still highlighted, though it may
        // still name the last item as selected.
        EXPECT_EQ(menu->getState(), Menu::IDLE);
        EXPECT_EQ(menu->getSelectedItem(),
                  g.selectedAfter == nullptr ? nullptr : menu->getChildByName(g.selectedAfter));
        EXPECT_FALSE(a->isSelected());
        EXPECT_FALSE(b->isSelected());
    }
}

TEST_F(MenuTest, SelectionFollowsTheFinger)
{
    press(100);
    EXPECT_TRUE(a->isSelected());
    EXPECT_EQ(menu->getState(), Menu::TRACKING);
    slide(200);
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    // A cancel ends tracking and clears the highlight but keeps "b" as the selected item and fires
    // no callback.
    send(EventTouch::EventCode::CANCELLED, 200);
    EXPECT_FALSE(b->isSelected());
    EXPECT_EQ(menu->getSelectedItem(), b);
    EXPECT_EQ(menu->getState(), Menu::IDLE);
    EXPECT_TRUE(activated.empty());

    // Leaving the scene while tracking is what forgets the item.
    press(100);
    // The retain keeps the menu alive once its parent drops it, so it can still be queried; the
    // release below balances it.
    menu->retain();
    menu->removeFromParent();
    EXPECT_FALSE(a->isSelected());
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    EXPECT_EQ(menu->getState(), Menu::IDLE);
    menu->release();
}

TEST_F(MenuTest, DisabledItemsAndHiddenParentsTakeNoTouch)
{
    // A disabled item must not fire even when pressed and lifted inside its bounds.
    a->setEnabled(false);
    press(100);
    lift(100);
    EXPECT_TRUE(activated.empty());
    a->setEnabled(true);

    Node* parent = Node::create();
    scene->addChild(parent);
    // The retain and release around the move keep the menu alive while it has no parent.
    menu->retain();
    menu->removeFromParentAndCleanup(false);
    parent->addChild(menu);
    menu->release();
    parent->setVisible(false);
    frame();
    press(100);
    lift(100);
    EXPECT_TRUE(activated.empty());
    // Idle after the press shows that the menu never started tracking under a hidden parent.
    EXPECT_EQ(menu->getState(), Menu::IDLE);
}

TEST_F(MenuTest, OverlappingItemsEarlierChildWins)
{
    // The centre of "b" moves to x 120, so a press at 120 lands inside both items; "a" was added
    // first and is the one expected to fire.
    b->setPosition(Vec2(-40, 0));  // overlaps "a" on x 70..150
    press(120);
    lift(120);
    EXPECT_EQ(activated, std::vector<std::string>{"a"});
}

TEST_F(MenuTest, CallbackMayRemoveItsItemAndItsMenu)
{
    bool itemGone = false;
    // This starts true so that, if the callback never ran, the test would fail on it.
    bool goneDuringCallback = true;
    auto* marker = new testsupport::TestNode();
    marker->onDestroy = [&] { itemGone = true; };
    a->addChild(marker);  // goes with the item
    // After addChild the item holds the marker, so releasing the test's own reference ties the
    // marker's lifetime to "a".
    marker->release();
    a->setCallback([&](Ref*) {
        menu->removeChild(a, true);
        menu->removeFromParent();
        goneDuringCallback = itemGone;
        activated.push_back("a");
    });
    press(100);
    lift(100);
    EXPECT_EQ(activated, std::vector<std::string>{"a"});
    // "a" must survive its own callback even after removeChild, and is destroyed only once the
    // callback returns.
    EXPECT_FALSE(goneDuringCallback);
    EXPECT_TRUE(itemGone);
}

// A Start item that becomes a Stop item: its callback gives the item the next callback, then
// reads what it captured, on each tap.
TEST_F(MenuTest, ACallbackMayReplaceItselfOnItsItem)
{
    // The toggle has no callback of its own; its two inner items are built by item() and carry the
    // recording callback.
    MenuItemToggle* toggle = MenuItemToggle::createWithCallback(nullptr, item("on", Vec2()),
                                                                item("off", Vec2()), nullptr);
    toggle->setPosition(Vec2(0, 100));  // x 110..210, y 320..360 (view y 120..160)
    menu->addChild(toggle);
    const struct {
        const char* name;
        MenuItem* item;
        float x;
        float y;  // in the view
    } cases[] = {{"sprite item", a, 100, 240}, {"toggle", toggle, 160, 140}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> heard;
        MenuItem* target = c.item;
        // The installer passed to startStop sets the next callback on the same item being tapped,
        // so each tap runs a callback that swaps itself out while running.
        target->setCallback(testsupport::startStop<MenuItem::Callback>(
            [target](MenuItem::Callback next) { target->setCallback(next); }, &heard));
        for (int tap = 0; tap < 3; ++tap) {
            send(EventTouch::EventCode::BEGAN, c.x, c.y);
            send(EventTouch::EventCode::ENDED, c.x, c.y);
        }
        EXPECT_EQ(heard, testsupport::startStopRuns(3));
    }
    // The callback of "a" was replaced before any tap, and the inner items "on" and "off" are
    // expected never to fire their own callbacks.
    EXPECT_TRUE(activated.empty());
}

TEST_F(MenuTest, RemovingTheSelectedItemForgetsIt)
{
    press(100);
    ASSERT_EQ(menu->getSelectedItem(), a);
    // Removing the selected item must clear the selection at once, so the later lift finds no item
    // to activate.
    menu->removeChild(a, true);
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    lift(100);
    EXPECT_TRUE(activated.empty());

    press(200);
    ASSERT_EQ(menu->getSelectedItem(), b);
    // removeAllChildren must clear the selection in the same way.
    menu->removeAllChildren();
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    lift(200);
    EXPECT_TRUE(activated.empty());
}

TEST_F(MenuTest, Alignment)
{
    a->setContentSize(Size(50, 40));
    b->setContentSize(Size(50, 20));
    // Widths 50 + 10 + 50 give a row 110 wide centred on 0, so "a" is centred at -55 + 25 = -30
    // and "b" at 30.
    menu->alignItemsHorizontallyWithPadding(10);
    EXPECT_FLOAT_EQ(a->getPosition().x, -30.0f);
    EXPECT_FLOAT_EQ(b->getPosition().x, 30.0f);
    EXPECT_FLOAT_EQ(a->getPosition().y, 0.0f);

    b->setScale(2.0f);  // 40 high once scaled: total 40 + 10 + 40
    // Heights 40 and 20 × 2 = 40 plus padding 10 give 90, so "a" is centred at 45 - 20 = 25 and
    // "b" at -25, and alignment resets x to 0.
    menu->alignItemsVerticallyWithPadding(10);
    EXPECT_FLOAT_EQ(a->getPosition().y, 25.0f);
    EXPECT_FLOAT_EQ(b->getPosition().y, -25.0f);
    EXPECT_FLOAT_EQ(b->getPosition().x, 0.0f);
}

}  // namespace
