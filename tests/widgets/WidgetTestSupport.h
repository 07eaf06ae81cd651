#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/Director.h"
#include "engine/foundation/EventTouch.h"
#include "engine/foundation/Touch.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/TableView.h"
#include "tests/gl/GLRecorder.h"
#include "tests/gl/TestRenderHost.h"

namespace widgettest {

// Unit tests run on the simulated phone: 326 dots per inch, one pixel per point in the test
// view, so the move threshold is 0.04375 x 326 = 14.26 points. A move this long passes it.
constexpr float kPastThreshold = 20.0f;

// A 320 x 480 point view at one pixel per point whose scissor box is kept in points, with the
// scissor test's switch read from the GL table, so nested clipping can be followed call by
// call without a context.
class TestGLView : public engine::GLView {
public:
    static TestGLView* create();

    void end() override {}
    bool isOpenGLReady() override { return false; }
    void swapBuffers() override {}
    void setViewPortInPoints(float, float, float, float) override {}
    void setScissorInPoints(float x, float y, float w, float h) override;
    bool isScissorEnabled() override;
    engine::Rect getScissorRect() const override { return scissor_; }

    // Every box set, in order.
    std::vector<engine::Rect> scissorBoxes;

private:
    TestGLView() = default;
    engine::Rect scissor_;
};

// A director running one scene on a TestGLView with a GL recorder installed; the scene is
// drawn once before each test body so its nodes receive touches.
class WidgetFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void frame(float dt = 1.0f / 60.0f);
    void frames(int count);

    gltest::GLRecorder recorder;
    gltest::TestRenderHost host;  // lets textures be made without a context
    engine::Director* director = nullptr;
    TestGLView* view = nullptr;      // retained
    engine::Scene* scene = nullptr;  // weak: the director runs it
};

// One finger, driven through the director's event dispatcher. Points are GL points (origin
// bottom left), as nodes see them.
class Finger {
public:
    explicit Finger(int id);
    ~Finger();
    Finger(const Finger&) = delete;
    Finger& operator=(const Finger&) = delete;

    void down(float x, float y);
    void move(float x, float y);
    void up();
    void cancel();
    engine::Touch* touch() const { return touch_; }

private:
    void send(engine::EventTouch::EventCode code, float x, float y);
    engine::Touch* touch_;  // owned (one reference)
    int id_;
    engine::Vec2 at_;
};

// Rows of given heights (or widths); counts the cells it makes.
class TestSource : public engine::extension::TableViewDataSource {
public:
    TestSource(long count, float extent) : extents(static_cast<size_t>(count), extent) {}

    engine::Size tableCellSizeForIndex(engine::extension::TableView*, long idx) override;
    engine::extension::TableViewCell* tableCellAtIndex(engine::extension::TableView* table,
                                                       long idx) override;
    long numberOfCellsInTableView(engine::extension::TableView*) override
    {
        return static_cast<long>(extents.size());
    }

    std::vector<float> extents;  // points along the scroll axis
    float across = 100.0f;       // points across it
    int cellsMade = 0;
    int cellRequests = 0;
};

// Writes every delegate call as "touched 3", "highlight 3", "scroll", ...
class RecordingDelegate : public engine::extension::TableViewDelegate {
public:
    void scrollViewDidScroll(engine::extension::ScrollView*) override { record("scroll"); }
    void tableCellTouched(engine::extension::TableView*,
                          engine::extension::TableViewCell* cell) override
    {
        record("touched", cell);
    }
    void tableCellHighlight(engine::extension::TableView*,
                            engine::extension::TableViewCell* cell) override
    {
        record("highlight", cell);
    }
    void tableCellUnhighlight(engine::extension::TableView*,
                              engine::extension::TableViewCell* cell) override
    {
        record("unhighlight", cell);
    }
    void tableCellWillRecycle(engine::extension::TableView*,
                              engine::extension::TableViewCell* cell) override
    {
        record("recycle", cell);
    }

    // The calls other than "scroll".
    std::vector<std::string> cellCalls() const;
    // Highlights, unhighlights and taps only.
    std::vector<std::string> touchCalls() const;

    std::vector<std::string> calls;

private:
    void record(const char* what, engine::extension::TableViewCell* cell = nullptr);
};

// Indices of the cells in use, in the order the table keeps them, sorted.
std::vector<long> usedIndices(const engine::extension::TableView* table);

}  // namespace widgettest
