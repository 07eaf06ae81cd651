// Every place the widgets call out to caller code, tried as a hostile caller would: each row
// calls an API that calls out, and the caller's code, inside that call, drops the object (or
// its parent, or a sibling), or re-enters the API. The widgets must go on without touching
// freed memory (the program runs under AddressSanitizer in the sanitizer build) and end the
// call with a state that matches what the caller left.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/scene/LayerColor.h"
#include "engine/widgets/EBTextInput.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/PageView.h"
#include "engine/widgets/PageViewIndicator.h"
#include "engine/widgets/Scale9Sprite.h"
#include "engine/widgets/ScrollViewBar.h"
#include "engine/widgets/TableView.h"
#include "engine/widgets/TextEditBox.h"
#include "engine/widgets/UIEditBoxImplIOS_objc.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetScrollView.h"
#include "tests/widgets/WidgetTestSupport.h"

namespace hostilewidgets {

using namespace engine;
using engine::extension::TableView;
using engine::extension::TableViewCell;
using engine::extension::TableViewDelegate;
using engine::ui::Layout;
using engine::ui::ListView;
using engine::ui::PageView;
using engine::ui::Widget;
using widgettest::Finger;
using WidgetScroll = engine::ui::ScrollView;
using Direction = Widget::FocusDirection;

// What a row may use of the running director: the scene, which is the only holder of what a
// row adds to it once a frame has passed, and the frames.
struct Stage {
    Scene* scene;
    std::function<void(int)> frames;
    std::ptrdiff_t before;  // the scene's own children (its camera)

    // What the row added to the scene and is still there.
    std::ptrdiff_t added() const { return scene->getChildrenCount() - before; }
};

struct Row {
    const char* name;  // a test name
    void (*act)(Stage&);
};

// ---- focus

// Widgets in the scene (a row of a horizontal layout when asked), the first one focused.
std::vector<Widget*> focusRow(Stage& stage, int count, Layout* row = nullptr)
{
    std::vector<Widget*> widgets;
    for (int i = 0; i < count; ++i) {
        Widget* widget = Widget::create();
        widget->setName("w" + std::to_string(i));
        if (row != nullptr) {
            row->addChild(widget);
        } else {
            stage.scene->addChild(widget);
        }
        widgets.push_back(widget);
    }
    if (row != nullptr) {
        stage.scene->addChild(row);
    }
    stage.frames(1);
    widgets[0]->requestFocus();
    return widgets;
}

// The focus handler every widget starts with, called from a callback that also drops one.
void moveFocusFlags(Widget* lost, Widget* gained)
{
    lost->setFocused(false);
    gained->setFocused(true);
}

void focusLosingDropsGaining(Stage& stage)
{
    auto w = focusRow(stage, 2);
    Widget* gaining = w[1];
    w[0]->onFocusChanged = [gaining](Widget*, Widget* gained) {
        if (gained == gaining) {
            gaining->removeFromParent();  // a popup that closes as focus moves
        }
    };
    gaining->requestFocus();
    EXPECT_FALSE(w[0]->isFocused());
    stage.frames(1);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), nullptr);  // the dropped widget let it go
}

void focusGainingDropsLosing(Stage& stage)
{
    auto w = focusRow(stage, 2);
    Widget* losing = w[0];
    Widget* gaining = w[1];
    gaining->onFocusChanged = [losing](Widget*, Widget*) { losing->removeFromParent(); };
    gaining->requestFocus();
    EXPECT_TRUE(gaining->isFocused());
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), gaining);
}

void focusLosingDropsItself(Stage& stage)
{
    auto w = focusRow(stage, 2);
    Widget* losing = w[0];
    losing->onFocusChanged = [losing](Widget* lost, Widget* gained) {
        moveFocusFlags(lost, gained);
        losing->removeFromParent();
    };
    w[1]->requestFocus();
    EXPECT_TRUE(w[1]->isFocused());
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), w[1]);
}

void focusGainingDropsItself(Stage& stage)
{
    auto w = focusRow(stage, 2);
    Widget* gaining = w[1];
    gaining->onFocusChanged = [gaining](Widget*, Widget*) { gaining->removeFromParent(); };
    gaining->requestFocus();
    stage.frames(1);
    EXPECT_NE(Widget::getCurrentFocusedWidget(), gaining);
}

void focusNavigationDropsTheAskingWidget(Stage& stage)
{
    auto w = focusRow(stage, 2);
    Widget* asking = w[0];
    Widget* next = w[1];
    asking->onNextFocusedWidget = [asking, next](Direction) {
        asking->removeFromParent();
        return next;
    };
    EXPECT_EQ(asking->findNextFocusedWidget(Direction::RIGHT, asking), next);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), next);
}

void focusStepAlongARowDropsTheGainingWidget(Stage& stage)
{
    Layout* row = Layout::create();
    row->setLayoutType(Layout::Type::HORIZONTAL);
    auto w = focusRow(stage, 3, row);
    Widget* gaining = w[1];
    w[0]->onFocusChanged = [gaining](Widget*, Widget* gained) {
        if (gained == gaining) {
            gaining->removeFromParent();
        }
    };
    Widget* answer = w[0]->findNextFocusedWidget(Direction::RIGHT, w[0]);
    EXPECT_EQ(answer, gaining);
    EXPECT_EQ(answer->getParent(), nullptr);  // the answer lives to the end of the frame
    EXPECT_EQ(row->getChildrenCount(), 2);
}

void focusPassedIntoALayoutDropsTheGainingChild(Stage& stage)
{
    // [w0, inner [w1, w2]]: moving right from w0 hands focus into the inner layout, whose
    // nearest child w1 gains it, and w0's callback drops w1 as it does.
    Layout* outer = Layout::create();
    outer->setLayoutType(Layout::Type::HORIZONTAL);
    Widget* first = Widget::create();
    outer->addChild(first);
    Layout* inner = Layout::create();
    inner->setLayoutType(Layout::Type::HORIZONTAL);
    outer->addChild(inner);
    Widget* gaining = Widget::create();
    inner->addChild(gaining);
    inner->addChild(Widget::create());
    stage.scene->addChild(outer);
    stage.frames(1);
    first->requestFocus();
    first->onFocusChanged = [gaining](Widget*, Widget* gained) {
        if (gained == gaining) {
            gaining->removeFromParent();
        }
    };
    EXPECT_EQ(first->findNextFocusedWidget(Direction::RIGHT, first), gaining);
    EXPECT_EQ(inner->getChildrenCount(), 1);
}

