#include "engine/foundation/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/__Dictionary.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/TableViewCell.h"
#include "game/data/LocalizeManager.h"
#include "game/data/ThemesManager.h"
#include "game/screens/LanguageMenu.h"
#include "game/screens/MenuIndex.h"
#include "game/screens/ThemesMenu.h"
#include "game/ui/ArrowTableView.h"
#include "game/ui/ArrowTableViewController.h"
#include "tests/screens/MenuTestSupport.h"
#include "tests/support/EveryLanguage.h"
#include "tests/support/TextInk.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;
using namespace engine::extension;

namespace {

class TableRows : public menutest::MenuFixture {
protected:
    // The first row whose centre lies inside the table's view, as the player sees the list.
    TableViewCell* visibleRow(ArrowTableView* table)
    {
        const Rect view(table->convertToWorldSpace(Vec2()), table->getViewSize());
        for (long row = 0; row < 64; ++row) {
            TableViewCell* cell = table->cellAtIndex(row);
            if (cell == nullptr) {
                continue;
            }
            const Size size = table->getDataSource()->tableCellSizeForIndex(table, row);
            const Vec2 centre = cell->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
            if (view.containsPoint(centre)) {
                return cell;
            }
        }
        return nullptr;
    }
};

// The row under a finger lights up while the finger is on it, on both lists that light their
// rows with a highlight child of their own tag.
TEST_F(TableRows, HighlightFollowsTheFinger)
{
    settleInstalledGame();
    const struct {
        int screen;
        int tag;
    } lists[] = {
        {kScreenThemes, ThemesMenu::kHighlightTag},
        {kScreenLanguage, LanguageMenu::kHighlightTag},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.screen);
        openMenus(list.screen);
        auto* menu = dynamic_cast<ArrowTableViewController*>(screen(list.screen));
        ASSERT_NE(menu, nullptr);
        ArrowTableView* table = menu->getTableView();
        ASSERT_NE(table, nullptr);
        TableViewCell* cell = visibleRow(table);
        ASSERT_NE(cell, nullptr);
        Node* highlight = cell->getChildByTag(list.tag);
        ASSERT_NE(highlight, nullptr);
        EXPECT_FALSE(highlight->isVisible());
        const Size size = table->getDataSource()->tableCellSizeForIndex(table, cell->getIdx());
        const Vec2 centre = cell->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
        finger(true, centre);
        EXPECT_TRUE(highlight->isVisible());
        // A finger that slides off the row leaves it unlit.
        finger(false, centre + Vec2(0, 1000));
        EXPECT_FALSE(highlight->isVisible());
    }
}

// Every theme marked new: in every language each row's title shows whole beside the "new"
// badge, clear of the icon, and ends before the row's selection mark; so does its description.
TEST_F(TableRows, ThemeTitlesShowBesideTheNewBadgeInEveryLanguage)
{
    settleInstalledGame();
    ThemesManager* themes = ThemesManager::getInstance();
    ASSERT_NE(themes, nullptr);
    std::string ids;
    for (size_t i = 0; i < themes->getThemeCount(); ++i) {
        ids += "<string>" +
               std::to_string(ThemesManager::themeIdOf(themes->getThemeAtIndex(static_cast<long>(i)))) +
               "</string>";
    }
    // The bundle's theme list with every id in its new list, found ahead of the bundle's own.
    FileUtils* files = FileUtils::getInstance();
    std::string list = files->getStringFromFile("themes.plist");
    const size_t key = list.find("<key>NewThemesIDs</key>");
    ASSERT_NE(key, std::string::npos);
    const size_t open = list.find("<array>", key);
    const size_t close = list.find("</array>", key);
    ASSERT_LT(open, close);
    list.replace(open + 7, close - open - 7, ids);
    const std::string folder = data->path() + "/every-theme-new/";
    ASSERT_TRUE(files->createDirectory(folder));
    ASSERT_TRUE(files->writeStringToFile(list, folder + "themes.plist"));
    std::vector<std::string> paths = files->getSearchPaths();
    paths.insert(paths.begin(), folder);
    files->setSearchPaths(paths);
    files->purgeCachedEntries();
    Singleton<ThemesManager>::destroyInstance();
    themes = ThemesManager::getInstance();
    ASSERT_NE(themes, nullptr);
    themes->setCurrentTheme(0);

    openMenus(kScreenThemes);
    auto* menu = dynamic_cast<ThemesMenu*>(screen(kScreenThemes));
    ASSERT_NE(menu, nullptr);
    ArrowTableView* table = menu->getTableView();
    testsupport::inEveryLanguage([&](const LanguageRecord&) {
        for (long row = 0; row < static_cast<long>(themes->getThemeCount()); ++row) {
            TableViewCell* cell = menu->tableCellAtIndex(table, row);
            ASSERT_NE(cell, nullptr);
            auto* title = dynamic_cast<Label*>(cell->getChildByTag(ThemesMenu::kTitleTag));
            Node* badge = cell->getChildByTag(ThemesMenu::kNewBadgeTag);
            Node* icon = cell->getChildByTag(ThemesMenu::kIconTag);
            Node* mark = cell->getChildByTag(ThemesMenu::kUnselectedTag);
            ASSERT_NE(title, nullptr);
            ASSERT_NE(badge, nullptr);
            ASSERT_NE(icon, nullptr);
            ASSERT_NE(mark, nullptr);
            ASSERT_TRUE(badge->isVisible());
            const Rect ink = testsupport::inkBox(title);
            const std::string name = "row " + std::to_string(row) + " \"" + title->getString() + "\"";
            ASSERT_GT(ink.size.width, 0.0f) << name;
            EXPECT_FALSE(testsupport::overlaps(ink, testsupport::worldBox(badge))) << name;
            EXPECT_FALSE(testsupport::overlaps(ink, testsupport::worldBox(icon))) << name;
            EXPECT_LE(ink.getMaxX(), testsupport::worldBox(mark).getMinX()) << name;
            // The description keeps a little apart from the selection mark too.
            auto* description = dynamic_cast<Label*>(cell->getChildByTag(ThemesMenu::kDescriptionTag));
            ASSERT_NE(description, nullptr);
            const Rect lines = testsupport::inkBox(description);
            ASSERT_GT(lines.size.width, 0.0f) << name;
            EXPECT_LE(lines.getMaxX() + 4, testsupport::worldBox(mark).getMinX())
                << name << " \"" << description->getString() << "\"";
        }
    });
}

}  // namespace
