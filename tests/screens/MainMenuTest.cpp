/*
 * Tests the main menu's dialogs on a booted scene: the exit question raised by the back key, the
 * policy dialog that returns until it is accepted, the layout of the policy's link row in every
 * language, and the one-time reset when updating from an older saved version. accept marks the
 * install current so that only the dialog under test appears. dialogOn finds a dialog among the
 * main menu's direct children by its type, and pressPlay activates the play button through its
 * tags, as a touch would.
 */
#include "engine/foundation/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/Statistics.h"
#include "game/screens/MainMenu.h"
#include "game/screens/MenuIndex.h"
#include "game/screens/MenuScene.h"
#include "game/screens/PolicyDialog.h"
#include "game/ui/AlertView.h"
#include "tests/screens/MenuTestSupport.h"
#include "tests/support/EveryLanguage.h"
#include "tests/support/TextInk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

class MainMenuScreen : public menutest::MenuFixture {
protected:
    // Sets the version and policy preference that settleInstalledGame sets, without the theme
    // notice; call it before openMenus so the menus open with no policy dialog.
    void accept()
    {
        AppGlobals* globals = AppGlobals::getInstance();
        globals->savedVersion = globals->getVersionNumber();
        globals->config->setPreference("config_accept_policy", 1);
    }

    MainMenu* mainMenu() const { return dynamic_cast<MainMenu*>(screen(kScreenMain)); }

    // Searches only direct children and returns the first of that type, or nullptr when none is
    // attached.
    template <class Dialog>
    Dialog* dialogOn(Node* parent) const
    {
        for (Node* child : parent->getChildren()) {
            if (auto* dialog = dynamic_cast<Dialog*>(child)) {
                return dialog;
            }
        }
        return nullptr;
    }

    void pressPlay()
    {
        Node* buttons = mainMenu()->getChildByTag(MainMenu::kButtonMenuTag);
        dynamic_cast<MenuItem*>(buttons->getChildByTag(MainMenu::kPlayTag))->activate();
    }
};

TEST_F(MainMenuScreen, BackKeyAsksBeforeExitAndNoStays)
{
    accept();
    openMenus(kScreenMain);
    pressEscape();
    AlertView* question = dialogOn<AlertView>(mainMenu());
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(mainMenu()->isExitAlertShown());
    pressPlay();  // ignored while the question is up
    // Half a second is long enough for a slide to play out, yet the shown screen must still be the
    // main menu.
    advance(0.5f);
    EXPECT_EQ(kScreenMain, shownScreen());

    question->onKeyBack();  // No
    // After 0.6 s the question has closed, the menu is active again, and the same press now leads
    // to the play-mode screen.
    advance(0.6f);
    EXPECT_FALSE(mainMenu()->isExitAlertShown());
    EXPECT_TRUE(mainMenu()->isActive());
    pressPlay();
    advance(0.5f);
    EXPECT_EQ(kScreenPlayMode, shownScreen());
}

TEST_F(MainMenuScreen, PolicyComesBackUntilAccepted)
{
    // A fresh install: no saved version, the policy not accepted.
    openMenus(kScreenMain);
    // Without accept() the saved version is unset and the policy is unaccepted, so the menus open
    // with a PolicyDialog attached and the main menu inactive.
    PolicyDialog* policy = dialogOn<PolicyDialog>(mainMenu());
    ASSERT_NE(policy, nullptr);
    EXPECT_FALSE(mainMenu()->isActive());

    policy->onKeyBack();  // back on the policy asks whether to exit
    advance(0.6f);
    AlertView* question = dialogOn<AlertView>(mainMenu());
    ASSERT_NE(question, nullptr);
    question->onKeyBack();  // No: the policy again
    advance(0.6f);
    // The dialog is fetched again instead of trusting the earlier pointer.
    policy = dialogOn<PolicyDialog>(mainMenu());
    ASSERT_NE(policy, nullptr);

    // Acceptance goes through the handler with the dialog's own accept button as sender; the
    // preference must become 1, the dialog must leave and the menu must take input.
    policy->acceptButtonDidPress(policy->getButtonMenu()->getChildByTag(PolicyDialog::kAcceptTag));
    advance(0.6f);
    EXPECT_EQ(1, AppGlobals::getInstance()->config->getPreference("config_accept_policy"));
    EXPECT_TRUE(mainMenu()->isActive());
    EXPECT_EQ(nullptr, dialogOn<PolicyDialog>(mainMenu()));
    EXPECT_EQ(0, missingFrames());
}

