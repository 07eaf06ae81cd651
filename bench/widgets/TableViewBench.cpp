#include <benchmark/benchmark.h>

#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/PoolManager.h"
#include "engine/widgets/TableView.h"

using namespace engine;
using engine::extension::TableView;
using engine::extension::TableViewCell;

namespace {

constexpr long kRows = 3000;
constexpr float kRowHeight = 44.0f;  // points
const Size kViewSize(320.0f, 400.0f);

class Rows : public extension::TableViewDataSource {
public:
    Size tableCellSizeForIndex(TableView*, long) override { return Size(320.0f, kRowHeight); }
    TableViewCell* tableCellAtIndex(TableView* table, long) override
    {
        TableViewCell* cell = table->dequeueCell();
        return cell != nullptr ? cell : TableViewCell::create();
    }
    long numberOfCellsInTableView(TableView*) override { return kRows; }
};

TableView* makeTable(Rows* rows)
{
    Director::getInstance();
    TableView* table = TableView::create(rows, kViewSize);
    table->retain();
    table->setVerticalFillOrder(TableView::TOP_DOWN);
    table->reloadData();
    return table;
}

void finish(TableView* table)
{
    table->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
}

// The pass at a still offset: the range is found and nothing changes.
void BM_TableVisibilityPassStill(benchmark::State& state)
{
    Rows rows;
    TableView* table = makeTable(&rows);
    table->setContentOffset(table->getContentOffset() + Vec2(0.0f, kRows * kRowHeight / 2.0f));
    for (auto _ : state) {
        table->scrollViewDidScroll(table);
    }
    benchmark::DoNotOptimize(table->getUsedCells().size());
    finish(table);
}
BENCHMARK(BM_TableVisibilityPassStill);

// A steady scroll of 7 points per pass down the 3,000 rows and back to the top: a row leaves
// and one comes in every few passes, through the free queue.
void BM_TableVisibilityPassScrolling(benchmark::State& state)
{
    Rows rows;
    TableView* table = makeTable(&rows);
    const float top = table->getContentOffset().y;
    const float bottom = 0.0f;
    constexpr float kStep = 7.0f;  // points per pass
    for (auto _ : state) {
        Vec2 offset = table->getContentOffset() + Vec2(0.0f, kStep);
        if (offset.y > bottom) {
            offset.y = top;
        }
        table->setContentOffset(offset);
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    benchmark::DoNotOptimize(table->getFreeCells().size());
    finish(table);
}
BENCHMARK(BM_TableVisibilityPassScrolling);

// Rebuilding every position and the visible cells, as a list screen does when entered.
void BM_TableReloadData(benchmark::State& state)
{
    Rows rows;
    TableView* table = makeTable(&rows);
    for (auto _ : state) {
        table->reloadData();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    finish(table);
}
BENCHMARK(BM_TableReloadData);

}  // namespace
