// Asynchronous file operations asked for as the program ends: the director is ended through
// its main loop, as the platform ends it, over the real task pool and the real file layer on
// temporary folders.

#include "FilesTestSupport.h"
#include "engine/foundation/AsyncTaskPool.h"
#include "engine/foundation/Director.h"
#include "tests/support/DirectorEnd.h"
#include "tests/support/FakeGLView.h"
#include "tests/support/RowNames.h"
#include "tests/support/Waiting.h"

#include <sys/stat.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using filestest::FileLayerTest;

namespace {

constexpr size_t kLargeWrite = size_t{16} << 20;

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

// Six saves asked for just before the player quits, the first a large one still being written
// as the end begins: every one is on disk when the end is over. Their answers are moot then:
// none runs, since nothing runs frames any more.
TEST_F(FilesAtTheEnd, EveryWriteAskedForBeforeTheEndIsOnDisk)
{
    std::vector<std::string> paths;
    std::vector<std::string> contents;
    std::atomic<int> answered{0};
    for (int i = 1; i <= 6; ++i) {
        paths.push_back(documents_.file("save" + std::to_string(i) + ".txt"));
        contents.push_back(i == 1 ? std::string(kLargeWrite, 'x') : "save " + std::to_string(i));
        files()->writeStringToFile(contents.back(), paths.back(),
                                   [&answered](bool) { ++answered; });
    }
    testsupport::endThroughTheMainLoop(director_);
    for (size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        EXPECT_EQ(contents[i].size(), filestest::readFile(paths[i]).size());
        EXPECT_EQ(contents[i].substr(0, 16), filestest::readFile(paths[i]).substr(0, 16));
    }
    EXPECT_EQ(0, answered.load());
}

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
    testsupport::endWithTheWorkerAtTheLastStep(director_, worker);
    EXPECT_EQ("late", filestest::readFile(path));
    EXPECT_EQ(0, answered.load());
}

namespace {

// Keeps the file worker busy until the director's end (or its restart) has stopped the pool,
// so what is asked next is still queued then.
void holdTheFileWorkerUntilTheEnd()
{
    engine::AsyncTaskPool* pool = engine::AsyncTaskPool::getInstance();
    pool->enqueue(engine::AsyncTaskPool::TaskType::TASK_IO, [pool] {
        while (pool->isRunning()) {
            std::this_thread::yield();
        }
    });
}

bool exists(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

struct FilesRow {
    const char* name;
    // Asks for file operations in the folder (with a trailing "/") and ends or restarts the
    // director; says what it saw.
    std::function<std::vector<std::string>(engine::Director*, const std::string&)> run;
    std::vector<std::string> expected;
};

const FilesRow kFilesRows[] = {
    {"a read queued behind other work as the director ends: dropped, its answer moot",
     [](engine::Director* director, const std::string& folder) {
         std::vector<std::string> heard;
         filestest::writeFile(folder + "a.txt", "contents");
         holdTheFileWorkerUntilTheEnd();
         engine::FileUtils::getInstance()->getStringFromFile(
             folder + "a.txt", [&heard](std::string text) { heard.push_back("read " + text); });
         testsupport::endThroughTheMainLoop(director);
         heard.push_back("ended");
         return heard;
     },
     {"ended"}},
    {"a rename, a removal and a folder made queued behind other work as the director ends",
     [](engine::Director* director, const std::string& folder) {
         std::vector<std::string> heard;
         filestest::writeFile(folder + "old.txt", "kept");
         filestest::writeFile(folder + "gone.txt", "x");
         holdTheFileWorkerUntilTheEnd();
         engine::FileUtils* files = engine::FileUtils::getInstance();
         const auto answer = [&heard](bool) { heard.push_back("answered"); };
         files->renameFile(folder + "old.txt", folder + "new.txt", answer);
         files->removeFile(folder + "gone.txt", answer);
         files->createDirectory(folder + "made/", answer);
         testsupport::endThroughTheMainLoop(director);
         for (const char* name : {"old.txt", "new.txt", "gone.txt", "made"}) {
             heard.push_back(std::string(name) + (exists(folder + name) ? " is there" : " is not"));
         }
         return heard;
     },
     {"old.txt is not", "new.txt is there", "gone.txt is not", "made is there"}},
    {"a write asked for by the running scene as it leaves in the end: written",
     [](engine::Director* director, const std::string& folder) {
         std::vector<std::string> heard;
         testsupport::endWithAHookAsTheSceneLeaves(director, [&heard, folder] {
             engine::FileUtils::getInstance()->writeStringToFile(
                 "leaving", folder + "exit.txt", [&heard](bool) { heard.push_back("answered"); });
         });
         heard.push_back("holds " + filestest::readFile(folder + "exit.txt"));
         return heard;
     },
     {"holds leaving"}},
    {"a write asked for once the director has gone: written and answered at once",
     [](engine::Director* director, const std::string& folder) {
         std::vector<std::string> heard;
         testsupport::endThroughTheMainLoop(director);
         engine::FileUtils::getInstance()->writeStringToFile(
             "afterwards", folder + "after.txt", [&heard](bool ok) {
                 heard.push_back(ok ? "answered: written" : "answered: failed");
             });
         heard.push_back("holds " + filestest::readFile(folder + "after.txt"));
         engine::FileUtils::destroyInstance();
         return heard;
     },
     {"answered: written", "holds afterwards"}},
    {"a restart while a write waits behind other work: written, then answered after it",
     [](engine::Director* director, const std::string& folder) {
         std::vector<std::string> heard;
         holdTheFileWorkerUntilTheEnd();
         engine::FileUtils::getInstance()->writeStringToFile(
             "restarted", folder + "r.txt", [&heard](bool) { heard.push_back("answered"); });
         director->restart();
         director->mainLoop(0.0f);
         heard.push_back("holds " + filestest::readFile(folder + "r.txt"));
         director->mainLoop(0.0f);
         testsupport::endThroughTheMainLoop(director);
         return heard;
     },
     {"holds restarted", "answered"}},
};

class FilesEndSchedules : public FilesAtTheEnd, public ::testing::WithParamInterface<FilesRow> {};

TEST_P(FilesEndSchedules, ChangesReachTheDiskAndAnswersRunOnceOrAreMoot)
{
    EXPECT_EQ(GetParam().run(director_, documents_.path() + "/"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, FilesEndSchedules, ::testing::ValuesIn(kFilesRows),
                         testsupport::RowNamesFromDescriptions());

}  // namespace