// The policy notice's link row reads "Privacy Policy and Terms of Use." in English in every
// language: the "and" is drawn like the two links around it, in their face and size (not in
// the Thai face, which drew it larger), and the three stay apart on one line inside the panel.
TEST_F(MainMenuScreen, PolicyLinkRowIsOneEnglishLineInEveryLanguage)
{
    using testsupport::inkBox;
    using testsupport::overlaps;
    using testsupport::worldBox;
    accept();
    openMenus(kScreenMain);
    testsupport::inEveryLanguage([&](const LanguageRecord&) {
        // Each language gets a freshly created dialog, laid out with that language's fonts, and it
        // is removed at the end of the pass so the next language's lookups find only their own.
        PolicyDialog* policy = PolicyDialog::create(mainMenu(), 12, nullptr);
        ASSERT_NE(policy, nullptr);
        Node* panel = policy->getContent();
        Label* conjunction = testsupport::childLabel(panel, "and");
        ASSERT_NE(conjunction, nullptr);
        // row holds the ink boxes in reading order: the conjunction first, then the policy link,
        // then the terms link.
        std::vector<Rect> row{inkBox(conjunction)};
        for (int tag : {PolicyDialog::kPolicyLinkTag, PolicyDialog::kTermsLinkTag}) {
            auto* link = dynamic_cast<MenuItemLabel*>(policy->getButtonMenu()->getChildByTag(tag));
            ASSERT_NE(link, nullptr);
            auto* words = dynamic_cast<Label*>(link->getLabel());
            ASSERT_NE(words, nullptr);
            EXPECT_EQ(conjunction->getLabelType(), words->getLabelType());
            EXPECT_EQ(conjunction->getSystemFontName(), words->getSystemFontName());
            EXPECT_EQ(conjunction->getRenderingFontSize(), words->getRenderingFontSize());
            row.push_back(inkBox(words));
        }
        const Rect inside = worldBox(panel);
        // middle is the vertical centre of the conjunction's box; a box that lies across it is on
        // the same line.
        const float middle = (row[0].getMinY() + row[0].getMaxY()) / 2;
        for (size_t i = 0; i < row.size(); ++i) {
            // Both the lower-left and the upper-right corner must fall inside the panel's box in
            // the scene.
            EXPECT_TRUE(inside.containsPoint(row[i].origin) &&
                        inside.containsPoint(Vec2(row[i].getMaxX(), row[i].getMaxY())))
                << i;
            // One line: each box spans the others' middle height.
            EXPECT_LT(row[i].getMinY(), middle);
            EXPECT_GT(row[i].getMaxY(), middle);
            for (size_t j = i + 1; j < row.size(); ++j) {
                // Three boxes give three pairs, and no two may overlap.
                EXPECT_FALSE(overlaps(row[i], row[j])) << i << " over " << j;
            }
        }
        policy->removeFromParentAndCleanup(true);
    });
}

TEST_F(MainMenuScreen, UpdateFromOldVersionResetsOnce)
{
    AppGlobals* globals = AppGlobals::getInstance();
    globals->savedVersion = 0x01030000;  // 1.3.0.0
    globals->firstMenuEntry = true;
    globals->statistics->setValue("moves.count", 42);
    openMenus(kScreenMain);
    // Opening the menus with an older saved version clears the statistics, stores the current
    // version and shows an alert.
    EXPECT_EQ(0, globals->statistics->getValue("moves.count"));
    EXPECT_EQ(globals->getVersionNumber(), globals->savedVersion);
    EXPECT_NE(nullptr, dialogOn<AlertView>(mainMenu()));

    // The next arrival in the menus neither warns nor resets again.
    globals->statistics->setValue("moves.count", 7);
    // firstMenuEntry is set again so the second opening takes the same path; only the saved
    // version, which is now current, keeps it from resetting.
    globals->firstMenuEntry = true;
    openMenus(kScreenMain);
    EXPECT_EQ(7, globals->statistics->getValue("moves.count"));
    EXPECT_EQ(nullptr, dialogOn<AlertView>(mainMenu()));
}

}  // namespace
