/*
 * Tests how a MessagePopup behaves once shown on a layer that claims touches, with a Recorder
 * capturing the delegate callbacks as "event tag page" strings. The fixture adds the kit frames,
 * runs the layer, and keeps the screen centre so that taps land on the popup panel. Some popups
 * appear in place. Others, built by sliding(), move in from the top and out to the bottom, so a
 * test can tap while the popup is not ready. Simulated time only passes through advance().
 */
#include "game/data/LocalizeManager.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/MessagePopup.h"

#include "engine/foundation/Director.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace uitest;

namespace {

class PVPopupTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        addKitFrames();
        // The parent claims every touch it is offered, so touchesBegan counts each tap the popup
        // lets through; a zero count shows that the popup took the tap.
        parent = TestLayer::create(true);
        parent->setTouchListenerEnabled(true);
        runLayer(parent);
        const Size visible = Director::getInstance()->getVisibleSize();
        centre = Vec2(visible.width / 2, visible.height / 2);
    }

    // Gives a popup that slides in from the top and out to the bottom, so it spends time moving
    // before and after it can take taps.
    MessagePopup* sliding(const std::vector<std::string>& pages)
    {
        MessagePopup* popup = MessagePopup::create("Hint", pages, centre, false);
        popup->setShowFromSide(kPopupSideTop);
        popup->setDismissToSide(kPopupSideBottom);
        return popup;
    }

    TestLayer* parent = nullptr;
    Recorder recorder;
    Vec2 centre;
};

TEST_F(PVPopupTest, InPlacePopupIsReadyAtOnce)
{
    // The last argument true makes the popup ready as soon as show() returns. The single string is
    // its only page, and the empty title means it gets no title label.
    MessagePopup* popup = MessagePopup::create("", std::string("One page"), centre, true);
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->isReady());
    popup->show(parent, &recorder, 5, 10);
    EXPECT_TRUE(popup->isReady());
    EXPECT_EQ(popup->getTag(), 5);
    EXPECT_EQ(popup->getTitleLabel(), nullptr);
    tap(centre);
    // With one page, the first tap dismisses at once: only "did" is recorded, for tag 5 and page
    // 0, and the popup leaves its parent.
    EXPECT_EQ(recorder.events, std::vector<std::string>{"did 5 0"});
    EXPECT_EQ(parent->getChildByTag(5), nullptr);
    EXPECT_EQ(parent->touchesBegan, 0);  // the popup swallowed the tap
}

TEST_F(PVPopupTest, PagesTurnOnTapsThenTheLastDismisses)
{
    MessagePopup* popup = sliding({"one", "two", "three"});
    popup->retain();
    popup->show(parent, &recorder, 3, 10);
    EXPECT_EQ(popup->getPageLabel()->getString(), "one");
    // advance(0.2f) runs four 0.05 s frames, which is not enough for the panel to arrive.
    advance(0.2f);
    tap(centre);  // before the panel has arrived: ignored
    EXPECT_TRUE(recorder.events.empty());
    advance(0.3f);
    tap(centre);
    EXPECT_EQ(popup->getPageLabel()->getString(), "two");
    tap(centre);
    EXPECT_EQ(popup->getPageLabel()->getString(), "three");
    tap(centre);
    tap(centre);  // during the slide-out: ignored
    EXPECT_FALSE(popup->isReady());
    // The ignored taps leave no event. The last page's tap records "will" at once, and "did" only
    // once the slide-out has finished.
    advance(0.5f);
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"tap 3 1", "tap 3 2", "will 3 2", "did 3 2"}));
    EXPECT_EQ(popup->getParent(), nullptr);
    popup->release();
}

TEST_F(PVPopupTest, EmptyPageListDismissesOnFirstTap)
{
    // An empty page list creates no page label, and the first tap ends the popup with page 0.
    MessagePopup* popup = MessagePopup::create("Title", std::vector<std::string>(), centre, false);
    EXPECT_EQ(popup->getPageLabel(), nullptr);
    popup->show(parent, &recorder, 1, 10);
    tap(centre);
    EXPECT_EQ(recorder.events, std::vector<std::string>{"did 1 0"});
}

