// Asynchronous file operations asked for as the program ends: the director is ended through
// its main loop, as the platform ends it, over the real task pool and the real file layer on
// temporary folders.

#include "FilesTestSupport.h"
#include "engine/foundation/Director.h"
#include "tests/support/DirectorEnd.h"
#include "tests/support/FakeGLView.h"
#include "tests/support/Waiting.h"

#include <atomic>
#include <string>

using filestest::FileLayerTest;

namespace {

class FilesAtTheEnd : public FileLayerTest {
protected:
    void SetUp() override
    {
        FileLayerTest::SetUp();
        director_ = engine::Director::getInstance();
        // With a view, as the platform makes it: the director's events are dispatched then.
        director_->setOpenGLView(testsupport::FakeGLView::create());
    }
    void TearDown() override
    {
        if (engine::Director* director = engine::Director::getInstanceIfExists()) {
            testsupport::endThroughTheMainLoop(director);
        }
        FileLayerTest::TearDown();
    }

    engine::Director* director_ = nullptr;  // weak: ended by the test or in TearDown
};

}  // namespace

// A thread that saves a file at the last step of the end, once the director has let go of its
// scheduler and the task pool has gone: the save is still written, and its answer is moot.
TEST_F(FilesAtTheEnd, AWriteAskedForAsTheDirectorGoesIsWritten)
{
    const std::string path = documents_.file("late.txt");
    std::atomic<int> answered{0};
    testsupport::WorkerAt worker([&] {
        engine::FileUtils::getInstance()->writeStringToFile("late", path,
                                                            [&answered](bool) { ++answered; });
    });
    testsupport::atTheDirectorsLastStep(director_, [&worker] { worker.go(); });
    testsupport::endThroughTheMainLoop(director_);
    EXPECT_EQ("late", filestest::readFile(path));
    testsupport::framesOfTheNextDirector();
    EXPECT_EQ(0, answered.load());
}
