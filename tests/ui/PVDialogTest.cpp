#include "game/ui/BaseDialog.h"
#include "game/ui/LocalizeLabel.h"

#include "engine/foundation/Director.h"
#include "engine/scene/LayerColor.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <new>

using namespace engine;
using namespace uitest;

namespace {

class PVDialogTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        addKitFrames();
        parent = TestLayer::create();
        parent->setTouchListenerEnabled(true);
        parent->setKeyboardEnabled(true);
        runLayer(parent);
    }

    TestDialog* showDialog(int showSide, int dismissSide, int tag = 7)
    {
        TestDialog* dialog = TestDialog::create(true, showSide, dismissSide);
        dialog->show(parent, &recorder, tag, 255);
        return dialog;
    }

    // The dialog's button, at the bottom middle of the panel at home.
    Vec2 buttonPoint() const
    {
        const Size visible = Director::getInstance()->getVisibleSize();
        return Vec2(visible.width / 2, visible.height / 2 - kDialogPanel.height / 2 + 20);
    }

    TestLayer* parent = nullptr;
    Recorder recorder;
};

TEST_F(PVDialogTest, TagMinusOneReportsTheDialogTag)
{
    TestDialog* dialog = TestDialog::create(false, kDialogSideHome, kDialogSideHome);
    dialog->show(parent, &recorder, -1, 255);
    EXPECT_EQ(dialog->getTag(), PVDialog::kDialogTag);
    dialog->setResult(3);
    dialog->dismiss();
    ASSERT_EQ(recorder.events, std::vector<std::string>{"dismiss 983040 3"});
}

// Without a slide the report comes in the same frame and the parent takes input again.
TEST_F(PVDialogTest, DismissInPlaceReportsAtOnce)
{
    TestDialog* dialog = showDialog(kDialogSideHome, kDialogSideHome);
    EXPECT_FALSE(parent->isActive());
    EXPECT_TRUE(dialog->isActive());
    releaseKey();
    EXPECT_EQ(parent->backCount, 0);
    EXPECT_EQ(recorder.events, std::vector<std::string>{"dismiss 7 0"});
    EXPECT_TRUE(parent->isActive());
    EXPECT_EQ(parent->getChildByTag(7), nullptr);
}

TEST_F(PVDialogTest, SidesPlaceThePanelOffScreen)
{
    const Size visible = Director::getInstance()->getVisibleSize();
    TestDialog* dialog = TestDialog::create(true, kDialogSideHome, kDialogSideHome);
    const Vec2 home = dialog->getHome();
    const struct {
        int side;
        Vec2 expected;
    } cases[] = {
        {kDialogSideHome, home},
        {kDialogSideTop, Vec2(home.x, visible.height + kDialogPanel.height / 2)},
        {kDialogSideBottom, Vec2(home.x, -kDialogPanel.height / 2)},
        {kDialogSideLeft, Vec2(-kDialogPanel.width / 2, home.y)},
        {kDialogSideRight, Vec2(visible.width + kDialogPanel.width / 2, home.y)},
        {9, Vec2()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        dialog->setShowFromSide(c.side);
        EXPECT_TRUE(dialog->getShowFrom().equals(c.expected));
    }
}

// A sliding dialog ignores the back key until its panel is home, but its buttons answer at
// once, where the panel has got to.
TEST_F(PVDialogTest, SlideInBlocksBackKeyNotButtons)
{
    TestDialog* dialog = showDialog(kDialogSideTop, kDialogSideBottom);
    dialog->retain();  // read after it has left the tree
    EXPECT_FALSE(dialog->isActive());
    advance(0.2f);
    releaseKey();
    EXPECT_EQ(dialog->backCount, 0);
    const Vec2 travelled = dialog->getContent()->getPosition() - dialog->getHome();
    ASSERT_GT(travelled.y, 1.0f);  // still on its way down
    tap(buttonPoint() + travelled);
    EXPECT_EQ(recorder.events, std::vector<std::string>{"select 7 1"});
    EXPECT_TRUE(parent->getChildByTag(7) != nullptr);  // the report waits for the slide-out
    advance(0.5f);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"select 7 1", "dismiss 7 1"}));
    EXPECT_EQ(dialog->getParent(), nullptr);
    EXPECT_TRUE(parent->isActive());
    dialog->release();
}

// Once home the back key reaches the dialog.
TEST_F(PVDialogTest, BackKeyAnswersOnceThePanelIsHome)
{
    TestDialog* dialog = showDialog(kDialogSideTop, kDialogSideBottom);
    advance(0.5f);
    EXPECT_TRUE(dialog->isActive());
    EXPECT_TRUE(dialog->getContent()->getPosition().equals(dialog->getHome()));
    releaseKey();
    EXPECT_EQ(dialog->backCount, 1);
    EXPECT_TRUE(recorder.events.empty());  // the report waits for the slide-out
    advance(0.5f);
    EXPECT_EQ(recorder.events, std::vector<std::string>{"dismiss 7 0"});
}

// A double tap on a button reports once, and the back key during the slide-out does nothing.
TEST_F(PVDialogTest, DoubleTapReportsOnce)
{
    TestDialog* dialog = showDialog(kDialogSideTop, kDialogSideBottom);
    dialog->retain();  // read after it has left the tree
    advance(0.5f);
    tap(buttonPoint());
    tap(buttonPoint());
    releaseKey();
    dialog->dismiss();
    advance(0.5f);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"select 7 1", "dismiss 7 1"}));
    EXPECT_EQ(dialog->backCount, 0);
    EXPECT_EQ(dialog->getParent(), nullptr);
    EXPECT_TRUE(parent->isActive());
    dialog->release();
}

