#include <curl/curl.h>
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "engine/foundation/Scheduler.h"
#include "engine/network/Downloader.h"
#include "engine/network/DownloaderImpl.h"
#include "tests/net/TestServer.h"

using namespace engine;
using namespace engine::network;

namespace {

struct Finish {
    std::string id;
    int errorCode = 0;
    int errorCodeInternal = 0;
    std::string errorStr;
    std::vector<unsigned char> data;
};

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

bool exists(const std::string& path)
{
    return std::ifstream(path).good();
}

// The names in a folder, "." and ".." left out, sorted.
std::vector<std::string> folderNames(const std::string& path)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class Downloads : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/parvolux-download-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        scheduler_ = new Scheduler();
    }
    void TearDown() override
    {
        downloader_.reset();
        scheduler_->release();
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }

    // Relative destinations go to dir_/Documents/ unless ownDocuments is false.
    void makeDownloader(uint32_t maxTasks, const std::string& tempSuffix = ".tmp",
                        bool ownDocuments = true)
    {
        DownloaderHints hints;
        hints.countOfMaxProcessingTasks = maxTasks;
        hints.timeoutInSeconds = 30;
        hints.tempFileNameSuffix = tempSuffix;
        downloader_.reset(new Downloader(hints, scheduler_));
        if (ownDocuments) {
            downloader_->setDocumentsPath(dir_ + "/Documents/");
        }
        downloader_->onTaskFinish = [this](const DownloadTask& task, int code, int internalCode,
                                           const std::string& text,
                                           const std::vector<unsigned char>& data) {
            finished_.push_back({task.taskIdentifier, code, internalCode, text, data});
        };
    }

    template <class Done>
    bool turnUntil(Done done)
    {
        return nettest::turnUntil(*scheduler_, done);
    }

    void waitForFinishes(size_t count)
    {
        turnUntil([&] { return finished_.size() >= count; });
        ASSERT_EQ(finished_.size(), count);
    }

    std::string dir_;
    Scheduler* scheduler_ = nullptr;
    std::unique_ptr<Downloader> downloader_;
    std::vector<Finish> finished_;
};

TEST_F(Downloads, ConcurrencyLimitCountsRunningTransfers)
{
    nettest::TestServer server;
    makeDownloader(2);
    for (const char* id : {"a", "b", "c"}) {
        downloader_->createDownloadDataTask(server.url(std::string("/gate?") + id), id);
    }
    EXPECT_EQ(downloader_->runningCount(), 2);
    EXPECT_EQ(downloader_->waitingCount(), 1);
    // Both running requests are held at the server before either has its answer.
    ASSERT_TRUE(turnUntil([&] { return server.seen().size() >= 2; }));
    server.openGate();
    waitForFinishes(3);
    EXPECT_EQ(downloader_->runningCount(), 0);
    EXPECT_EQ(downloader_->waitingCount(), 0);
    for (const Finish& f : finished_) {
        EXPECT_EQ(f.errorCode, kDownloadErrorNone) << f.id << " " << f.errorStr;
        EXPECT_EQ(std::string(f.data.begin(), f.data.end()), nettest::TestServer::fileContent());
    }
    // The third went out only once one of the first two had its answer (which of the last two
    // then finishes first is up to the threads): never more than two at the server at once.
    const std::vector<nettest::SeenRequest> seen = server.seen();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].path, "/gate?c");
    EXPECT_EQ(server.mostUnansweredAtOnce(), 2);

    // A second round starts at full width again.
    downloader_->createDownloadDataTask(server.url("/hello"), "d");
    downloader_->createDownloadDataTask(server.url("/hello"), "e");
    EXPECT_EQ(downloader_->runningCount(), 2);
    waitForFinishes(5);
}

TEST_F(Downloads, DataTaskWithErrorStatusFails)
{
    nettest::TestServer server;
    makeDownloader(4);
    downloader_->createDownloadDataTask(server.url("/missing"), "404");
    std::string closed = "http://127.0.0.1:" + std::to_string(nettest::closedPort()) + "/";
    downloader_->createDownloadDataTask(closed, "closed");
    downloader_->createDownloadFileTask(closed, dir_ + "/closed.bin", "closed file");
    waitForFinishes(3);
    for (const Finish& f : finished_) {
        SCOPED_TRACE(f.id);
        EXPECT_EQ(f.errorCode, kDownloadErrorTransfer);
        EXPECT_TRUE(f.data.empty());
        if (f.id == "404") {
            EXPECT_EQ(f.errorCodeInternal, 0);
            EXPECT_EQ(f.errorStr, "Downloader: Failed to download " + server.url("/missing") +
                                      " with status code (404)");
        } else {
            // The transfer's own error, not a blanket code.
            EXPECT_EQ(f.errorCodeInternal, CURLE_COULDNT_CONNECT) << f.errorStr;
        }
    }
}