void focusTapDropsTheTappedWidget(Stage& stage)
{
    auto w = focusRow(stage, 2);
    Widget* tapped = w[1];
    tapped->setContentSize(Size(100.0f, 100.0f));
    tapped->setPosition(Vec2(100.0f, 100.0f));
    tapped->setTouchEnabled(true);
    tapped->onFocusChanged = [tapped](Widget* lost, Widget* gained) {
        moveFocusFlags(lost, gained);
        tapped->removeFromParent();
    };
    Finger finger(1);
    finger.down(100.0f, 100.0f);
    finger.up();
    EXPECT_EQ(stage.added(), 1);
}

// ---- touches and sizes

void clickDropsTheButton(Stage& stage)
{
    Widget* button = Widget::create();
    button->setContentSize(Size(100.0f, 100.0f));
    button->setPosition(Vec2(100.0f, 100.0f));
    button->setTouchEnabled(true);
    int clicks = 0;
    button->addClickEventListener([button, &clicks](Ref*) {
        ++clicks;
        button->removeFromParent();
    });
    stage.scene->addChild(button);
    stage.frames(1);
    Finger finger(1);
    finger.down(100.0f, 100.0f);
    finger.up();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(stage.added(), 0);
}

void itemPressDropsItsList(Stage& stage)
{
    ListView* list = ListView::create();
    list->setContentSize(Size(100.0f, 100.0f));
    Widget* item = Widget::create();
    item->setTouchEnabled(true);
    item->setContentSize(Size(100.0f, 50.0f));
    list->pushBackCustomItem(item);
    item->addTouchEventListener([list](Ref*, Widget::TouchEventType type) {
        if (type == Widget::TouchEventType::BEGAN) {
            list->removeFromParent();
        }
    });
    stage.scene->addChild(list);
    stage.frames(1);
    Finger finger(1);
    finger.down(50.0f, 80.0f);
    finger.up();
    EXPECT_EQ(stage.added(), 0);
}

// A widget of a class of this file, autoreleased as the engine's own are.
template <class Subclass>
Subclass* make()
{
    auto* widget = new (std::nothrow) Subclass();
    widget->init();
    widget->autorelease();
    return widget;
}

// Takes itself out of its parent when its size changes, once armed.
class LeavesOnResize : public Widget {
public:
    bool armed = false;

protected:
    void onSizeChanged() override
    {
        Widget::onSizeChanged();
        if (armed && getParent() != nullptr) {
            removeFromParent();
        }
    }
};

// Takes itself out of its parent as it refreshes its look for a draw, once armed.
class LeavesOnDraw : public Widget {
public:
    bool armed = false;

protected:
    void adaptRenderers() override
    {
        if (armed && getParent() != nullptr) {
            removeFromParent();
        }
    }
};

void lookHookLeavesItsParent(Stage& stage)
{
    LeavesOnDraw* leaving = make<LeavesOnDraw>();
    leaving->addChild(Widget::create());
    stage.scene->addChild(leaving);
    stage.frames(1);
    leaving->armed = true;
    stage.frames(1);
    EXPECT_EQ(stage.added(), 0);
}

void childSizeHookLeavesItsParent(Stage& stage)
{
    Widget* parent = Widget::create();
    parent->setContentSize(Size(100.0f, 100.0f));
    LeavesOnResize* leaving = make<LeavesOnResize>();
    leaving->ignoreContentAdaptWithSize(false);
    leaving->setSizeType(Widget::SizeType::PERCENT);
    leaving->setSizePercent(Vec2(0.5f, 0.5f));
    parent->addChild(leaving);
    Widget* sibling = Widget::create();
    parent->addChild(sibling);
    stage.scene->addChild(parent);
    stage.frames(1);
    leaving->armed = true;
    parent->setContentSize(Size(200.0f, 200.0f));
    EXPECT_EQ(parent->getChildrenCount(), 1);
    EXPECT_EQ(parent->getChildren().at(0), sibling);
}

// ---- list, page and scroll views: a listener told of the moved container drops the view

// A vertical view of 100 x 100 in the scene, closed by the first container move once armed.
struct Closing {
    WidgetScroll* view = nullptr;
    bool armed = false;
    int closed = 0;

    void watch(Stage& stage, WidgetScroll* watched)
    {
        view = watched;
        view->setContentSize(Size(100.0f, 100.0f));
        view->addEventListener([this](Ref*, WidgetScroll::EventType e) {
            if (armed && e == WidgetScroll::EventType::CONTAINER_MOVED && closed == 0) {
                ++closed;
                view->removeFromParent();
            }
        });
        stage.scene->addChild(view);
        stage.frames(1);  // laid out: the scene is now the view's only holder
        armed = true;
    }
};

void pushItems(ListView* list, int count)
{
    for (int i = 0; i < count; ++i) {
        Widget* item = Widget::create();
        item->setContentSize(Size(100.0f, 50.0f));
        list->pushBackCustomItem(item);
    }
}

template <void (*Then)(ListView*, Stage&)>
void listLaidOutThen(Stage& stage)
{
    Closing closing;
    ListView* list = ListView::create();
    closing.watch(stage, list);
    pushItems(list, 4);
    Then(list, stage);
    stage.frames(1);
    EXPECT_EQ(closing.closed, 1);
    EXPECT_EQ(stage.added(), 0);
}

