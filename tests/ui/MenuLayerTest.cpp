/*
 * Tests for the menu screens. They cover the slide counter that decides which side a screen enters
 * from, slides that block input until they end, the first-entry path that shows a screen without a
 * slide, the navigation bar, and the layouts of MenuButton and GameModeMenuItem. Two TestMenu
 * screens sit in a LayerMultiplex. goDeeper and goBack slide the shown screen out, switch to the
 * other screen in the slide's end callback, and then advance time past both slides.
 */
#include "game/ui/GameModeMenuItem.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/MenuButton.h"
#include "game/ui/MenuLayer.h"

#include "engine/foundation/Director.h"
#include "engine/scene/LayerMultiplex.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "game/data/AppGlobals.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <new>

using namespace engine;
using namespace uitest;

namespace {

// A screen with a bar and one button; its back action goes back to screen 0.
class TestMenu : public MenuLayer {
public:
    // Builds the object in the usual two steps: nothrow new, init, then autorelease. If init
    // fails, the object is deleted and null is returned.
    static TestMenu* create()
    {
        auto* menu = new (std::nothrow) TestMenu();
        if (menu != nullptr && menu->init()) {
            menu->autorelease();
            return menu;
        }
        delete menu;
        return nullptr;
    }
    bool init() override
    {
        if (!Layer::init()) {
            return false;
        }
        // The keyboard must be on for the back key to reach onKeyBack, and the bar supplies the
        // back button that backButtonPoint taps.
        setKeyboardEnabled(true);
        addNavigationBar("Settings", kMenuSettings);
        return true;
    }
    // Counts back actions instead of switching screens, so tests can see how many reached the
    // screen.
    void onKeyBack() override { ++backCount; }
    int backCount = 0;
};

class MenuLayerTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        addKitFrames();
        // Cleared so that switchToMenu slides rather than showing the next screen in place.
        // TearDown sets it back because the AppGlobals instance outlives the test.
        AppGlobals::getInstance()->firstMenuEntry = false;
        first = TestMenu::create();
        second = TestMenu::create();
        Vector<Layer*> layers;
        layers.pushBack(first);
        layers.pushBack(second);
        multiplex = LayerMultiplex::createWithArray(layers);
        runLayer(multiplex);
        advance(0.3f);  // the first screen's own slide-in
    }
    void TearDown() override
    {
        AppGlobals::getInstance()->firstMenuEntry = true;
        UiFixture::TearDown();
    }

    // Slides the shown screen out and the other in, as the screens do.
    void goDeeper(TestMenu* from, int to)
    {
        // The switch runs in the slide-out's end callback, and 0.5 s covers both the slide-out and
        // the next screen's slide-in.
        from->slideOutToLeftThen([from, to]() { from->switchToMenu(to); });
        advance(0.5f);
    }
    void goBack(TestMenu* from, int to)
    {
        from->slideOutToRightThen([from, to]() { from->switchToMenu(to); });
        advance(0.5f);
    }
    Vec2 backButtonPoint() const
    {
        const Size visible = Director::getInstance()->getVisibleSize();
        // A point on the back button: x is 3 + 20 from the left edge, and y is 2 above the middle
        // of the bar hanging from the top of the visible area.
        return Vec2(3 + 20, visible.height - kBarSize.height / 2 + 2);
    }

    TestMenu* first = nullptr;
    TestMenu* second = nullptr;
    LayerMultiplex* multiplex = nullptr;
};

TEST_F(MenuLayerTest, CounterPicksTheSideOfEntry)
{
    EXPECT_EQ(first->getSlideCounter(), 1);  // entered from the right
    goDeeper(first, 1);
    EXPECT_EQ(first->getSlideCounter(), 2);
    EXPECT_EQ(second->getSlideCounter(), 1);
    // After its slide-in the second screen rests at x = 0.
    EXPECT_FLOAT_EQ(second->getPositionX(), 0);

    goDeeper(second, 0);  // second out to the left (2); first enters from the left (1)
    EXPECT_EQ(second->getSlideCounter(), 2);
    EXPECT_EQ(first->getSlideCounter(), 1);

    goDeeper(first, 1);  // second comes back from the left
    EXPECT_EQ(second->getSlideCounter(), 1);
    // goBack drops the second screen's counter to 0. The next goDeeper raises it to 1, the same
    // value as on its first entry.
    goBack(second, 0);
    EXPECT_EQ(second->getSlideCounter(), 0);
    goDeeper(first, 1);  // and next time from the right again
    EXPECT_EQ(second->getSlideCounter(), 1);
}