// With a suffix the partial file is kept for resuming; without one it grows under a name of
// its own and nothing is left of it. Either way the destination changes only when whole.
TEST_F(Downloads, FileTaskReplacesTheDestinationOnlyWhenComplete)
{
    for (std::string suffix : {".tmp", ""}) {
        SCOPED_TRACE("suffix \"" + suffix + "\"");
        nettest::TestServer server;
        finished_.clear();
        makeDownloader(2, suffix);
        std::string folder = dir_ + "/out" + suffix;
        std::string target = folder + "/a.bin";
        std::system(("mkdir -p '" + folder + "'").c_str());
        std::ofstream(target) << "old";
        downloader_->createDownloadFileTask(server.url("/gate"), target, "file");
        for (int turn = 0; turn < 20; ++turn) {
            downloader_->update();
        }
        EXPECT_EQ(readFile(target), "old");
        server.openGate();
        waitForFinishes(1);
        EXPECT_EQ(finished_[0].errorCode, kDownloadErrorNone) << finished_[0].errorStr;
        EXPECT_EQ(readFile(target), nettest::TestServer::fileContent());
        EXPECT_EQ(folderNames(folder), std::vector<std::string>{"a.bin"});

        // Cut short: only a suffix keeps what came.
        downloader_->createDownloadFileTask(server.url("/silent"), folder + "/b.bin", "cut");
        ASSERT_TRUE(turnUntil([&] { return server.seen().size() == 2; }));
        downloader_.reset();
        std::vector<std::string> kept = {"a.bin"};
        if (!suffix.empty()) {
            kept.push_back("b.bin" + suffix);
        }
        EXPECT_EQ(folderNames(folder), kept);

        // An error answer leaves the destination as it was.
        makeDownloader(2, suffix);
        downloader_->createDownloadFileTask(server.url("/missing"), target, "404");
        waitForFinishes(2);
        EXPECT_EQ(finished_[1].errorCode, kDownloadErrorTransfer);
        EXPECT_NE(finished_[1].errorStr.find("Failed to download"), std::string::npos);
        EXPECT_EQ(readFile(target), nettest::TestServer::fileContent());
    }
}

TEST_F(Downloads, FileTaskResumesFromItsPartialFile)
{
    nettest::TestServer server;
    makeDownloader(2);
    std::system(("mkdir -p '" + dir_ + "/Documents/level'").c_str());
    std::string target = dir_ + "/Documents/level/a.bin";
    std::ofstream(target + ".tmp", std::ios::binary)
        << nettest::TestServer::fileContent().substr(0, 400);
    downloader_->createDownloadFileTask(server.url("/file"), "level/a.bin", "resumed");
    waitForFinishes(1);
    EXPECT_EQ(finished_[0].errorCode, kDownloadErrorNone) << finished_[0].errorStr;
    EXPECT_EQ(readFile(target), nettest::TestServer::fileContent());
    std::vector<nettest::SeenRequest> seen = server.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].headers["range"], " bytes=400-");
}

TEST_F(Downloads, DestroyingKeepsThePartialFileForLater)
{
    nettest::TestServer server;
    makeDownloader(1);
    std::string target = dir_ + "/deep/er/b.bin";
    downloader_->createDownloadFileTask(server.url("/gate"), target, "cut");
    downloader_->update();
    downloader_.reset();
    EXPECT_TRUE(finished_.empty());
    EXPECT_TRUE(exists(target + ".tmp"));
    EXPECT_FALSE(exists(target));
}

