/*
 * Tests the language menu in two layers: the static mapping between table rows and language ids
 * together with the scroll offset that brings a row to the top, and, on a booted menu scene, what
 * touching a row does. A touch must switch the current language, store it in the config, relabel
 * the navigation bar and move the check mark. The screen tests skip when the bundle has no
 * language 8 and set language 0 back before they end, because the LocalizeManager instance
 * outlives the fixture.
 */
#include "engine/widgets/TableViewCell.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/LocalizeManager.h"
#include "game/screens/LanguageMenu.h"
#include "game/screens/MenuIndex.h"
#include "game/ui/ArrowTableView.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/NavigationBar.h"
#include "tests/screens/MenuTestSupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace engine;
using namespace engine::extension;

namespace {

TEST(LanguageRows, EveryRowHasOneLanguageAndBack)
{
    std::set<int> seen;
    // Both directions are checked: each row yields an id no other row has, and that id maps back
    // to the same row, so the two functions invert each other over all kRowCount rows.
    for (int row = 0; row < LanguageMenu::kRowCount; ++row) {
        const int id = LanguageMenu::languageOfRow(row);
        EXPECT_TRUE(seen.insert(id).second) << "id " << id << " twice";
        EXPECT_EQ(row, LanguageMenu::rowOfLanguage(id));
    }
    // Ids with no row, and the row just past the end, both map to -1.
    for (int missing : {1, 14, 16, 99}) {
        EXPECT_EQ(-1, LanguageMenu::rowOfLanguage(missing)) << missing;
    }
    EXPECT_EQ(-1, LanguageMenu::languageOfRow(LanguageMenu::kRowCount));
    EXPECT_EQ(12, LanguageMenu::rowOfLanguage(8));
}

TEST(LanguageRows, ScrollPutsTheRowAtTheTopAsFarAsTheListAllows)
{
    const float h = 46;
    const float view = 4 * h;  // four rows in view, sixteen in the list
    // With h = 46 and a view of 184, row 0 is at the top at offset 184 − 16·46 = −552; each row
    // lower raises the offset by one row height, so row 5 gives −552 + 230 = −322.
    EXPECT_FLOAT_EQ(view - 16 * h, LanguageMenu::offsetForRow(0, h, view, true));
    EXPECT_FLOAT_EQ(view - 16 * h + 5 * h, LanguageMenu::offsetForRow(5, h, view, true));
    // The last rows cannot come higher than the end of the list.
    EXPECT_FLOAT_EQ(0, LanguageMenu::offsetForRow(15, h, view, true));
    // Row 12 reaches 0 exactly (−552 + 12·46); row 15 would give +138 and is held at 0 like every
    // later row.
    EXPECT_FLOAT_EQ(0, LanguageMenu::offsetForRow(12, h, view, true));
}

class LanguageScreen : public menutest::MenuFixture {};

TEST_F(LanguageScreen, ChoosingALanguageRelabelsTheScreenAndIsStored)
{
    LocalizeManager* texts = LocalizeManager::getInstance();
    const LanguageRecord japanese = texts->getLanguageById(8);
    if (japanese.id != 8) {
        GTEST_SKIP() << "the bundle has no language 8";
    }
    openMenus(kScreenLanguage);
    auto* menu = dynamic_cast<LanguageMenu*>(screen(kScreenLanguage));
    ASSERT_NE(menu, nullptr);
    const std::string before = menu->getNavigationBar()->getTitleLabel()->getString();
    ArrowTableView* table = menu->getTableView();
    const int row = LanguageMenu::rowOfLanguage(8);
    // A cell exists only for a row the table currently holds, so the menu scrolls to the row first
    // when it is out of view.
    TableViewCell* cell = table->cellAtIndex(row);
    if (cell == nullptr) {
        menu->scrollToRow(row);
        cell = table->cellAtIndex(row);
    }
    ASSERT_NE(cell, nullptr);
    menu->tableCellTouched(table, cell);

    EXPECT_EQ(8, texts->getCurrentLanguageId());
    EXPECT_EQ(8, AppGlobals::getInstance()->config->language);
    const std::string after = menu->getNavigationBar()->getTitleLabel()->getString();
    EXPECT_NE(before, after);
    // The title now reads the current language's text for "menu_language".
    EXPECT_EQ(texts->getString("menu_language", "Language"), after);
    // The check mark moved to the touched row.
    TableViewCell* chosen = table->cellAtIndex(row);
    ASSERT_NE(chosen, nullptr);
    EXPECT_TRUE(chosen->getChildByTag(LanguageMenu::kCheckTag)->isVisible());
    // Later tests start in language 0, which LanguageChange asserts before it opens any menu.
    texts->setLanguage(0);
}

TEST_F(LanguageScreen, OpensScrolledToTheCurrentLanguageRow)
{
    LocalizeManager* texts = LocalizeManager::getInstance();
    if (texts->getLanguageById(8).id != 8) {
        GTEST_SKIP() << "the bundle has no language 8";
    }
    // The language is set before openMenus, so the menu is built with language 8 already current.
    texts->setLanguage(8);
    openMenus(kScreenLanguage);
    auto* menu = dynamic_cast<LanguageMenu*>(screen(kScreenLanguage));
    // The row of language 8, not its place in the bundle's list, is in view.
    EXPECT_NE(nullptr, menu->getTableView()->cellAtIndex(LanguageMenu::rowOfLanguage(8)));
    texts->setLanguage(0);
}

}  // namespace