TEST_F(MenuLayerTest, SlideStartsFromTheSideItsCounterPicks)
{
    first->setSlideCounter(0);
    first->slideInFromRight();
    // A zero-length frame starts the action, so its first position can already be read.
    frame(0.0f);
    EXPECT_GT(first->getPositionX(), 0);
    advance(0.3f);
    first->setSlideCounter(1);
    first->slideInFromLeft();
    frame(0.01f);
    // With counter 1 the slide starts at negative x, and after the rest of the slide it is back at
    // 0.
    EXPECT_LT(first->getPositionX(), 0);
    advance(0.3f);
    EXPECT_FLOAT_EQ(first->getPositionX(), 0);
}

TEST_F(MenuLayerTest, ResetMakesAScreenEnterFromTheRight)
{
    second->setSlideCounter(3);
    // resetMenuSlide(1) sets screen 1's counter to 0 whatever it held, so its next entry counts 1,
    // as a first entry does.
    first->resetMenuSlide(1);
    EXPECT_EQ(second->getSlideCounter(), 0);
    goDeeper(first, 1);
    EXPECT_EQ(second->getSlideCounter(), 1);
}

// While a slide runs the screen, its keys and its back button take nothing.
TEST_F(MenuLayerTest, SlidingScreenTakesNoInput)
{
    // Restarting the slide makes the screen inactive for its length.
    first->slideInFromRight();
    frame(0.05f);
    EXPECT_FALSE(first->isActive());
    releaseKey();
    tap(backButtonPoint());
    // While the screen is inactive, neither the key release nor the tap on the back button reaches
    // onKeyBack.
    EXPECT_EQ(first->backCount, 0);
    advance(0.3f);
    EXPECT_TRUE(first->isActive());
    releaseKey();
    tap(backButtonPoint());
    // Once the slide has ended, both inputs count, one back action each.
    EXPECT_EQ(first->backCount, 2);
}

TEST_F(MenuLayerTest, FirstMenuEntryShowsTheScreenInPlace)
{
    // With firstMenuEntry set, the switch skips the slide. The counter stays unchanged and the
    // screen is active after one frame.
    AppGlobals::getInstance()->firstMenuEntry = true;
    const int counter = second->getSlideCounter();
    first->switchToMenu(1);
    frame();
    EXPECT_EQ(second->getSlideCounter(), counter);
    EXPECT_TRUE(second->isActive());
}

TEST_F(MenuLayerTest, NavigationBarHangsFromTheTop)
{
    NavigationBar* bar = first->getNavigationBar();
    ASSERT_NE(bar, nullptr);
    const Size visible = Director::getInstance()->getVisibleSize();
    EXPECT_FLOAT_EQ(bar->getContentSize().width, visible.width);
    EXPECT_FLOAT_EQ(bar->getContentSize().height, kBarSize.height);
    const Rect box = bar->getBoundingBox();
    // The bar's top edge lies on the top of the visible area.
    EXPECT_FLOAT_EQ(box.getMaxY(), visible.height);
    EXPECT_EQ(bar->getTitleLabel()->getString(), "Settings");
    // The title label keeps the string id it was given, so it can follow a language switch.
    EXPECT_EQ(bar->getTitleLabel()->getStringIndex(), kMenuSettings);
    EXPECT_TRUE(bar->getTitleLabel()->isVisible());
}