TEST_F(Downloads, RelativeDestinationLandsInTheDocumentsFolder)
{
    nettest::TestServer server;
    const char* previous = std::getenv("XDG_DATA_HOME");
    std::string kept = previous != nullptr ? previous : "";
    setenv("XDG_DATA_HOME", dir_.c_str(), 1);
    makeDownloader(2, ".tmp", false);
    downloader_->createDownloadFileTask(server.url("/file"), "level/a.bin", "relative");
    waitForFinishes(1);
    if (previous != nullptr) {
        setenv("XDG_DATA_HOME", kept.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
    EXPECT_EQ(finished_[0].errorCode, kDownloadErrorNone) << finished_[0].errorStr;
    EXPECT_EQ(readFile(dir_ + "/parvolux/Documents/level/a.bin"),
              nettest::TestServer::fileContent());
}

struct DropCase {
    const char* name;
    bool fileTask;
    bool onProgress;  // else on finish
};
const DropCase kDropCases[] = {
    {"data task, on finish", false, false},
    {"data task, on progress", false, true},
    {"file task, on finish", true, false},
    {"file task, on progress", true, true},
};

// Outside the callbacks, so reading them does not read a callback itself.
std::weak_ptr<int> gDropHeldByCallback;
bool gDropHeldAfterDeleting = false;

// "Drop the downloader when its file is done": the callback deletes it while transfers still
// run and wait; no callback follows and nothing reaches the freed downloader. What the
// callback holds lives until it returns, though the downloader held the callback.
TEST_F(Downloads, DeletedFromItsOwnCallback)
{
    nettest::TestServer server;
    for (const DropCase& c : kDropCases) {
        SCOPED_TRACE(c.name);
        makeDownloader(2);
        finished_.clear();
        int calls = 0;
        auto held = std::make_shared<int>(0);
        gDropHeldByCallback = held;
        gDropHeldAfterDeleting = false;
        auto drop = [this, &calls] {
            ++calls;
            downloader_.reset();
            gDropHeldAfterDeleting = !gDropHeldByCallback.expired();
        };
        if (c.onProgress) {
            downloader_->onTaskProgress = [drop, held](const DownloadTask&, int64_t, int64_t,
                                                       int64_t) { drop(); };
        } else {
            downloader_->onTaskFinish = [drop, held](const DownloadTask&, int, int,
                                                     const std::string&,
                                                     const std::vector<unsigned char>&) {
                drop();
            };
        }
        held.reset();
        for (const char* id : {"a", "b", "c"}) {
            if (c.fileTask) {
                // Each case its own files: a partial file left by another would be resumed.
                downloader_->createDownloadFileTask(server.url("/file"),
                                                    std::string(c.name) + "/" + id, id);
            } else {
                downloader_->createDownloadDataTask(server.url("/file"), id);
            }
        }
        ASSERT_TRUE(turnUntil([&] { return downloader_ == nullptr; }));
        for (int turn = 0; turn < 10; ++turn) {
            scheduler_->update(0.01f);
        }
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(finished_.empty());
        EXPECT_TRUE(gDropHeldAfterDeleting);
        EXPECT_TRUE(gDropHeldByCallback.expired());
    }
}

// "Fetch the next file when this one is under way, or done": a task made inside another's
// progress or finish callback (while the library is moving transfers) starts and ends like any
// other.
TEST_F(Downloads, ATaskMadeInAnotherTasksCallbackRunsToItsEnd)
{
    nettest::TestServer server;
    for (const DropCase& c : kDropCases) {
        SCOPED_TRACE(c.name);
        makeDownloader(2);
        finished_.clear();
        bool madeSecond = false;
        auto makeSecond = [&] {
            if (madeSecond) {
                return;
            }
            madeSecond = true;
            if (c.fileTask) {
                downloader_->createDownloadFileTask(server.url("/file"),
                                                    std::string(c.name) + "/second", "second");
            } else {
                downloader_->createDownloadDataTask(server.url("/file"), "second");
            }
        };
        if (c.onProgress) {
            downloader_->onTaskProgress = [&](const DownloadTask& task, int64_t, int64_t,
                                              int64_t) {
                if (task.taskIdentifier == "first") {
                    makeSecond();
                }
            };
        } else {
            auto record = downloader_->onTaskFinish;
            downloader_->onTaskFinish = [&, record](const DownloadTask& task, int code,
                                                    int internalCode, const std::string& text,
                                                    const std::vector<unsigned char>& data) {
                record(task, code, internalCode, text, data);
                if (task.taskIdentifier == "first") {
                    makeSecond();
                }
            };
        }
        if (c.fileTask) {
            downloader_->createDownloadFileTask(server.url("/file"),
                                                std::string(c.name) + "/first", "first");
        } else {
            downloader_->createDownloadDataTask(server.url("/file"), "first");
        }
        waitForFinishes(2);
        EXPECT_TRUE(madeSecond);
        for (const Finish& f : finished_) {
            SCOPED_TRACE(f.id);
            EXPECT_EQ(f.errorCode, kDownloadErrorNone) << f.errorStr;
            const std::string content =
                c.fileTask ? readFile(dir_ + "/Documents/" + c.name + "/" + f.id)
                           : std::string(f.data.begin(), f.data.end());
            EXPECT_TRUE(content == nettest::TestServer::fileContent())
                << content.size() << " bytes";
        }
        EXPECT_EQ(downloader_->runningCount(), 0);
    }
}

TEST(DownloadTaskWrapper, CopiesWholeChunksThatFit)
{
    DownloadTaskWrapper wrapper(std::make_shared<DownloadTask>());
    std::string bytes(60, 'x');
    wrapper.addData(bytes.data(), 10);
    wrapper.addData(bytes.data(), 20);
    wrapper.addData(bytes.data(), 30);
    char buffer[35];
    EXPECT_EQ(wrapper.transferDataToBuffer(buffer, sizeof buffer), 30);
    EXPECT_EQ(wrapper.bytesReceived(), 30);
    EXPECT_EQ(wrapper.totalBytesReceived(), 60);
    EXPECT_EQ(wrapper.transferDataToBuffer(buffer, 29), 0);
    EXPECT_EQ(wrapper.transferDataToBuffer(buffer, sizeof buffer), 30);
    EXPECT_EQ(wrapper.bytesReceived(), 0);
}

}  // namespace
