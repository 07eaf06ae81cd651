/*
 * Tests drive the menu screens through a shared fixture. openMenus brings a screen up, pressItem
 * fires a tagged item of that screen's main menu, advance runs the clock so slides and fades can
 * finish, and runningTutorial looks for the tutorial's play layer in the running scene. The cases
 * check several things: the tutorial chooser offers only relax and challenge; the settings'
 * tutorial button and a first-run play choice start the tutorial in the chosen mode and record
 * where it should return; an installed game skips it; credits lead back to settings; and lesson
 * rows hold their texts in every language.
 */
#include "engine/foundation/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/LocalizeManager.h"
#include "game/data/PlayMode.h"
#include "game/data/PlayerProfile.h"
#include "game/play/IngameTutorial.h"
#include "game/screens/GameModeMenu.h"
#include "game/screens/MenuIndex.h"
#include "game/screens/MenuScene.h"
#include "game/screens/SettingsMenu.h"
#include "game/screens/TutorialMenu.h"
#include "game/ui/GameModeMenuItem.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/MenuLayer.h"
#include "game/ui/NavigationBar.h"
#include "tests/screens/MenuTestSupport.h"
#include "tests/support/EveryLanguage.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class TutorialScreens : public menutest::MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        // Every case starts as an installed game, so play choices skip the tutorial unless a case
        // sets savedVersion back to zero.
        settleInstalledGame();
    }

    // An ASSERT failing here ends only this helper, as gtest's fatal assertions do in a void
    // function, so callers carry on and report later mismatches too.
    void pressItem(int screenIndex, int tag)
    {
        Menu* buttons = screen(screenIndex)->getMainMenu();
        ASSERT_NE(buttons, nullptr);
        auto* item = dynamic_cast<MenuItem*>(buttons->getChildByTag(tag));
        ASSERT_NE(item, nullptr) << "no item " << tag;
        item->activate();
    }

    // The tutorial's play layer once the fade has finished; null when play is not the tutorial.
    IngameTutorial* runningTutorial()
    {
        Scene* running = director->getRunningScene();
        if (running == nullptr) {
            return nullptr;
        }
        // Null as well when the child under that tag is some other layer, because the dynamic_cast
        // fails rather than misreading it.
        return dynamic_cast<IngameTutorial*>(running->getChildByTag(IngameTutorial::kLayerTag));
    }
};

TEST_F(TutorialScreens, TutorialMenuOffersOnlyRelaxAndChallenge)
{
    openMenus(kScreenTutorial);
    ASSERT_NE(dynamic_cast<TutorialMenu*>(screen(kScreenTutorial)), nullptr);
    Menu* chooser = screen(kScreenTutorial)->getMainMenu();
    ASSERT_NE(dynamic_cast<InGameTutorialModeMenu*>(chooser), nullptr);
    EXPECT_NE(chooser->getChildByTag(GameModeMenu::kRelaxItem), nullptr);
    EXPECT_NE(chooser->getChildByTag(GameModeMenu::kChallengeItem), nullptr);
    // The fixed-block choice, present on other mode screens, must be absent from the tutorial's
    // chooser.
    EXPECT_EQ(chooser->getChildByTag(GameModeMenu::kFixedBlockItem), nullptr);
    EXPECT_EQ(0, missingFrames());
}

TEST_F(TutorialScreens, SettingsTutorialButtonStartsTheTutorialInTheChosenMode)
{
    struct Case {
        int item;
        int mode;
    };
    // Each case starts from the other mode, so the choice is what sets it.
    const Case cases[] = {{GameModeMenu::kRelaxItem, kPlayModeRelax},
                          {GameModeMenu::kChallengeItem, kPlayModeChallenge}};
    AppGlobals* globals = AppGlobals::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Starting from the opposite mode means a stale profile value cannot pass for the
        // chooser's effect.
        const int other = c.mode == kPlayModeRelax ? kPlayModeChallenge : kPlayModeRelax;
        globals->getCurrentProfile()->setMode(other);
        globals->menuPlayMode = other;
        // Left over from a tutorial begun elsewhere; the settings' button resets it.
        globals->tutorialOrigin = IngameTutorial::kFromPuzzlesMode;
        openMenus(kScreenSettings);
        pressItem(kScreenSettings, SettingsMenu::kTutorialTag);
        // Half a second lets the slide from settings to the tutorial screen finish before the
        // screen is checked.
        advance(0.5f);
        ASSERT_EQ(kScreenTutorial, shownScreen());
        advance(0.3f);
        pressItem(kScreenTutorial, c.item);
        // The slide plus a second and a half also covers the scene change into play, so
        // runningTutorial sees the new scene.
        advance(MenuLayer::kSlideSeconds + 1.5f);
        EXPECT_NE(runningTutorial(), nullptr);
        // The profile, the global current mode and the menu's play mode are three separate stores,
        // and each must take the choice.
        EXPECT_EQ(c.mode, globals->getCurrentProfile()->getMode());
        EXPECT_EQ(c.mode, globals->getCurrentMode());
        EXPECT_EQ(c.mode, globals->menuPlayMode);
        // So the end of the tutorial returns to the settings.
        EXPECT_EQ(IngameTutorial::kFromSettings, globals->tutorialOrigin);
    }
}

