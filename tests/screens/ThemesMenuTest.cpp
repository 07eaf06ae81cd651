#include "engine/foundation/Director.h"
#include "engine/foundation/__Array.h"
#include "engine/foundation/__String.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/__Dictionary.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/TableViewCell.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/LocalizeKeys.h"
#include "game/data/LocalizeManager.h"
#include "game/data/PlayMode.h"
#include "game/data/PlayerProfile.h"
#include "game/data/ThemesManager.h"
#include "game/screens/MenuIndex.h"
#include "game/screens/ThemePreview.h"
#include "game/screens/ThemesMenu.h"
#include "game/ui/ArrowTableView.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/MenuButton.h"
#include "tests/screens/MenuTestSupport.h"
#include "tests/support/EveryDevice.h"
#include "tests/support/EveryLanguage.h"
#include "tests/support/TextInk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sstream>
#include <set>
#include <string>

using namespace engine;
using namespace engine::extension;
using testsupport::worldBox;

namespace {

TEST(ThemeRows, ChosenRowIsCentredAsFarAsTheListAllows)
{
    // Ten rows of 96 points in a view of 265: top-down fill.
    const float h = 96;
    const float view = 265;
    EXPECT_FLOAT_EQ(view - 10 * h, ThemesMenu::offsetForRow(0, 10, h, view, true));
    EXPECT_FLOAT_EQ(0, ThemesMenu::offsetForRow(9, 10, h, view, true));
    const float middle = ThemesMenu::offsetForRow(5, 10, h, view, true);
    EXPECT_FLOAT_EQ((5 - 10) * 96 + 132 + 48, middle);
}

class ThemesScreen : public menutest::MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        themes = ThemesManager::getInstance();
        ASSERT_NE(themes, nullptr);
        ASSERT_GE(themes->getThemeCount(), 2u);
        menu = nullptr;
    }

    // Touches the row of the first theme that is not the current one; returns its id.
    int touchOtherTheme()
    {
        openMenus(kScreenThemes);
        menu = dynamic_cast<ThemesMenu*>(screen(kScreenThemes));
        EXPECT_NE(menu, nullptr);
        const int current = themes->getCurrentThemeId();
        for (long row = 0; row < static_cast<long>(themes->getThemeCount()); ++row) {
            const int id = ThemesManager::themeIdOf(themes->getThemeAtIndex(row));
            if (id == current) {
                continue;
            }
            menu->scrollToTheme(row);
            TableViewCell* cell = menu->getTableView()->cellAtIndex(row);
            EXPECT_NE(cell, nullptr);
            menu->tableCellTouched(menu->getTableView(), cell);
            return id;
        }
        return -1;
    }

    ThemePreview* preview() const
    {
        Node* scene = menu->getChildByTag(-1);
        (void)scene;
        for (Node* child : menu->getChildren()) {
            if (child->getLocalZOrder() == ThemesMenu::kPreviewZOrder) {
                for (Node* inner : child->getChildren()) {
                    if (auto* found = dynamic_cast<ThemePreview*>(inner)) {
                        return found;
                    }
                }
            }
        }
        return nullptr;
    }

    ThemesManager* themes = nullptr;
    ThemesMenu* menu = nullptr;
};

TEST_F(ThemesScreen, TouchingAnotherThemeStoresItAndPreviewsIt)
{
    const int chosen = touchOtherTheme();
    ASSERT_GE(chosen, 0);
    EXPECT_EQ(chosen, AppGlobals::getInstance()->config->themeId);
    EXPECT_EQ(chosen, themes->getCurrentThemeId());
    ThemePreview* shown = preview();
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(menu->isActive());
    EXPECT_EQ(0, missingFrames());

    // Close keeps the new theme and the list.
    shown->onKeyBack();
    advance(0.3f);
    EXPECT_EQ(nullptr, preview());
    EXPECT_TRUE(menu->isActive());
    EXPECT_EQ(kScreenThemes, shownScreen());
    EXPECT_EQ(chosen, AppGlobals::getInstance()->config->themeId);
}

// Both preview buttons speak the player's language (an English "Close" beside a translated
// "Play" reads as a leftover) and each caption stays inside its button.
TEST_F(ThemesScreen, PreviewButtonsAreTranslatedAndFitInEveryLanguage)
{
    LocalizeManager* texts = LocalizeManager::getInstance();
    testsupport::inEveryLanguage([&](const LanguageRecord&) {
        ASSERT_GE(touchOtherTheme(), 0);
        ThemePreview* shown = preview();
        ASSERT_NE(shown, nullptr);
        std::set<std::string> captions;
        std::function<void(Node*)> walk = [&](Node* node) {
            if (auto* button = dynamic_cast<MenuButton*>(node)) {
                LocalizeLabel* caption = button->getCaption();
                ASSERT_NE(caption, nullptr);
                captions.insert(caption->getString());
                EXPECT_LE(caption->getContentSize().width * caption->getScaleX(),
                          button->getContentSize().width)
                    << caption->getString();
            }
            for (Node* child : node->getChildren()) {
                walk(child);
            }
        };
        walk(shown->getParent());  // the buttons hang on the frame
        const std::set<std::string> expected = {
            texts->getString(kMenuPlay, "Play"),
            texts->getString(localizekeys::kThemePreviewClose, "Close")};
        EXPECT_EQ(expected, captions);
        shown->onKeyBack();
        advance(0.3f);
    });
}

