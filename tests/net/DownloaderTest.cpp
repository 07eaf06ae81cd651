#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "engine/foundation/Scheduler.h"
#include "engine/network/Downloader.h"
#include "engine/network/DownloaderImpl.h"
#include "tests/net/TestServer.h"

using namespace engine;
using namespace engine::network;

namespace {

using nettest::kMaxTurns;

struct Finish {
    std::string id;
    int errorCode = 0;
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

    void makeDownloader(uint32_t maxTasks)
    {
        DownloaderHints hints;
        hints.countOfMaxProcessingTasks = maxTasks;
        hints.timeoutInSeconds = 30;
        downloader_.reset(new Downloader(hints, scheduler_));
        downloader_->setDocumentsPath(dir_ + "/Documents/");
        downloader_->onTaskFinish = [this](const DownloadTask& task, int code, int,
                                           const std::string& text,
                                           const std::vector<unsigned char>& data) {
            finished_.push_back({task.taskIdentifier, code, text, data});
        };
    }

    // Main-loop turns until done holds (bounded by kMaxTurns); returns done().
    template <class Done>
    bool turnUntil(Done done)
    {
        for (int turn = 0; turn < kMaxTurns && !done(); ++turn) {
            scheduler_->update(0.01f);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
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
    downloader_->createDownloadDataTask(
        "http://127.0.0.1:" + std::to_string(nettest::closedPort()) + "/", "closed");
    waitForFinishes(2);
    for (const Finish& f : finished_) {
        SCOPED_TRACE(f.id);
        EXPECT_EQ(f.errorCode, kDownloadErrorTransfer);
        EXPECT_TRUE(f.data.empty());
        if (f.id == "404") {
            EXPECT_EQ(f.errorStr, "Downloader: Failed to download " + server.url("/missing") +
                                      " with status code (404)");
        }
    }
}

TEST_F(Downloads, FileTaskReplacesTheDestinationOnlyWhenComplete)
{
    nettest::TestServer server;
    makeDownloader(2);
    std::string target = dir_ + "/out/a.bin";
    std::system(("mkdir -p '" + dir_ + "/out'").c_str());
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
    EXPECT_FALSE(exists(target + ".tmp"));

    // An error answer leaves the destination as it was.
    downloader_->createDownloadFileTask(server.url("/missing"), target, "404");
    waitForFinishes(2);
    EXPECT_EQ(finished_[1].errorCode, kDownloadErrorTransfer);
    EXPECT_NE(finished_[1].errorStr.find("Failed to download"), std::string::npos);
    EXPECT_EQ(readFile(target), nettest::TestServer::fileContent());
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
