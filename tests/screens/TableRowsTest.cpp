#include "engine/foundation/Director.h"
#include "engine/widgets/TableViewCell.h"
#include "game/screens/LanguageMenu.h"
#include "game/screens/MenuIndex.h"
#include "game/screens/ThemesMenu.h"
#include "game/ui/ArrowTableView.h"
#include "game/ui/ArrowTableViewController.h"
#include "tests/screens/MenuTestSupport.h"

#include <gtest/gtest.h>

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

    // A finger on the point, in the view's pixels (one per point, origin top left).
    void finger(bool down, const Vec2& world)
    {
        intptr_t ids[] = {7};
        float xs[] = {world.x};
        float ys[] = {480.0f - world.y};
        if (down) {
            view->GLView::handleTouchesBegin(1, ids, xs, ys);
        } else {
            view->GLView::handleTouchesEnd(1, ids, xs, ys);
        }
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

}  // namespace