// The frame hangs around the shrunken play screen on a phone and on a tablet (each in its own
// window size): its cells stay in the window and hang edge to edge, the background fills the
// opening with nothing sticking out past the frame, the board, the labels and the play row show
// whole inside the opening (on a tablet the bottom cell once covered the lower rows), and Play
// and Close sit side by side on the bottom cell. Relax shows the puzzle column alone; challenge
// adds the move counter's column and its backdrop.
TEST_F(ThemesScreen, PreviewShowsWholeInsideItsFrame)
{
    constexpr float kRail = 12;  // the middle cells' side rails, points
    const auto describe = [](const Rect& r) {
        std::ostringstream text;
        text << "(" << r.getMinX() << ", " << r.getMinY() << ")-(" << r.getMaxX() << ", "
             << r.getMaxY() << ")";
        return text.str();
    };
    for (int mode : {kPlayModeRelax, kPlayModeChallenge}) {
        SCOPED_TRACE(mode);
        AppGlobals::getInstance()->getCurrentProfile()->setMode(mode);
        testsupport::onEveryDevice([&](bool tablet) {
            // A tablet window shows 360 x 480 points of the 320 x 480 design, as the game's
            // fixed-height policy gives it.
            const Size win(tablet ? 360.0f : 320.0f, 480.0f);
            view->setDesignResolutionSize(win.width, win.height, ResolutionPolicy::FIXED_HEIGHT);
            director->onDesignResolutionChanged(win);
            ASSERT_GE(touchOtherTheme(), 0);
            ThemePreview* shown = preview();
            ASSERT_NE(shown, nullptr);
            Node* frame = shown->getParent();
            ASSERT_NE(frame, nullptr);
            Node* top = nullptr;
            std::vector<Node*> middles;
            for (int i = 0;; ++i) {
                Node* middle = frame->getChildByTag(i);
                if (middle == nullptr) {
                    break;
                }
                middles.push_back(middle);
            }
            for (Node* child : frame->getChildren()) {
                if (dynamic_cast<Sprite*>(child) != nullptr && !child->getChildren().empty()) {
                    top = child;  // the cell that carries the title
                }
            }
            Node* bottom = frame->getChildByTag(ThemePreview::kBottomCellTag);
            ASSERT_TRUE(top != nullptr && bottom != nullptr);
            EXPECT_EQ(tablet ? ThemePreview::kTabletMiddleCells : ThemePreview::kPhoneMiddleCells,
                      static_cast<int>(middles.size()));
            const Rect screen(0, 0, win.width, win.height);
            const Rect topBox = worldBox(top);
            const Rect bottomBox = worldBox(bottom);
            Rect above = topBox;
            for (Node* middle : middles) {
                const Rect box = worldBox(middle);
                EXPECT_NEAR(above.getMinY(), box.getMaxY(), 0.5f) << describe(box);
                above = box;
            }
            EXPECT_NEAR(above.getMinY(), bottomBox.getMaxY(), 0.5f) << describe(bottomBox);
            EXPECT_TRUE(screen.containsPoint(Vec2(topBox.getMinX(), topBox.getMaxY())) &&
                        screen.containsPoint(Vec2(bottomBox.getMaxX(), bottomBox.getMinY())))
                << "frame " << describe(topBox) << " .. " << describe(bottomBox);

            const Rect rails = worldBox(middles.front());
            const Rect opening(rails.getMinX() + kRail, bottomBox.getMaxY(),
                               rails.size.width - 2 * kRail,
                               topBox.getMinY() - bottomBox.getMaxY());
            ASSERT_NE(shown->getBackground(), nullptr);
            const Rect background = worldBox(shown->getBackground());
            constexpr float kEps = 0.01f;  // edges that meet by construction
            EXPECT_TRUE(background.getMinX() <= opening.getMinX() + kEps &&
                        background.getMaxX() >= opening.getMaxX() - kEps &&
                        background.getMinY() <= opening.getMinY() + kEps &&
                        background.getMaxY() >= opening.getMaxY() - kEps)
                << "background " << describe(background) << " leaves part of the opening "
                << describe(opening) << " black";
            EXPECT_TRUE(background.getMinY() >= bottomBox.getMinY() &&
                        background.getMaxY() <= topBox.getMaxY() &&
                        background.getMinX() >= rails.getMinX() &&
                        background.getMaxX() <= rails.getMaxX())
                << "background " << describe(background) << " sticks out of the frame";

            std::vector<std::pair<std::string, Node*>> pieces = {{"board", shown->getPuzzle()}};
            for (int tag : {ThemePreview::kPuzzleCaptionTag, ThemePreview::kPuzzleLabelTag,
                            ThemePreview::kPackLabelTag, ThemePreview::kMovesCaptionTag,
                            ThemePreview::kMovesLabelTag, ThemePreview::kRecordLabelTag}) {
                Node* label = shown->getChildByTag(tag);
                if (label != nullptr && label->isVisible()) {
                    pieces.emplace_back("label " + std::to_string(tag), label);
                }
            }
            // The play row, the arrows, the exit and the challenge backdrop: every picture on the
            // shrunken screen but its background.
            for (Node* child : shown->getChildren()) {
                if (child != shown->getBackground() && dynamic_cast<Sprite*>(child) != nullptr &&
                    child->isVisible()) {
                    pieces.emplace_back("picture", child);
                }
            }
            EXPECT_GE(pieces.size(), mode == kPlayModeChallenge ? 14u : 10u);
            for (const auto& piece : pieces) {
                ASSERT_NE(piece.second, nullptr) << piece.first;
                const Rect box = worldBox(piece.second);
                EXPECT_TRUE(
                    box.getMinX() >= opening.getMinX() && box.getMaxX() <= opening.getMaxX() &&
                    box.getMinY() >= opening.getMinY() && box.getMaxY() <= opening.getMaxY())
                    << piece.first << " " << describe(box) << " is not inside the opening "
                    << describe(opening);
            }
            std::vector<std::pair<std::string, Rect>> buttons;
            std::function<void(Node*)> walk = [&](Node* node) {
                if (auto* button = dynamic_cast<MenuButton*>(node)) {
                    buttons.emplace_back(button->getCaption()->getString(), worldBox(button));
                }
                for (Node* child : node->getChildren()) {
                    walk(child);
                }
            };
            walk(shown->getParent());  // the buttons hang on the frame
            ASSERT_EQ(2u, buttons.size());
            EXPECT_LT(buttons[0].second.getMaxX(), buttons[1].second.getMinX());
            for (const auto& button : buttons) {
                const Rect& box = button.second;
                EXPECT_TRUE(
                    box.getMinX() >= opening.getMinX() && box.getMaxX() <= opening.getMaxX() &&
                    box.getMinY() > bottomBox.getMinY() && box.getMaxY() < bottomBox.getMaxY())
                    << button.first << " " << describe(box) << " is not on the bottom cell "
                    << describe(bottomBox);
                // Large enough to take a finger.
                EXPECT_GE(box.size.height, 22.0f) << button.first;
            }
            // The board sits in the middle of the preview, as on the play screen.
            const Rect board = worldBox(shown->getPuzzle());
            EXPECT_NEAR(board.getMinX() + board.size.width / 2, win.width / 2, 0.5f)
                << describe(board);
            shown->onKeyBack();
            advance(0.3f);
        });
    }
}

