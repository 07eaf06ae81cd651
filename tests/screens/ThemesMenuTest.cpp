#include "engine/foundation/__Dictionary.h"
#include "engine/foundation/__String.h"
#include "engine/foundation/__Array.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/TableViewCell.h"
#include "game/app/AppGlobals.h"
#include "game/app/Config.h"
#include "game/play/ThemePreview.h"
#include "game/screens/MenuIndex.h"
#include "game/screens/ThemesMenu.h"
#include "game/ui/ArrowTableView.h"
#include "game/ui/ThemesManager.h"
#include "tests/screens/MenuTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace engine;
using namespace engine::extension;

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