TEST_F(PVDialogTest, DismissDuringSlideInStillFinishes)
{
    TestDialog* dialog = showDialog(kDialogSideTop, kDialogSideBottom);
    advance(0.2f);
    dialog->setResult(4);
    dialog->dismiss();
    advance(0.3f);
    EXPECT_FALSE(dialog->isActive());  // the slide-in's end does not wake a dismissing dialog
    EXPECT_TRUE(recorder.events.empty());
    advance(0.2f);
    EXPECT_EQ(recorder.events, std::vector<std::string>{"dismiss 7 4"});
    EXPECT_TRUE(parent->isActive());
}

// The parent stays modal until the last of its dialogs is gone.
TEST_F(PVDialogTest, ParentWaitsForItsLastDialog)
{
    TestDialog* first = showDialog(kDialogSideHome, kDialogSideHome, 1);
    TestDialog* second = showDialog(kDialogSideHome, kDialogSideHome, 2);
    second->dismiss();
    EXPECT_FALSE(parent->isActive());
    EXPECT_FALSE(parent->hasKeyboardListener());
    first->dismiss();
    EXPECT_TRUE(parent->isActive());
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"dismiss 2 -1", "dismiss 1 -1"}));
}

// A delegate may show the next dialog from its report; the parent stays modal for it.
class ChainingDelegate : public PVDialogDelegate {
public:
    void dialogDidDismiss(int tag, int) override
    {
        reports.push_back(tag);
        if (tag == 1) {
            next = TestDialog::create(false, kDialogSideHome, kDialogSideHome);
            next->show(parent, this, 2, 255);
        }
    }
    PVLayer* parent = nullptr;
    TestDialog* next = nullptr;
    std::vector<int> reports;
};

TEST_F(PVDialogTest, DelegateCanShowTheNextDialog)
{
    ChainingDelegate chain;
    chain.parent = parent;
    TestDialog* first = TestDialog::create(false, kDialogSideHome, kDialogSideHome);
    first->show(parent, &chain, 1, 255);
    first->dismiss();
    ASSERT_NE(chain.next, nullptr);
    EXPECT_FALSE(parent->isActive());
    chain.next->dismiss();
    EXPECT_TRUE(parent->isActive());
    EXPECT_EQ(chain.reports, (std::vector<int>{1, 2}));
}

// A delegate may close the dialog under the one reporting (a menu closing once its question is
// answered); with both gone the parent takes input again.
class ClosingDelegate : public PVDialogDelegate {
public:
    void dialogDidDismiss(int tag, int) override
    {
        reports.push_back(tag);
        if (tag == 2) {
            under->dismiss();
        }
    }
    TestDialog* under = nullptr;
    std::vector<int> reports;
};

TEST_F(PVDialogTest, DelegateCanCloseTheDialogUnderIt)
{
    ClosingDelegate closer;
    closer.under = TestDialog::create(false, kDialogSideHome, kDialogSideHome);
    closer.under->show(parent, &closer, 1, 255);
    TestDialog* question = TestDialog::create(false, kDialogSideHome, kDialogSideHome);
    question->show(parent, &closer, 2, 255);
    question->dismiss();
    EXPECT_EQ(closer.reports, (std::vector<int>{2, 1}));
    EXPECT_TRUE(parent->isActive());
    EXPECT_TRUE(parent->hasKeyboardListener());
    EXPECT_EQ(parent->getChildByTag(1), nullptr);
    EXPECT_EQ(parent->getChildByTag(2), nullptr);
}

TEST_F(PVDialogTest, SecondShowIsIgnored)
{
    testsupport::LogCapture log;
    TestDialog* dialog = showDialog(kDialogSideHome, kDialogSideHome);
    dialog->show(parent, &recorder, 8, 255);
    EXPECT_TRUE(log.contains("already shown"));
    EXPECT_EQ(dialog->getDialogTag(), 7);
    int dialogs = 0;
    for (Node* child : parent->getChildren()) {
        dialogs += child == dialog ? 1 : 0;
    }
    EXPECT_EQ(dialogs, 1);
}

TEST_F(PVDialogTest, BaseDialogHasDimmedPanelAndTitle)
{
    TitledDialog* dialog = TitledDialog::create("Parvolux");
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->getDimLayer(), nullptr);
    EXPECT_EQ(dialog->getDimLayer()->getOpacity(), PVDialog::kDimOpacity);
    ASSERT_NE(dialog->getContent(), nullptr);
    EXPECT_EQ(dialog->getContent()->getContentSize().width, kDialogPanel.width);
    EXPECT_FLOAT_EQ(dialog->getTitleY(), kDialogPanel.height - 20);
    ASSERT_NE(dialog->getTitleLabel(), nullptr);
    EXPECT_EQ(dialog->getTitleLabel()->getString(), "Parvolux");
    EXPECT_EQ(dialog->getTitleLabel()->getSystemFontName(), "Helvetica-Bold");
    EXPECT_FLOAT_EQ(dialog->getTitleLabel()->getSystemFontSize(), 16);
}

}  // namespace