TEST_F(ThemesScreen, PlayFromThePreviewLeadsToThePlayModes)
{
    ASSERT_GE(touchOtherTheme(), 0);
    menu->dialogDidDismiss(0, ThemePreview::kPlayResult);
    advance(0.5f);
    EXPECT_EQ(kScreenPlayMode, shownScreen());
    // Settings and themes enter from the right next time.
    EXPECT_EQ(0, screen(kScreenSettings)->getSlideCounter());
    EXPECT_EQ(0, screen(kScreenThemes)->getSlideCounter());
}

// Each test of one process starts as a program does: the stored theme's sheets are loaded
// though an earlier test's director took every sheet with it when it ended.
TEST_F(ThemesScreen, StoredThemeHasItsFramesInTheNextTestToo)
{
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        if (start > 0) {
            TearDown();
            SetUp();
        }
        __Dictionary* theme = themes->getCurrentTheme();
        ASSERT_NE(theme, nullptr);
        auto* sheets = dynamic_cast<__Array*>(theme->objectForKey("Resources"));
        ASSERT_NE(sheets, nullptr);
        ASSERT_GT(sheets->count(), 0);
        auto* sheet = dynamic_cast<__String*>(sheets->getObjectAtIndex(0));
        ASSERT_NE(sheet, nullptr);
        const ValueMap frames =
            FileUtils::getInstance()->getValueMapFromFile(sheet->getCString()).at("frames").asValueMap();
        ASSERT_FALSE(frames.empty());
        EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName(frames.begin()->first),
                  nullptr)
            << sheet->getCString();
    }
}

TEST_F(ThemesScreen, TouchingTheCurrentThemeOpensNothing)
{
    openMenus(kScreenThemes);
    menu = dynamic_cast<ThemesMenu*>(screen(kScreenThemes));
    const long row = static_cast<long>(themes->getCurrentThemeIndex());
    menu->scrollToTheme(row);
    TableViewCell* cell = menu->getTableView()->cellAtIndex(row);
    ASSERT_NE(cell, nullptr);
    menu->tableCellTouched(menu->getTableView(), cell);
    EXPECT_EQ(nullptr, preview());
    EXPECT_TRUE(menu->isActive());
}

}  // namespace
