#include "engine/widgets/TableViewCell.h"
#include "game/app/AppGlobals.h"
#include "game/app/Config.h"
#include "game/app/Statistics.h"
#include "game/play/PlayMode.h"
#include "game/screens/AlertView.h"
#include "game/screens/MenuIndex.h"
#include "game/screens/StatisticsMenu.h"
#include "game/ui/LocalizeLabel.h"
#include "tests/screens/MenuTestSupport.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace engine::extension;

namespace {

class StatisticsScreen : public menutest::MenuFixture {
protected:
    std::string rowText(StatisticsMenu* menu, int row)
    {
        TableViewCell* cell = menu->getTableView()->cellAtIndex(row);
        auto* label = cell != nullptr
                          ? dynamic_cast<Label*>(cell->getChildByTag(StatisticsMenu::kTextTag))
                          : nullptr;
        return label != nullptr ? label->getString() : "";
    }

    AlertView* alertOf(Node* parent)
    {
        for (Node* child : parent->getChildren()) {
            if (auto* alert = dynamic_cast<AlertView*>(child)) {
                return alert;
            }
        }
        return nullptr;
    }
};

TEST_F(StatisticsScreen, RowsShowTheRecountedTexts)
{
    AppGlobals* globals = AppGlobals::getInstance();
    globals->setPuzzleRecord(0, kPackBeginner, kPlayModeRelax, 12);
    openMenus(kScreenStatistics);
    auto* menu = dynamic_cast<StatisticsMenu*>(screen(kScreenStatistics));
    ASSERT_NE(menu, nullptr);
    for (int row = 0; row < StatisticsMenu::kRowCount; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(globals->getStatisticsText(row), rowText(menu, row));
    }
    EXPECT_EQ(1u, globals->getSolvedCount(kPlayModeRelax));
    EXPECT_EQ(0, missingFrames());
}

TEST_F(StatisticsScreen, ResetOnlyAfterYesAndTheRowsFollow)
{
    AppGlobals* globals = AppGlobals::getInstance();
    globals->setPuzzleRecord(0, kPackBeginner, kPlayModeRelax, 12);
    openMenus(kScreenStatistics);
    auto* menu = dynamic_cast<StatisticsMenu*>(screen(kScreenStatistics));
    ASSERT_NE(menu, nullptr);
    const std::string solved = rowText(menu, 1);

    menu->resetButtonDidPress(nullptr);
    AlertView* alert = alertOf(menu);
    ASSERT_NE(alert, nullptr);
    alert->onKeyBack();  // the back key answers No
    advance(0.6f);
    EXPECT_EQ(12, globals->getPuzzleRecord(0, kPackBeginner, kPlayModeRelax));
    EXPECT_EQ(solved, rowText(menu, 1));

    menu->resetButtonDidPress(nullptr);
    alert = alertOf(menu);
    ASSERT_NE(alert, nullptr);
    alert->setResult(0);
    alert->dismiss();
    advance(0.6f);
    EXPECT_EQ(0, globals->getPuzzleRecord(0, kPackBeginner, kPlayModeRelax));
    EXPECT_EQ(0u, globals->getSolvedCount(kPlayModeRelax));
    EXPECT_EQ(globals->getStatisticsText(1), rowText(menu, 1));
    EXPECT_NE(solved, rowText(menu, 1));
    EXPECT_TRUE(menu->isActive());
}

}  // namespace