void jumpToBottom(ListView* list, Stage&)
{
    list->jumpToBottom();
}
void jumpToPercent(ListView* list, Stage&)
{
    list->jumpToPercentVertical(50.0f);
}
void jumpToItem(ListView* list, Stage&)
{
    list->jumpToItem(3, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
}
void forceLayout(ListView* list, Stage&)
{
    list->forceDoLayout();
}
void drawFrame(ListView*, Stage& stage)
{
    stage.frames(1);
}

template <bool Indicator, void (*Then)(PageView*, Stage&)>
void pagesLaidOutThen(Stage& stage)
{
    Closing closing;
    PageView* pages = PageView::create();
    pages->setDirection(WidgetScroll::Direction::VERTICAL);
    pages->setIndicatorEnabled(Indicator);
    closing.watch(stage, pages);
    pages->addPage(Widget::create());
    pages->addPage(Widget::create());
    Then(pages, stage);
    stage.frames(1);
    EXPECT_EQ(closing.closed, 1);
    EXPECT_EQ(stage.added(), 0);
}

void scrollToPage(PageView* pages, Stage&)
{
    pages->scrollToItem(1);
}
void drawPages(PageView*, Stage& stage)
{
    stage.frames(1);
}

// Two lists side by side: the second one's layout, made as it is drawn, tells a listener of
// its moved container, which closes the first one, drawn already in that frame.
template <class First>
void drawnSiblingDropped(Stage& stage)
{
    widgettest::TestSource source(10, 50.0f);
    Node* first = nullptr;
    if constexpr (std::is_same_v<First, TableView>) {
        first = TableView::create(&source, Size(100.0f, 100.0f));
    } else {
        first = First::create();
        first->setContentSize(Size(100.0f, 100.0f));
    }
    stage.scene->addChild(first, 0);
    ListView* second = ListView::create();
    second->setContentSize(Size(100.0f, 100.0f));
    second->setPosition(Vec2(150.0f, 0.0f));
    bool armed = false;
    second->addEventListener([&armed, first](Ref*, WidgetScroll::EventType e) {
        if (armed && e == WidgetScroll::EventType::CONTAINER_MOVED) {
            armed = false;
            first->removeFromParent();
        }
    });
    stage.scene->addChild(second, 1);
    stage.frames(1);
    pushItems(second, 4);
    armed = true;
    stage.frames(1);
    EXPECT_EQ(stage.added(), 1);
}

void innerSizeDropsTheScrollView(Stage& stage)
{
    Closing closing;
    closing.watch(stage, WidgetScroll::create());
    closing.view->setInnerContainerSize(Size(100.0f, 300.0f));
    EXPECT_EQ(closing.closed, 1);
    EXPECT_EQ(stage.added(), 0);
}

void layoutMoveEmptiesTheList(Stage& stage)
{
    ListView* list = ListView::create();
    list->setContentSize(Size(100.0f, 100.0f));
    bool armed = false;
    list->addEventListener([&armed, list](Ref*, WidgetScroll::EventType e) {
        if (armed && e == WidgetScroll::EventType::CONTAINER_MOVED) {
            armed = false;
            list->removeAllItems();
        }
    });
    stage.scene->addChild(list);
    stage.frames(1);
    pushItems(list, 4);
    armed = true;
    list->jumpToBottom();
    stage.frames(1);
    // The layout the listener asked for by emptying the list is done at the next draw.
    EXPECT_TRUE(list->getItems().empty());
    EXPECT_EQ(list->getInnerContainerSize().height, 100.0f);
}

// ---- the table view's data source and delegate

// Rows of 50 points whose making and recycling can be made hostile.
class HostileSource : public widgettest::TestSource {
public:
    HostileSource() : TestSource(10, 50.0f) {}
    Size tableCellSizeForIndex(TableView* table, long idx) override
    {
        if (onSize && idx == onSizeOfRow) {
            auto act = onSize;
            onSize = nullptr;  // once
            act(table, idx);
        }
        return TestSource::tableCellSizeForIndex(table, idx);
    }
    TableViewCell* tableCellAtIndex(TableView* table, long idx) override
    {
        TableViewCell* cell = TestSource::tableCellAtIndex(table, idx);
        if (onCell) {
            auto act = onCell;
            onCell = nullptr;  // once
            act(table, idx);
        }
        return cell;
    }
    std::function<void(TableView*, long)> onCell;
    std::function<void(TableView*, long)> onSize;
    long onSizeOfRow = 0;  // the row whose size onSize is asked with
};

class HostileDelegate : public TableViewDelegate {
public:
    void tableCellTouched(TableView* table, TableViewCell* cell) override
    {
        taps.push_back(cell->getIdx());
        fire(touched, table);
    }
    void tableCellHighlight(TableView* table, TableViewCell*) override { fire(highlight, table); }
    void tableCellUnhighlight(TableView* table, TableViewCell*) override
    {
        fire(unhighlight, table);
    }
    void tableCellWillRecycle(TableView* table, TableViewCell*) override
    {
        fire(recycle, table);
    }

    std::function<void(TableView*)> touched;
    std::function<void(TableView*)> highlight;
    std::function<void(TableView*)> unhighlight;
    std::function<void(TableView*)> recycle;
    std::vector<long> taps;  // the rows tapped

private:
    static void fire(std::function<void(TableView*)>& act, TableView* table)
    {
        if (act) {
            auto once = act;
            act = nullptr;
            once(table);
        }
    }
};

struct TableStage {
    HostileSource source;
    HostileDelegate delegate;
    TableView* table = nullptr;

    // A 100 x 200 top-down table at (50, 100) showing rows 0 to 4, held by the scene only.
    void make(Stage& stage)
    {
        table = TableView::create(&source, Size(100.0f, 200.0f));
        table->setDelegate(&delegate);
        table->setPosition(Vec2(50.0f, 100.0f));
        table->setVerticalFillOrder(TableView::TOP_DOWN);
        stage.scene->addChild(table);
        table->reloadData();
        stage.frames(1);
    }

    // Leaves cells in the free queue, so that the data source's next cells are not the last
    // ones recycled: the rows are shown shorter, then as before.
    void spareCells()
    {
        const std::vector<float> rows = source.extents;
        source.extents.assign(rows.size(), 25.0f);
        table->reloadData();
        source.extents = rows;
        table->reloadData();
    }

    // A delegate's act: the data now has this many rows, and the table is reloaded.
    std::function<void(TableView*)> reloadWithRows(size_t rows)
    {
        return [this, rows](TableView* reloaded) {
            source.extents.resize(rows);
            reloaded->reloadData();
        };
    }
};

void drop(TableView* table)
{
    table->removeFromParent();
}

// The cells in use are one per row of the visible range, each in the container where its row
// starts; the free cells are out of the container and belong to no row.
void expectCellsMatchTheData(TableView* table, const std::vector<long>& visible)
{
    EXPECT_EQ(widgettest::usedIndices(table), visible);
    std::set<long> seen;
    for (TableViewCell* cell : table->getUsedCells()) {
        EXPECT_TRUE(seen.insert(cell->getIdx()).second) << "two cells for row " << cell->getIdx();
        EXPECT_EQ(cell->getParent(), table->getContainer());
        EXPECT_EQ(table->cellAtIndex(cell->getIdx()), cell);
    }
    std::set<TableViewCell*> freed;
    for (TableViewCell* cell : table->getFreeCells()) {
        EXPECT_EQ(cell->getIdx(), -1);
        EXPECT_EQ(cell->getParent(), nullptr);
        EXPECT_TRUE(freed.insert(cell).second) << "a cell twice in the free queue";
    }
    // Nothing else shows a row: every cell in the container is one of those in use.
    std::set<long> shown;
    for (engine::Node* child : table->getContainer()->getChildren()) {
        auto* cell = dynamic_cast<TableViewCell*>(child);
        if (cell != nullptr) {
            EXPECT_TRUE(shown.insert(cell->getIdx()).second) << "row " << cell->getIdx()
                                                             << " shown twice";
        }
    }
    EXPECT_EQ(shown.size(), table->getUsedCells().size());
}

void updateCellDataSourceDropsTable(Stage& stage)
{
    TableStage t;
    t.make(stage);
    t.source.onCell = [](TableView* table, long) { drop(table); };
    t.table->updateCellAtIndex(2);
    EXPECT_EQ(stage.added(), 0);
}

void updateCellDelegateDropsTableAsTheOldCellIsRecycled(Stage& stage)
{
    TableStage t;
    t.make(stage);
    t.delegate.recycle = drop;
    t.table->updateCellAtIndex(2);
    EXPECT_EQ(stage.added(), 0);
}

void updateCellDataSourceReloadsWithFewerRows(Stage& stage)
{
    TableStage t;
    t.make(stage);
    t.source.onCell = [&t](TableView* table, long) {
        t.source.extents.resize(3);
        table->reloadData();
    };
    t.table->updateCellAtIndex(4);
    expectCellsMatchTheData(t.table, {0, 1, 2});
}

void updateCellDataSourceReloads(Stage& stage)
{
    TableStage t;
    t.make(stage);
    t.source.onCell = [](TableView* table, long) { table->reloadData(); };
    t.table->updateCellAtIndex(4);
    expectCellsMatchTheData(t.table, {0, 1, 2, 3, 4});
}

// The delegate told that a cell goes refills that cell's own row: the cell is recycled inside
// its own recycling, and the outer recycling must not free it a second time.
void updateCellDelegateUpdatesTheSameRowAsItIsRecycled(Stage& stage)
{
    TableStage t;
    t.make(stage);
    t.spareCells();
    t.delegate.recycle = [](TableView* table) { table->updateCellAtIndex(2); };
    t.table->updateCellAtIndex(2);
    expectCellsMatchTheData(t.table, {0, 1, 2, 3, 4});
}

void scrollPassDelegateUpdatesTheRowItRecycles(Stage& stage)
{
    TableStage t;
    t.make(stage);
    t.spareCells();
    t.delegate.recycle = [](TableView* table) { table->updateCellAtIndex(0); };
    t.table->setContentOffset(t.table->getContentOffset() + Vec2(0.0f, 75.0f));
    expectCellsMatchTheData(t.table, {1, 2, 3, 4, 5});
}

// The data changes and a row is refilled while the reload frees its old cells: the reload
// measures the new data and places every row where the new data puts it.
void reloadDelegateUpdatesARowAsACellIsRecycled(Stage& stage)
{
    TableStage t;
    t.make(stage);
    t.delegate.recycle = [&t](TableView* table) {
        t.source.extents.assign(12, 30.0f);
        table->updateCellAtIndex(1);
    };
    t.table->reloadData();
    expectCellsMatchTheData(t.table, {0, 1, 2, 3, 4, 5, 6});
    const float height = 12 * 30.0f;
    for (TableViewCell* cell : t.table->getUsedCells()) {
        EXPECT_EQ(cell->getPositionY(), height - 30.0f * (cell->getIdx() + 1))
            << "row " << cell->getIdx();
    }
}

void reloadDataSourceReloadsAsItMeasures(Stage& stage)
{
    TableStage t;
    t.make(stage);
    t.source.onSizeOfRow = 5;
    t.source.onSize = [&t](TableView* table, long) {
        t.source.extents.assign(12, 30.0f);  // more rows, and shorter
        table->reloadData();
    };
    t.table->reloadData();
    expectCellsMatchTheData(t.table, {0, 1, 2, 3, 4, 5, 6});
    const float height = 12 * 30.0f;
    EXPECT_EQ(t.table->getContentSize().height, height);
    for (TableViewCell* cell : t.table->getUsedCells()) {
        // Top-down: row i's top edge lies i rows below the container's top.
        EXPECT_EQ(cell->getPositionY(), height - 30.0f * (cell->getIdx() + 1))
            << "row " << cell->getIdx();
    }
}

void scrollPassDataSourceReloads(Stage& stage)
{
    TableStage t;
    t.make(stage);
    t.source.onCell = [](TableView* table, long) { table->reloadData(); };
    t.table->setContentOffset(t.table->getContentOffset() + Vec2(0.0f, 175.0f));
    expectCellsMatchTheData(t.table, {0, 1, 2, 3, 4});  // the reload went back to the top
}

void scrollPassDelegateReloadsAsACellIsRecycled(Stage& stage)
{
    TableStage t;
    t.make(stage);
    t.delegate.recycle = [](TableView* table) { table->reloadData(); };
    t.table->setContentOffset(t.table->getContentOffset() + Vec2(0.0f, 175.0f));
    expectCellsMatchTheData(t.table, {0, 1, 2, 3, 4});
}

void scrollPassDataSourceDropsTable(Stage& stage)
{
    TableStage t;
    t.make(stage);
    t.source.onCell = [](TableView* table, long) { drop(table); };
    t.table->setContentOffset(t.table->getContentOffset() + Vec2(0.0f, 175.0f));
    EXPECT_EQ(stage.added(), 0);
}

void reloadDelegateReloadsAsACellIsRecycled(Stage& stage)
{
    TableStage t;
    t.make(stage);
    t.table->setContentOffset(t.table->getContentOffset() + Vec2(0.0f, 75.0f));
    t.delegate.recycle = t.reloadWithRows(2);
    t.table->reloadData();
    expectCellsMatchTheData(t.table, {0, 1});
}

void reloadDelegateDropsTable(Stage& stage)
{
    TableStage t;
    t.make(stage);
    t.delegate.recycle = drop;
    t.table->reloadData();
    EXPECT_EQ(stage.added(), 0);
}

void highlightDropsTable(Stage& stage)
{
    TableStage t;
    t.make(stage);
    t.delegate.highlight = drop;
    Finger finger(1);
    finger.down(100.0f, 280.0f);
    finger.move(100.0f, 280.0f - widgettest::kPastThreshold);
    finger.up();
    EXPECT_EQ(stage.added(), 0);
}

void touchedReloads(Stage& stage)
{
    TableStage t;
    t.make(stage);
    t.delegate.touched = t.reloadWithRows(4);
    Finger finger(1);
    finger.down(100.0f, 280.0f);
    finger.up();
    expectCellsMatchTheData(t.table, {0, 1, 2, 3});
}

void unhighlightReloadsBeforeTheTap(Stage& stage)
{
    TableStage t;
    t.make(stage);
    t.delegate.unhighlight = t.reloadWithRows(3);
    Finger finger(1);
    finger.down(100.0f, 125.0f);  // row 3, which the reload takes away
    finger.up();
    for (long row : t.delegate.taps) {
        EXPECT_GE(row, 0) << "a tap on a cell that shows no row";
    }
    expectCellsMatchTheData(t.table, {0, 1, 2});
}

void unhighlightLetsTheDelegateGo(Stage& stage)
{
    TableStage t;
    t.make(stage);
    t.delegate.unhighlight = [](TableView* table) { table->setDelegate(nullptr); };
    Finger finger(1);
    finger.down(100.0f, 280.0f);
    finger.up();
    EXPECT_TRUE(t.delegate.taps.empty());
}

// Drops the view it hears of as it zooms.
class ClosingOnZoom : public engine::extension::ScrollViewDelegate {
public:
    void scrollViewDidZoom(engine::extension::ScrollView* view) override
    {
        ++zooms;
        view->removeFromParent();
    }
    int zooms = 0;
};

void zoomDropsTheView(Stage& stage)
{
    ClosingOnZoom closing;
    auto* view = engine::extension::ScrollView::create(Size(100.0f, 100.0f));
    view->setContentSize(Size(200.0f, 200.0f));
    view->setMinScale(0.5f);
    view->setMaxScale(2.0f);
    view->setDelegate(&closing);
    stage.scene->addChild(view);
    stage.frames(1);
    view->setZoomScale(1.5f);
    EXPECT_EQ(closing.zooms, 1);
    EXPECT_EQ(stage.added(), 0);
}

// ---- the edit box

// Lets go of the editor (the platform object that owns the text field) as editing begins or
// ends, as a dialog closed from those callbacks does.
class LettingGo : public engine::ui::TextEditBoxDelegate {
public:
    void editingBegan(engine::ui::TextEditBox*) override { letGo(began); }
    void editingEnded(engine::ui::TextEditBox*) override { letGo(ended); }

    engine::ui::UIEditBoxImplIOS_objc* editor = nullptr;  // one reference, until let go
    bool began = false;
    bool ended = false;

private:
    void letGo(bool when)
    {
        if (when && editor != nullptr) {
            editor->release();
            editor = nullptr;
        }
    }
};

template <bool AsEditingBegins>
void editorLetGo(Stage& stage)
{
    using engine::ui::TextEditBox;
    using engine::ui::UIEditBoxImplIOS_objc;
    LettingGo delegate;
    TextEditBox* box = TextEditBox::create();
    box->retain();
    box->setDelegate(&delegate);
    box->setImpl(std::make_unique<engine::ui::TextEditBoxImpl>(box));
    UIEditBoxImplIOS_objc* editor =
        UIEditBoxImplIOS_objc::create(Rect(10.0f, 10.0f, 200.0f, 30.0f), box->getImpl());
    editor->retain();
    editor->setInputMode(UIEditBoxImplIOS_objc::kInputModeSingleLine);
    delegate.editor = editor;
    stage.frames(1);  // the delegate's reference is now the editor's only one
    delegate.began = AsEditingBegins;
    delegate.ended = !AsEditingBegins;
    editor->openKeyboard();
    if (!AsEditingBegins) {
        editor->closeKeyboard();
    }
    EXPECT_EQ(delegate.editor, nullptr);
    EXPECT_EQ(stage.added(), 0);  // the field left the scene with its editor
    box->release();
}

// ---- the parts a widget made: a caller takes one out of the tree, or keeps one past the widget
// (a protected child leaves only through its parent's protected-child calls: removeFromParent
// looks among the ordinary children)

// A vertical scroll view of 100 x 100 over content of 100 x 300, in the scene and laid out.
WidgetScroll* scrollingView(Stage& stage)
{
    WidgetScroll* view = WidgetScroll::create();
    view->setContentSize(Size(100.0f, 100.0f));
    view->setInnerContainerSize(Size(100.0f, 300.0f));
    stage.scene->addChild(view);
    stage.frames(1);
    return view;
}

void takeEveryPart(WidgetScroll* view)
{
    view->removeAllProtectedChildren();
}
void takeTheInnerContainer(WidgetScroll* view)
{
    view->removeProtectedChild(view->getInnerContainer());
}
void takeTheScrollBar(WidgetScroll* view)
{
    view->removeProtectedChild(view->getVerticalScrollBar());
}
void takeTheScrollBarsParts(WidgetScroll* view)
{
    view->getVerticalScrollBar()->removeAllProtectedChildren();
}

void jumpToTheBottom(WidgetScroll* view, Stage&)
{
    view->jumpToBottom();
}
void scrollToTheBottom(WidgetScroll* view, Stage& stage)
{
    view->scrollToBottom(0.1f, false);
    stage.frames(10);
}
void dragUp(WidgetScroll*, Stage&)
{
    Finger finger(1);
    finger.down(50.0f, 50.0f);
    finger.move(50.0f, 50.0f + widgettest::kPastThreshold);
    finger.move(50.0f, 50.0f + 2.0f * widgettest::kPastThreshold);
    finger.up();
}
void addAChild(WidgetScroll* view, Stage& stage)
{
    view->addChild(Widget::create());
    stage.frames(1);
}
void resize(WidgetScroll* view, Stage& stage)
{
    view->setContentSize(Size(80.0f, 120.0f));
    stage.frames(1);
}
void cloneTheView(WidgetScroll* view, Stage&)
{
    EXPECT_NE(view->clone(), nullptr);
}
void dropTheView(WidgetScroll* view, Stage& stage)
{
    view->removeFromParent();
    stage.frames(1);
}

// Takes parts out of a widget, lets a frame pass (which frees them unless the widget holds
// them), then uses the widget: it goes on with its parts detached, reading no freed memory and
// putting nothing back. The row's own reference ends last, so that a widget the use dropped
// is freed by its release.
template <class Made, void (*TakeOut)(Made*), void (*Use)(Made*, Stage&)>
void partsTakenOutThen(Stage& stage, Made* widget)
{
    TakeOut(widget);
    stage.frames(1);
    const std::ptrdiff_t left = widget->getProtectedChildren().size();
    widget->retain();
    Use(widget, stage);
    EXPECT_EQ(widget->getProtectedChildren().size(), left);
    widget->release();
}

template <void (*TakeOut)(WidgetScroll*), void (*Use)(WidgetScroll*, Stage&)>
void scrollViewPartTakenOutThen(Stage& stage)
{
    partsTakenOutThen<WidgetScroll, TakeOut, Use>(stage, scrollingView(stage));
}

// A layout of 100 x 100 in the scene with a background part of each kind it makes.
Layout* backgroundLayout(Stage& stage, Layout::BackGroundColorType colorType)
{
    Layout* layout = Layout::create();
    layout->setContentSize(Size(100.0f, 100.0f));
    layout->setBackGroundColorType(colorType);
    layout->setBackGroundImageScale9Enabled(true);
    stage.scene->addChild(layout);
    stage.frames(1);
    return layout;
}

void takeTheColor(Layout* layout)
{
    layout->removeProtectedChild(layout->getBackGroundColorRender());
}
void takeTheGradient(Layout* layout)
{
    layout->removeProtectedChild(layout->getBackGroundGradientRender());
}
void takeTheImage(Layout* layout)
{
    layout->removeProtectedChild(layout->getBackGroundImage());
}
void takeEveryBackground(Layout* layout)
{
    layout->removeAllProtectedChildren();
}

void resizeTheLayout(Layout* layout, Stage& stage)
{
    layout->setContentSize(Size(150.0f, 50.0f));
    stage.frames(1);
}
void recolour(Layout* layout, Stage&)
{
    layout->setBackGroundColor(Color3B::RED);
    layout->setBackGroundColor(Color3B::RED, Color3B::BLUE);
    layout->setBackGroundColorOpacity(100);
    layout->setBackGroundColorVector(Vec2(1.0f, 0.0f));
    layout->setBackGroundImageCapInsets(Rect(1.0f, 1.0f, 2.0f, 2.0f));
}
void dropTheLayout(Layout* layout, Stage& stage)
{
    layout->removeFromParent();
    stage.frames(1);
}

template <Layout::BackGroundColorType ColorType, void (*TakeOut)(Layout*),
          void (*Use)(Layout*, Stage&)>
void backgroundTakenOutThen(Stage& stage)
{
    partsTakenOutThen<Layout, TakeOut, Use>(stage, backgroundLayout(stage, ColorType));
}

// A page view of 100 x 100 with two pages and its dots, in the scene.
PageView* pagesWithDots(Stage& stage)
{
    PageView* pages = PageView::create();
    pages->setContentSize(Size(100.0f, 100.0f));
    pages->setIndicatorEnabled(true);
    pages->addPage(Widget::create());
    pages->addPage(Widget::create());
    stage.scene->addChild(pages);
    stage.frames(1);
    return pages;
}

void takeTheIndicator(PageView* pages)
{
    pages->removeProtectedChild(pages->getIndicator());
}
void takeEveryPagePart(PageView* pages)
{
    pages->removeAllProtectedChildren();
}
void takeTheIndicatorsMarker(PageView* pages)
{
    pages->getIndicator()->removeAllProtectedChildren();
}

void addAPage(PageView* pages, Stage& stage)
{
    pages->addPage(Widget::create());
    stage.frames(1);
}
void turnThePage(PageView* pages, Stage& stage)
{
    pages->scrollToItem(1);
    stage.frames(90);
}
void turnTheDirection(PageView* pages, Stage& stage)
{
    pages->setDirection(WidgetScroll::Direction::VERTICAL);
    pages->setIndicatorPositionAsAnchorPoint(Vec2(0.5f, 0.5f));
    stage.frames(1);
}
void dotsOffThenDrop(PageView* pages, Stage& stage)
{
    pages->setIndicatorEnabled(false);
    pages->removeFromParent();
    stage.frames(1);
}

template <void (*TakeOut)(PageView*), void (*Use)(PageView*, Stage&)>
void pagePartTakenOutThen(Stage& stage)
{
    partsTakenOutThen<PageView, TakeOut, Use>(stage, pagesWithDots(stage));
}

// A scroll bar a caller kept past its view: what it is asked afterwards reaches no view.
void scrollBarKeptPastItsView(Stage& stage)
{
    WidgetScroll* view = scrollingView(stage);
    engine::ui::ScrollViewBar* bar = view->getVerticalScrollBar();
    bar->retain();
    view->removeFromParent();
    stage.frames(1);  // the view is freed
    const Vec2 place = bar->getPosition();
    bar->onScrolled(Vec2(0.0f, 10.0f));
    EXPECT_TRUE(bar->getPosition().equals(place));  // nothing to follow
    bar->onTouchBegan();
    bar->onTouchEnded();
    stage.scene->addChild(bar);  // shown where the caller puts it, on its own
    stage.frames(2);
    bar->removeFromParent();
    bar->release();
}

// A bar a caller made for a view and put elsewhere, kept past the view.
void madeScrollBarKeptPastItsView(Stage& stage)
{
    WidgetScroll* view = scrollingView(stage);
    engine::ui::ScrollViewBar* bar =
        engine::ui::ScrollViewBar::create(view, engine::ui::ScrollViewBar::kVertical);
    stage.scene->addChild(bar);
    view->removeFromParent();
    stage.frames(1);
    bar->onScrolled(Vec2());
    EXPECT_EQ(stage.added(), 1);
}

// The text field draws its text as a child sprite, which a caller may take out.
void textFieldSpriteTakenOut(Stage& stage)
{
    auto* field = engine::ui::EBSingleLineTextField::create(Rect(0.0f, 0.0f, 200.0f, 40.0f));
    stage.scene->addChild(field);
    field->eb_setFont(engine::ui::EBFont{"Helvetica", 20.0f});
    field->eb_setText("one");
    ASSERT_EQ(field->getChildrenCount(), 1);
    field->removeAllChildren();
    stage.frames(1);
    field->eb_setText("two");
    EXPECT_EQ(field->getChildrenCount(), 1);  // the new text, drawn
    field->eb_setPlaceholder("none");
    stage.frames(1);
    field->removeFromParent();
}

// An editor a caller kept past the edit box whose implementation it was made for: its
// field's editing reaches no freed box.
void editorKeptPastItsBox(Stage& stage)
{
    using engine::ui::TextEditBox;
    using engine::ui::UIEditBoxImplIOS_objc;
    TextEditBox* box = TextEditBox::create();
    box->setImpl(std::make_unique<engine::ui::TextEditBoxImpl>(box));
    UIEditBoxImplIOS_objc* editor =
        UIEditBoxImplIOS_objc::create(Rect(10.0f, 10.0f, 200.0f, 30.0f), box->getImpl());
    editor->retain();
    editor->setInputMode(UIEditBoxImplIOS_objc::kInputModeSingleLine);
    stage.frames(1);  // the box is freed
    editor->openKeyboard();
    editor->textInput()->insertText("typed");
    editor->closeKeyboard();
    EXPECT_EQ(editor->editBox(), nullptr);
    EXPECT_EQ(stage.added(), 0);
    editor->release();
}


// ---- a caller that removes children itself, outside any frame

// A node whose enter or exit, once armed, runs an act once.
class ActsOnEnterOrExit : public Node {
public:
    static ActsOnEnterOrExit* create()
    {
        auto* node = new ActsOnEnterOrExit();
        node->init();
        node->autorelease();
        return node;
    }
    std::function<void()> onEnterAct;
    std::function<void()> onExitAct;

    void onEnter() override
    {
        Node::onEnter();
        runOnce(onEnterAct);
    }
    void onExit() override
    {
        Node::onExit();
        runOnce(onExitAct);
    }

private:
    static void runOnce(std::function<void()>& act)
    {
        if (act) {
            const std::function<void()> once = std::move(act);
            act = nullptr;
            once();
        }
    }
};

// A layout whose child's exit takes the layout out of the scene, while the caller, outside any
// frame, removes children from it: the layout's own removal goes on after the base class's.
template <int Removal>
void childExitDropsItsLayout(Stage& stage)
{
    Layout* layout = Layout::create();
    ActsOnEnterOrExit* child = ActsOnEnterOrExit::create();
    layout->addChild(child);
    layout->addChild(Widget::create());
    stage.scene->addChild(layout);
    stage.frames(1);
    child->onExitAct = [layout] { layout->removeFromParent(); };
    if (Removal == 0) {
        layout->removeChild(child, true);
    } else if (Removal == 1) {
        layout->removeAllChildren();
    } else {
        layout->removeAllChildrenWithCleanup(false);
    }
    EXPECT_EQ(stage.added(), 0);
}

// Rows whose cell, on its first entry for one row, reloads the table as it is shown.
class ReloadOnEnterSource : public widgettest::TestSource {
public:
    ReloadOnEnterSource() : TestSource(10, 50.0f) {}
    TableViewCell* tableCellAtIndex(TableView* table, long idx) override
    {
        TableViewCell* cell = TestSource::tableCellAtIndex(table, idx);
        if (armed && idx == 2) {
            armed = false;
            ActsOnEnterOrExit* part = ActsOnEnterOrExit::create();
            part->onEnterAct = [table] { table->reloadData(); };
            cell->addChild(part);
        }
        return cell;
    }
    bool armed = false;
};

void cellEnterReloadsTheTable(Stage& stage)
{
    ReloadOnEnterSource source;
    TableView* table = TableView::create(&source, Size(100.0f, 200.0f));
    table->setVerticalFillOrder(TableView::TOP_DOWN);
    stage.scene->addChild(table);
    stage.frames(1);
    source.armed = true;
    table->reloadData();
    expectCellsMatchTheData(table, {0, 1, 2, 3, 4});
    stage.frames(1);
    expectCellsMatchTheData(table, {0, 1, 2, 3, 4});
    table->removeFromParent();
}

const Row kRows[] = {
    {"RequestFocus_LosingCallbackDropsGainingWidget", focusLosingDropsGaining},
    {"RequestFocus_GainingCallbackDropsLosingWidget", focusGainingDropsLosing},
    {"RequestFocus_LosingCallbackDropsItself", focusLosingDropsItself},
    {"RequestFocus_GainingCallbackDropsItself", focusGainingDropsItself},
    {"FindNextFocused_NavigationDropsTheAskingWidget", focusNavigationDropsTheAskingWidget},
    {"FindNextFocused_RowStepDropsTheGainingWidget", focusStepAlongARowDropsTheGainingWidget},
    {"FindNextFocused_LayoutPassDropsTheGainingChild", focusPassedIntoALayoutDropsTheGainingChild},
    {"Tap_FocusCallbackDropsTheTappedWidget", focusTapDropsTheTappedWidget},
    {"Tap_ClickListenerDropsTheButton", clickDropsTheButton},
    {"Press_ItemTouchListenerDropsItsList", itemPressDropsItsList},
    {"SetContentSize_ChildSizeHookLeavesTheParent", childSizeHookLeavesItsParent},
    {"Draw_LookHookLeavesTheParent", lookHookLeavesItsParent},
    {"ListPush_JumpToBottom_MoveDropsTheList", listLaidOutThen<jumpToBottom>},
    {"ListPush_JumpToPercent_MoveDropsTheList", listLaidOutThen<jumpToPercent>},
    {"ListPush_JumpToItem_MoveDropsTheList", listLaidOutThen<jumpToItem>},
    {"ListPush_ForceDoLayout_MoveDropsTheList", listLaidOutThen<forceLayout>},
    {"ListPush_Draw_MoveDropsTheList", listLaidOutThen<drawFrame>},
    {"PageAdd_ScrollToItem_MoveDropsTheView", pagesLaidOutThen<false, scrollToPage>},
    {"PageAdd_DrawWithIndicator_MoveDropsTheView", pagesLaidOutThen<true, drawPages>},
    {"SetInnerContainerSize_MoveDropsTheView", innerSizeDropsTheScrollView},
    {"Draw_ListLayoutDropsADrawnList", drawnSiblingDropped<ListView>},
    {"Draw_ListLayoutDropsADrawnLayout", drawnSiblingDropped<Layout>},
    {"Draw_ListLayoutDropsADrawnTable", drawnSiblingDropped<TableView>},
    {"ListPush_JumpToBottom_MoveEmptiesTheList", layoutMoveEmptiesTheList},
    {"UpdateCell_DataSourceDropsTheTable", updateCellDataSourceDropsTable},
    {"UpdateCell_RecycleDropsTheTable", updateCellDelegateDropsTableAsTheOldCellIsRecycled},
    {"UpdateCell_DataSourceReloadsWithFewerRows", updateCellDataSourceReloadsWithFewerRows},
    {"UpdateCell_DataSourceReloads", updateCellDataSourceReloads},
    {"UpdateCell_RecycleUpdatesTheSameRow", updateCellDelegateUpdatesTheSameRowAsItIsRecycled},
    {"ScrollPass_RecycleUpdatesTheRowItRecycles", scrollPassDelegateUpdatesTheRowItRecycles},
    {"Reload_RecycleUpdatesARowOfNewData", reloadDelegateUpdatesARowAsACellIsRecycled},
    {"Reload_DataSourceReloadsAsItMeasures", reloadDataSourceReloadsAsItMeasures},
    {"ScrollPass_DataSourceReloads", scrollPassDataSourceReloads},
    {"ScrollPass_RecycleReloads", scrollPassDelegateReloadsAsACellIsRecycled},
    {"ScrollPass_DataSourceDropsTheTable", scrollPassDataSourceDropsTable},
    {"Reload_RecycleReloadsWithFewerRows", reloadDelegateReloadsAsACellIsRecycled},
    {"Reload_RecycleDropsTheTable", reloadDelegateDropsTable},
    {"Touch_HighlightDropsTheTable", highlightDropsTable},
    {"Touch_TouchedReloadsWithFewerRows", touchedReloads},
    {"Touch_UnhighlightReloadsBeforeTheTap", unhighlightReloadsBeforeTheTap},
    {"Touch_UnhighlightLetsTheDelegateGo", unhighlightLetsTheDelegateGo},
    {"Zoom_DelegateDropsTheView", zoomDropsTheView},
    {"EditBox_BeganLetsTheEditorGo", editorLetGo<true>},
    {"EditBox_EndedLetsTheEditorGo", editorLetGo<false>},
    {"ScrollView_PartsTakenOut_Jump", scrollViewPartTakenOutThen<takeEveryPart, jumpToTheBottom>},
    {"ScrollView_PartsTakenOut_Scroll",
     scrollViewPartTakenOutThen<takeEveryPart, scrollToTheBottom>},
    {"ScrollView_PartsTakenOut_Drag", scrollViewPartTakenOutThen<takeEveryPart, dragUp>},
    {"ScrollView_PartsTakenOut_AddChild", scrollViewPartTakenOutThen<takeEveryPart, addAChild>},
    {"ScrollView_PartsTakenOut_Resize", scrollViewPartTakenOutThen<takeEveryPart, resize>},
    {"ScrollView_PartsTakenOut_Clone", scrollViewPartTakenOutThen<takeEveryPart, cloneTheView>},
    {"ScrollView_PartsTakenOut_Drop", scrollViewPartTakenOutThen<takeEveryPart, dropTheView>},
    {"ScrollView_InnerContainerTakenOut_Jump",
     scrollViewPartTakenOutThen<takeTheInnerContainer, jumpToTheBottom>},
    {"ScrollView_InnerContainerTakenOut_Drag",
     scrollViewPartTakenOutThen<takeTheInnerContainer, dragUp>},
    {"ScrollView_ScrollBarTakenOut_Jump",
     scrollViewPartTakenOutThen<takeTheScrollBar, jumpToTheBottom>},
    {"ScrollView_ScrollBarTakenOut_Drag", scrollViewPartTakenOutThen<takeTheScrollBar, dragUp>},
    {"ScrollView_ScrollBarTakenOut_Clone",
     scrollViewPartTakenOutThen<takeTheScrollBar, cloneTheView>},
    {"ScrollView_ScrollBarPartsTakenOut_Jump",
     scrollViewPartTakenOutThen<takeTheScrollBarsParts, jumpToTheBottom>},
    {"ScrollView_ScrollBarPartsTakenOut_Drag",
     scrollViewPartTakenOutThen<takeTheScrollBarsParts, dragUp>},
    {"Layout_ColorTakenOut_Resize",
     backgroundTakenOutThen<Layout::BackGroundColorType::SOLID, takeTheColor, resizeTheLayout>},
    {"Layout_ColorTakenOut_Recolour",
     backgroundTakenOutThen<Layout::BackGroundColorType::SOLID, takeTheColor, recolour>},
    {"Layout_GradientTakenOut_Resize",
     backgroundTakenOutThen<Layout::BackGroundColorType::GRADIENT, takeTheGradient,
                            resizeTheLayout>},
    {"Layout_GradientTakenOut_Recolour",
     backgroundTakenOutThen<Layout::BackGroundColorType::GRADIENT, takeTheGradient, recolour>},
    {"Layout_ImageTakenOut_Resize",
     backgroundTakenOutThen<Layout::BackGroundColorType::NONE, takeTheImage, resizeTheLayout>},
    {"Layout_ImageTakenOut_Recolour",
     backgroundTakenOutThen<Layout::BackGroundColorType::NONE, takeTheImage, recolour>},
    {"Layout_BackgroundsTakenOut_Resize",
     backgroundTakenOutThen<Layout::BackGroundColorType::GRADIENT, takeEveryBackground,
                            resizeTheLayout>},
    {"Layout_BackgroundsTakenOut_Drop",
     backgroundTakenOutThen<Layout::BackGroundColorType::SOLID, takeEveryBackground,
                            dropTheLayout>},
    {"PageView_IndicatorTakenOut_AddPage", pagePartTakenOutThen<takeTheIndicator, addAPage>},
    {"PageView_IndicatorTakenOut_TurnPage", pagePartTakenOutThen<takeTheIndicator, turnThePage>},
    {"PageView_IndicatorTakenOut_Direction",
     pagePartTakenOutThen<takeTheIndicator, turnTheDirection>},
    {"PageView_IndicatorTakenOut_DotsOffThenDrop",
     pagePartTakenOutThen<takeTheIndicator, dotsOffThenDrop>},
    {"PageView_PartsTakenOut_TurnPage", pagePartTakenOutThen<takeEveryPagePart, turnThePage>},
    {"PageView_IndicatorMarkerTakenOut_AddPage",
     pagePartTakenOutThen<takeTheIndicatorsMarker, addAPage>},
    {"PageView_IndicatorMarkerTakenOut_TurnPage",
     pagePartTakenOutThen<takeTheIndicatorsMarker, turnThePage>},
    {"ScrollBar_KeptPastItsView", scrollBarKeptPastItsView},
    {"ScrollBar_MadeForAViewKeptPastIt", madeScrollBarKeptPastItsView},
    {"TextField_TextSpriteTakenOut_SetText", textFieldSpriteTakenOut},
    {"EditBox_EditorKeptPastTheBox", editorKeptPastItsBox},
    {"RemoveChild_ChildExitDropsItsLayout", childExitDropsItsLayout<0>},
    {"RemoveAllChildren_ChildExitDropsItsLayout", childExitDropsItsLayout<1>},
    {"RemoveAllChildrenWithoutCleanup_ChildExitDropsItsLayout", childExitDropsItsLayout<2>},
    {"ReloadData_CellEnterReloadsTheTable", cellEnterReloadsTheTable},
};

class WidgetsHostileCallers : public widgettest::WidgetFixture,
                              public ::testing::WithParamInterface<Row> {};

TEST_P(WidgetsHostileCallers, TheWidgetGoesOnAndMatchesWhatTheCallerLeft)
{
    Stage stage{scene, [this](int count) { frames(count); }, scene->getChildrenCount()};
    GetParam().act(stage);
    frames(2);  // whatever the row let go of is freed by now
}

INSTANTIATE_TEST_SUITE_P(Table, WidgetsHostileCallers, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace hostilewidgets
