#include "FilesTestSupport.h"
#include "engine/foundation/AsyncTaskPool.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/Scheduler.h"
#include "tests/support/HandOffs.h"
#include "tests/support/ThreadStarts.h"
#include "tests/support/Waiting.h"

#include <atomic>
#include <thread>

using filestest::FileLayerTest;

using AsyncFileTest = filestest::DirectorFileLayerTest;

TEST_F(AsyncFileTest, WritesCompleteInCallOrderOnTheMainThread)
{
    const std::string path = documents_.file("save.txt");
    const std::thread::id mainThread = std::this_thread::get_id();
    testsupport::HandOffs handOffs(director_->getScheduler());
    std::vector<std::string> seen;
    bool onMain = true;
    files()->writeStringToFile("first", path, [&](bool ok) {
        onMain = onMain && std::this_thread::get_id() == mainThread;
        seen.push_back(ok ? "first:" + filestest::readFile(path) : "failed");
    });
    files()->writeStringToFile("second", path, [&](bool ok) {
        onMain = onMain && std::this_thread::get_id() == mainThread;
        seen.push_back(ok ? "second:" + filestest::readFile(path) : "failed");
    });
    // Both answers are handed to the main thread, and neither is delivered before a
    // scheduler update.
    handOffs.waitFor(2);
    EXPECT_TRUE(seen.empty());
    ASSERT_TRUE(tickUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen[1], "second:second");
    EXPECT_TRUE(onMain);
}

TEST_F(AsyncFileTest, ReadsResolveNamesAndMissesDeliverEmptyResults)
{
    addToBundle("a.txt", "contents");
    std::string text = "unset";
    std::string missing = "unset";
    int64_t size = -2;
    int64_t missingSize = -2;
    bool exists = false;
    files()->getStringFromFile("a.txt", [&](std::string s) { text = std::move(s); });
    files()->getStringFromFile("none.txt", [&](std::string s) { missing = std::move(s); });
    files()->getFileSize("a.txt", [&](int64_t s) { size = s; });
    files()->getFileSize("none.txt", [&](int64_t s) { missingSize = s; });
    files()->isFileExist("a.txt", [&](bool e) { exists = e; });
    files()->listFilesAsync(bundle_.path(), nullptr);  // an empty callback is allowed
    ASSERT_TRUE(tickUntil([&] { return missingSize != -2 && exists; }));
    EXPECT_EQ(text, "contents");
    EXPECT_EQ(missing, "");
    EXPECT_EQ(size, 8);
    EXPECT_EQ(missingSize, 0);
}

TEST_F(AsyncFileTest, RemoveFileRemovesThePathGiven)
{
    // The same name in the bundle must survive: only the given path goes.
    addToBundle("victim.txt", "bundle copy");
    const std::string cwdRelative = "victim.txt";
    int answered = 0;
    bool removed = true;
    files()->removeFile(cwdRelative, [&](bool ok) {
        removed = ok;
        ++answered;
    });
    const std::string given = documents_.file("victim.txt");
    filestest::writeFile(given, "doomed");
    bool removedGiven = false;
    files()->removeFile(given, [&](bool ok) {
        removedGiven = ok;
        ++answered;
    });
    ASSERT_TRUE(tickUntil([&] { return answered == 2; }));
    EXPECT_FALSE(removed);
    EXPECT_TRUE(files()->isFileExist("victim.txt"));
    EXPECT_TRUE(removedGiven);
    EXPECT_FALSE(files()->isFileExist(given));
}

TEST_F(AsyncFileTest, ArgumentsAreCopiedAtTheCall)
{
    const std::string path = documents_.file("map.plist");
    engine::ValueMap map;
    map["key"] = engine::Value("before");
    bool done = false;
    files()->writeValueMapToFile(map, path, [&](bool ok) { done = ok; });
    map["key"] = engine::Value("after");
    ASSERT_TRUE(tickUntil([&] { return done; }));
    EXPECT_EQ(files()->getValueMapFromFile(path).at("key").asString(), "before");
}

// No worker can start, so the pool refuses the operations. They still happen, on the calling
// thread, and their answers reach the main thread as the pool's would: a save is not lost and
// its caller does not wait for ever.
TEST_F(AsyncFileTest, OperationsThePoolRefusesStillRunAndAnswer)
{
    const std::string path = documents_.file("save.txt");
    std::vector<std::string> seen;
    engine::AsyncTaskPool::destroyInstance();
    {
        testsupport::ThreadsCannotStart noThreads;
        ASSERT_FALSE(engine::AsyncTaskPool::getInstance()->isRunning());
        files()->writeStringToFile("saved", path, [&](bool ok) {
            seen.push_back(ok ? "written" : "not written");
        });
        files()->getStringFromFile(path, [&](std::string text) { seen.push_back(text); });
        files()->isFileExist(path, [&](bool exists) { seen.push_back(exists ? "exists" : "none"); });
        EXPECT_FALSE(engine::AsyncTaskPool::getInstance()->isRunning());
    }
    EXPECT_TRUE(seen.empty());  // answers come from the main loop, never inside the call
    ASSERT_TRUE(tickUntil([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"written", "saved", "exists"}));
    EXPECT_EQ(filestest::readFile(path), "saved");
}

// A solver's task saves as the director restarts: the pool it asks is being destroyed. Its
// operations are refused and so take the same way as above: both saves are written, the later
// one last, and both answers reach the main loop of the restarted director.
TEST_F(AsyncFileTest, OperationsAskedForWhileThePoolIsDestroyedStillRunAndAnswer)
{
    const std::string path = documents_.file("save.txt");
    const std::string large(8 << 20, 'x');
    engine::AsyncTaskPool* pool = engine::AsyncTaskPool::getInstance();
    std::vector<std::string> seen;
    std::atomic<bool> started{false};
    ASSERT_TRUE(pool->enqueue(engine::AsyncTaskPool::TaskType::TASK_OTHER, [&] {
        started = true;
        // The pool joins this worker before it goes, so it is there while the task runs.
        while (pool->isRunning()) {
            std::this_thread::yield();
        }
        engine::FileUtils* layer = engine::FileUtils::getInstance();
        layer->writeStringToFile(large, path, [&](bool ok) {
            seen.push_back(ok ? "large written" : "large not written");
        });
        layer->writeStringToFile("second", path, [&](bool ok) {
            seen.push_back(ok ? "second written" : "second not written");
        });
    }));
    // Taken by its worker first: a task still queued would be dropped with the queue.
    while (!started) {
        std::this_thread::yield();
    }
    director_->restart();
    director_->mainLoop();
    ASSERT_TRUE(tickUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"large written", "second written"}));
    EXPECT_EQ(filestest::readFile(path), "second");
}