TEST_F(MenuLayerTest, MenuButtonCaptionsAndBadge)
{
    MenuButton* plain = MenuButton::create("btn_lightwood", "btn_lightwood_selected", "Play",
                                           [](Ref*) {});
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(plain->getCaption(), nullptr);
    EXPECT_EQ(plain->getSelectedImage() != nullptr, true);
    EXPECT_NE(plain->getDisabledImage(), nullptr);  // the selected frame serves as disabled
    // The caption sits at (100, 21) inside the button.
    EXPECT_TRUE(plain->getCaption()->getPosition().equals(Vec2(100, 21)));
    plain->setCaptionStringIndex(kMenuPlay);
    // Setting a string id replaces the text with the current language's text, which here is the
    // platform table's Play now.
    EXPECT_EQ(plain->getCaption()->getString(), "Play now");
    plain->addNewBadge();
    ASSERT_NE(plain->getChildByTag(MenuButton::kBadgeTag), nullptr);
    plain->setBadgeVisible(false);
    EXPECT_FALSE(plain->getChildByTag(MenuButton::kBadgeTag)->isVisible());

    // An empty disabled-frame name leaves the button with no disabled image.
    MenuButton* noDisabled = MenuButton::create("btn_lightwood", "btn_lightwood_selected", "",
                                                "Play", [](Ref*) {});
    EXPECT_EQ(noDisabled->getDisabledImage(), nullptr);

    MenuButton* beside = MenuButton::createWithSideCaption(
        "btn_navback", "btn_navback_selected", "", "Sound", true, [](Ref*) {});
    const Size caption = beside->getCaption()->getContentSize();
    // A side caption widens the button to the caption's width plus 40 and puts the caption's left
    // edge at x = 45.
    EXPECT_FLOAT_EQ(beside->getContentSize().width, caption.width + 40);
    EXPECT_FLOAT_EQ(beside->getCaption()->getPositionX(), caption.width / 2 + 45);

    MenuButton* iconCentred = MenuButton::createWithIcon(
        "btn_lightwood", "btn_lightwood_selected", "", "Go", "icon_mode", Vec2(0.5f, 0.5f),
        [](Ref*) {});
    // A centred icon puts the caption at (100, 20), one point lower than on the plain button.
    EXPECT_TRUE(iconCentred->getCaption()->getPosition().equals(Vec2(100, 20)));
    MenuButton* iconAfter = MenuButton::createWithIcon(
        "btn_lightwood", "btn_lightwood_selected", "", "Go", "icon_mode", Vec2(0, 0.5f),
        [](Ref*) {});
    // With the icon anchored at its left edge, the caption's x is 1.7 × 50 = 85.
    EXPECT_FLOAT_EQ(iconAfter->getCaption()->getPositionX(), 1.7f * 50);
}

TEST_F(MenuLayerTest, GameModeItemLaysOutItsCell)
{
    GameModeMenuItem* top = GameModeMenuItem::create(kGameModeCellTop, "Relax", kMenuRelaxMode,
                                                     "No pressure", kMenuRelaxDesc, "icon_mode",
                                                     [](Ref*) {});
    ASSERT_NE(top, nullptr);
    // A top cell is 70 high, with its title label at (70, 62).
    EXPECT_FLOAT_EQ(top->getContentSize().height, 70);
    auto* title = dynamic_cast<LocalizeLabel*>(top->getChildByTag(GameModeMenuItem::kTitleTag));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->getPosition().equals(Vec2(70, 62)));
    EXPECT_EQ(title->getStringIndex(), kMenuRelaxMode);
    EXPECT_EQ(top->getChildrenCount(), 6);  // two images, icon, separator, two labels
    GameModeMenuItem* bottom = GameModeMenuItem::create(
        kGameModeCellBottom, "Fixed", kMenuDailyPuzzleMode, "Blocks", kMenuDailyPuzzleDesc,
        "icon_mode", [](Ref*) {});
    EXPECT_EQ(bottom->getChildrenCount(), top->getChildrenCount() - 1);  // no separator
    // For cell kind 5, create returns null.
    EXPECT_EQ(GameModeMenuItem::create(5, "", -1, "", -1, "icon_mode", [](Ref*) {}), nullptr);
}

}  // namespace