// A touch anywhere is claimed; it counts as a tap only where it ends inside the tap area.
TEST_F(PVPopupTest, TouchesOutsideThePanelAreClaimed)
{
    MessagePopup* popup = MessagePopup::create("", std::string("page"), centre, false);
    popup->show(parent, &recorder, 2, 10);
    touchDown(Vec2(5, 5));
    touchUp(Vec2(5, 5));
    EXPECT_EQ(parent->touchesBegan, 0);
    EXPECT_EQ(recorder.events, std::vector<std::string>{"did 2 0"});
}

TEST_F(PVPopupTest, ModalityMovesInputBetweenParentAndPopup)
{
    MessagePopup* popup = MessagePopup::create("", std::string("page"), centre, false);
    popup->retain();
    // Leaving modal mode hides the tap hint and drops the popup's touch listener, so taps reach
    // the parent (touchesBegan becomes 1) and nothing is recorded.
    popup->setModal(false);  // before show, as the lessons do: the board below takes the taps
    EXPECT_FALSE(popup->getTapLabel()->isVisible());
    EXPECT_FALSE(popup->hasTouchListener());
    popup->show(parent, &recorder, 4, 10);
    popup->setActive(true);  // ignored while not modal
    EXPECT_FALSE(popup->hasTouchListener());
    tap(centre);
    EXPECT_EQ(parent->touchesBegan, 1);
    EXPECT_TRUE(recorder.events.empty());
    // Turning modal on deactivates the parent and turning it off reactivates it, even after
    // show().
    popup->setModal(true);
    EXPECT_TRUE(popup->hasTouchListener());
    EXPECT_TRUE(popup->getTapLabel()->isVisible());
    EXPECT_FALSE(parent->isActive());
    popup->setModal(false);
    EXPECT_TRUE(parent->isActive());
    popup->dismiss();
    EXPECT_EQ(recorder.events, std::vector<std::string>{"did 4 0"});
    popup->release();
}

TEST_F(PVPopupTest, TapHintFollowsTheLanguage)
{
    MessagePopup* popup = MessagePopup::create("", std::string("page"), centre, false);
    EXPECT_EQ(popup->getTapLabel()->getString(), "Tap to continue");
    EXPECT_EQ(popup->getTapLabel()->getStringIndex(), kGameTapContinue);
    // The language changes after creation, yet show() still brings the hint into the new language,
    // so the label is refreshed at show time rather than only at create.
    LocalizeManager::getInstance()->setLanguage(2);
    popup->show(parent, &recorder, 4, 10);
    EXPECT_EQ(popup->getTapLabel()->getString(), "タップして続ける");
}

TEST_F(PVPopupTest, SidesAndUpperHome)
{
    const Size visible = Director::getInstance()->getVisibleSize();
    MessagePopup* popup = MessagePopup::create("", std::string("page"), centre, false);
    // Each side puts the start point half a panel beyond that screen edge. Top, for example, gives
    // y = visible.height + kPopupPanel.height / 2. A side value of 7, which matches no side
    // constant, gives the zero vector.
    const struct {
        int side;
        Vec2 expected;
    } cases[] = {
        {kPopupSideTop, Vec2(centre.x, visible.height + kPopupPanel.height / 2)},
        {kPopupSideBottom, Vec2(centre.x, -kPopupPanel.height / 2)},
        {kPopupSideLeft, Vec2(-kPopupPanel.width / 2, centre.y)},
        {kPopupSideRight, Vec2(visible.width + kPopupPanel.width / 2, centre.y)},
        {7, Vec2()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        popup->setShowFromSide(c.side);
        EXPECT_TRUE(popup->getShowFrom().equals(c.expected));
    }
}

}  // namespace
