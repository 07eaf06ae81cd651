/*
 * Supplies the fixture and helpers the widget tests use. TestGLView is a headless 320 x 480 point
 * view that records scissor boxes. WidgetFixture installs the view in the director and runs
 * frames, and Finger turns GL-point coordinates into touch events sent through the director's
 * dispatcher. TestSource and RecordingDelegate count and record table-view calls. SetUp must run
 * before frame(), and TearDown ends the director and clears the autorelease pool before it
 * releases the view.
 */
#include "tests/widgets/WidgetTestSupport.h"

#include <algorithm>
#include <new>

#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/PoolManager.h"

namespace widgettest {

using namespace engine;

namespace {
constexpr float kWidth = 320.0f;       // points
constexpr float kHeight = 480.0f;      // points
constexpr int kMaxTextureSize = 4096;  // pixels
}  // namespace

// The view is returned autoreleased, so SetUp retains it to keep it alive for the whole test.
TestGLView* TestGLView::create()
{
    auto* view = new (std::nothrow) TestGLView();
    view->setFrameSize(kWidth, kHeight);
    view->setDesignResolutionSize(kWidth, kHeight, ResolutionPolicy::SHOW_ALL);
    view->autorelease();
    return view;
}

void TestGLView::setScissorInPoints(float x, float y, float w, float h)
{
    // Keeps the latest box for getScissorRect and appends every box to scissorBoxes.
    scissor_ = Rect(x, y, w, h);
    scissorBoxes.push_back(scissor_);
}

bool TestGLView::isScissorEnabled()
{
    // Reads the scissor switch from the GL recorder's state, not from a real context.
    return gl().isEnabled(GL_SCISSOR_TEST) == GL_TRUE;
}

// The view is retained before the director takes it, and one frame is drawn before the test body
// so the scene's nodes receive touches.
void WidgetFixture::SetUp()
{
    host.setMaxTextureSize(kMaxTextureSize);
    director = Director::getInstance();
    ASSERT_NE(director, nullptr);
    view = TestGLView::create();
    view->retain();
    director->setOpenGLView(view);
    scene = Scene::create();
    director->runWithScene(scene);
    frame();
}

void WidgetFixture::TearDown()
{
    // Running one more main loop after end lets the director finish ending; both steps are skipped
    // when no director instance is left.
    if (Director::getInstanceIfExists() != nullptr) {
        director->end();
        director->mainLoop();
    }
    director = nullptr;
    // Objects autoreleased during the test are freed here, before the fixture's own reference to
    // the view is released.
    PoolManager::getInstance()->getCurrentPool()->clear();
    if (view != nullptr) {
        view->release();
        view = nullptr;
    }
}

void WidgetFixture::frame(float dt)
{
    director->mainLoop(dt);
}

void WidgetFixture::frames(int count)
{
    for (int i = 0; i < count; ++i) {
        frame();
    }
}

// The Touch starts with the one reference the destructor releases.
Finger::Finger(int id) : touch_(new Touch()), id_(id) {}

Finger::~Finger()
{
    touch_->release();
}

void Finger::send(EventTouch::EventCode code, float x, float y)
{
    at_ = Vec2(x, y);
    // The touch keeps view points, origin top left.
    touch_->setTouchInfo(id_, x, kHeight - y);
    EventTouch event;
    event.setEventCode(code);
    event.setTouches({touch_});
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void Finger::down(float x, float y)
{
    send(EventTouch::EventCode::BEGAN, x, y);
}

void Finger::move(float x, float y)
{
    send(EventTouch::EventCode::MOVED, x, y);
}

void Finger::up()
{
    // Lifting reuses the last position sent, so the touch ends where it last was.
    send(EventTouch::EventCode::ENDED, at_.x, at_.y);
}

void Finger::cancel()
{
    send(EventTouch::EventCode::CANCELLED, at_.x, at_.y);
}

Size TestSource::tableCellSizeForIndex(extension::TableView* table, long idx)
{
    // idx indexes extents directly, so it must be below the count the source reports.
    const float extent = extents[static_cast<size_t>(idx)];
    return table->getDirection() == extension::ScrollView::HORIZONTAL ? Size(extent, across)
                                                                      : Size(across, extent);
}

extension::TableViewCell* TestSource::tableCellAtIndex(extension::TableView* table, long)
{
    ++cellRequests;
    // Reuses a dequeued cell when there is one, so cellsMade counts only new cells while
    // cellRequests counts every call.
    extension::TableViewCell* cell = table->dequeueCell();
    if (cell == nullptr) {
        cell = extension::TableViewCell::create();
        ++cellsMade;
    }
    return cell;
}

void RecordingDelegate::record(const char* what, extension::TableViewCell* cell)
{
    calls.push_back(cell != nullptr ? std::string(what) + " " + std::to_string(cell->getIdx())
                                    : std::string(what));
}

std::vector<std::string> RecordingDelegate::cellCalls() const
{
    std::vector<std::string> out;
    for (const std::string& call : calls) {
        if (call != "scroll") {
            out.push_back(call);
        }
    }
    return out;
}

std::vector<std::string> RecordingDelegate::touchCalls() const
{
    std::vector<std::string> out;
    for (const std::string& call : calls) {
        // rfind at position 0 tests whether the call starts with "recycle", which drops recycle
        // entries whatever cell index follows.
        if (call != "scroll" && call.rfind("recycle", 0) != 0) {
            out.push_back(call);
        }
    }
    return out;
}

std::vector<long> usedIndices(const extension::TableView* table)
{
    std::vector<long> out;
    for (extension::TableViewCell* cell : table->getUsedCells()) {
        out.push_back(cell->getIdx());
    }
    // Sorting makes the result independent of the order in which the table keeps its cells.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace widgettest