TEST_F(TutorialScreens, CreditsShowTheirTitleAndGoBackToSettings)
{
    openMenus(kScreenCredits);
    ASSERT_EQ(kScreenCredits, shownScreen());
    MenuLayer* credits = screen(kScreenCredits);
    ASSERT_NE(dynamic_cast<CreditsMenu*>(credits), nullptr);
    ASSERT_NE(credits->getNavigationBar(), nullptr);
    EXPECT_EQ(credits->getMainMenu(), nullptr);
    pressEscape();
    advance(0.5f);
    EXPECT_EQ(kScreenSettings, shownScreen());
    EXPECT_EQ(0, missingFrames());
}

TEST_F(TutorialScreens, FirstRunPlayChoiceOpensTheTutorial)
{
    struct Case {
        int screenIndex;
        int item;
        int mode;
        int origin;
    };
    const Case cases[] = {
        {kScreenPlayMode, GameModeMenu::kRelaxItem, kPlayModeRelax, IngameTutorial::kFromPlayMode},
        {kScreenPlayMode, GameModeMenu::kChallengeItem, kPlayModeChallenge,
         IngameTutorial::kFromPlayMode},
        {kScreenPuzzlesMode, GameModeMenu::kRelaxItem, kPlayModeRelax,
         IngameTutorial::kFromPuzzlesMode},
    };
    AppGlobals* globals = AppGlobals::getInstance();
    for (const Case& c : cases) {
        // Folds the screen and the item into one number so a failure names its case.
        SCOPED_TRACE(c.screenIndex * 10 + c.item);
        // Nothing saved yet: the first run after installation.
        globals->savedVersion = 0;
        // Seeding the settings' origin means the expected origin can only come from the play
        // choice itself.
        globals->tutorialOrigin = IngameTutorial::kFromSettings;
        openMenus(c.screenIndex);
        ASSERT_EQ(c.screenIndex, shownScreen());
        pressItem(c.screenIndex, c.item);
        advance(MenuLayer::kSlideSeconds + 1.5f);
        EXPECT_NE(runningTutorial(), nullptr);
        EXPECT_EQ(c.mode, globals->getCurrentMode());
        EXPECT_EQ(c.origin, globals->tutorialOrigin);
    }
}

TEST_F(TutorialScreens, InstalledGamePlayChoiceSkipsTheTutorial)
{
    openMenus(kScreenPlayMode);
    pressItem(kScreenPlayMode, GameModeMenu::kRelaxItem);
    advance(MenuLayer::kSlideSeconds + 1.5f);
    Scene* running = director->getRunningScene();
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(runningTutorial(), nullptr);
    // Neither the tutorial nor a menu scene is running, so the choice went straight into play.
    EXPECT_EQ(dynamic_cast<MenuScene*>(running), nullptr);
}

// Each lesson's title and description, in every language, lie one over the other inside the
// lesson's row: the description's lines (three in some scripts before they were fitted) end
// above the row's foot and its separator, none of them cut.
TEST_F(TutorialScreens, LessonRowsHoldTheirTextsInEveryLanguage)
{
    openMenus(kScreenTutorial);
    Menu* chooser = screen(kScreenTutorial)->getMainMenu();
    ASSERT_NE(chooser, nullptr);
    // The lines a top-aligned label draws, from its box's top down, in world points.
    auto lines = [](LocalizeLabel* label, float* top, float* bottom) {
        // Clearing the height lets the label grow to all its lines. The measured height is the
        // full text, even where the fixed box would cut it.
        const Size box = label->getDimensions();
        label->setDimensions(box.width, 0);
        const float height = label->getContentSize().height;
        // The real box comes back before its top is taken, because a top-aligned label draws its
        // first line from that top.
        label->setDimensions(box.width, box.height);
        *top = label->convertToWorldSpace(Vec2(0, label->getContentSize().height)).y;
        *bottom = *top - height;
    };
    testsupport::inEveryLanguage([&](const LanguageRecord& language) {
        for (int tag : {GameModeMenu::kRelaxItem, GameModeMenu::kChallengeItem}) {
            Node* item = chooser->getChildByTag(tag);
            ASSERT_NE(item, nullptr);
            auto* title = dynamic_cast<LocalizeLabel*>(item->getChildByTag(GameModeMenuItem::kTitleTag));
            auto* description =
                dynamic_cast<LocalizeLabel*>(item->getChildByTag(GameModeMenuItem::kSubtitleTag));
            ASSERT_NE(title, nullptr);
            ASSERT_NE(description, nullptr);
            // What a language change does to the labels on the next entry.
            title->refresh();
            description->refresh();
            // The Thai font is used for the Thai language and for no other.
            EXPECT_EQ(language.suffix == LocalizeLabel::kThaiSuffix, description->isUsingThaiFont());
            float titleTop = 0, titleBottom = 0, top = 0, bottom = 0;
            lines(title, &titleTop, &titleBottom);
            lines(description, &top, &bottom);
            const float rowBottom = item->convertToWorldSpace(Vec2()).y;
            // The title's last line may overlap the description's top by half a point at most.
            EXPECT_GE(titleBottom + 0.5f, top) << title->getString();
            EXPECT_GE(bottom, rowBottom) << description->getString();
            // Cut by its own box otherwise.
            EXPECT_LE(top - bottom, description->getDimensions().height + 0.5f)
                << description->getString();
        }
    });
}

}  // namespace
