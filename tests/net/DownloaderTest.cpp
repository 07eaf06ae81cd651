/*
 * Exercises Downloader against a local nettest::TestServer. The tests cover how many transfers run
 * at once, how errors are reported, and how file tasks write beside the destination and replace it
 * only when complete. They also check that a partial file is resumed only for the version it
 * belongs to, and what happens when a callback deletes the downloader or starts another task. The
 * Downloads fixture owns a temporary folder, a Scheduler and the downloader; tests turn the
 * scheduler until a condition holds and read results from finished_, which onTaskFinish fills. The
 * table-driven suites put a scripted, often lying, answer behind one URL and check the outcome row
 * by row.
 */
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
#include "tests/net/HostileAnswers.h"
#include "tests/net/TestServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RowNames.h"

using namespace engine;
using namespace engine::network;

namespace {

// One onTaskFinish call, with its reference arguments copied into values so they can be checked
// after the callback has returned.
struct Finish {
    std::string id;
    int errorCode = 0;
    int errorCodeInternal = 0;
    std::string errorStr;
    std::vector<unsigned char> data;
};

// Reads the whole file as bytes; a file that cannot be opened reads as an empty string.
std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// True when the path can be opened for reading.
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
    // readdir gives no set order; sorting lets tests compare against a vector literal. A folder
    // that cannot be opened gives an empty list.
    std::sort(names.begin(), names.end());
    return names;
}

class Downloads : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the XXXXXX in the array itself, so pattern then holds the created
        // folder's path.
        char pattern[] = "/tmp/parvolux-download-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        scheduler_ = new Scheduler();
    }
    void TearDown() override
    {
        // The downloader was given the scheduler, so it is destroyed before the scheduler is
        // released.
        downloader_.reset();
        scheduler_->release();
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }

    // Relative destinations go to dir_/Documents/ unless ownDocuments is false.
    void makeDownloader(uint32_t maxTasks, const std::string& tempSuffix = ".tmp",
                        bool ownDocuments = true, DownloaderHints hints = DownloaderHints())
    {
        hints.countOfMaxProcessingTasks = maxTasks;
        // Only a timeout still at its default is set to 30 seconds; a row that sets its own, as
        // the time-limit rows do, keeps it.
        if (hints.timeoutInSeconds == DownloaderHints().timeoutInSeconds) {
            hints.timeoutInSeconds = 30;
        }
        hints.tempFileNameSuffix = tempSuffix;
        // reset destroys any earlier downloader once the new one, already built, is in place;
        // tests that make a second downloader rely on this.
        downloader_.reset(new Downloader(hints, scheduler_));
        if (ownDocuments) {
            downloader_->setDocumentsPath(dir_ + "/Documents/");
        }
        // Records every finish. A test that replaces onTaskFinish loses this record unless it
        // calls the old callback itself, as the callback-made task test does.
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

    // Waits for count finishes, then asserts exactly that many have arrived, so extra finishes
    // already present also fail.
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
    // Requests to /gate are held at the server until openGate, so the first two stay running while
    // the third waits.
    for (const char* id : {"a", "b", "c"}) {
        downloader_->createDownloadDataTask(server.url(std::string("/gate?") + id), id);
    }
    // The counts are checked right after the tasks are made, without a turn: two start at once and
    // the third queues.
    EXPECT_EQ(downloader_->runningCount(), 2);
    EXPECT_EQ(downloader_->waitingCount(), 1);
    // Both running requests are held at the server before either has its answer.
    ASSERT_TRUE(turnUntil([&] { return server.seen().size() >= 2; }));
    // Opening the gate lets the held answers out; the queued task starts once one of them
    // finishes.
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
    // The server's own count of requests open at once; with a limit of 2 it must never reach 3.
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
    // Connecting to this port fails, as the CURLE_COULDNT_CONNECT below expects, so the error
    // comes from the transfer library rather than an HTTP status.
    std::string closed = "http://127.0.0.1:" + std::to_string(nettest::closedPort()) + "/";
    downloader_->createDownloadDataTask(closed, "closed");
    downloader_->createDownloadFileTask(closed, dir_ + "/closed.bin", "closed file");
    waitForFinishes(3);
    for (const Finish& f : finished_) {
        SCOPED_TRACE(f.id);
        EXPECT_EQ(f.errorCode, kDownloadErrorTransfer);
        EXPECT_TRUE(f.data.empty());
        if (f.id == "404") {
            // A 404 is an answer, not a transfer error, so the internal code stays 0 and the
            // status is named in the text.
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
    // Each suffix gets its own server, folder and downloader. finished_ is cleared because
    // waitForFinishes counts from the start of the vector.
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
        // Twenty turns while the gate holds the answer. The destination must still read "old", so
        // nothing is written to it before the transfer completes.
        for (int turn = 0; turn < 20; ++turn) {
            downloader_->update();
        }
        EXPECT_EQ(readFile(target), "old");
        server.openGate();
        waitForFinishes(1);
        EXPECT_EQ(finished_[0].errorCode, kDownloadErrorNone) << finished_[0].errorStr;
        EXPECT_EQ(readFile(target), nettest::TestServer::fileContent());
        // After success only a.bin remains: no temporary file is left beside it.
        EXPECT_EQ(folderNames(folder), std::vector<std::string>{"a.bin"});

        // Cut short: only a suffix keeps what came.
        downloader_->createDownloadFileTask(server.url("/silent"), folder + "/b.bin", "cut");
        // The second request has reached the server before the downloader is destroyed, so the
        // transfer is cut while under way.
        ASSERT_TRUE(turnUntil([&] { return server.seen().size() == 2; }));
        downloader_.reset();
        std::vector<std::string> kept = {"a.bin"};
        // With a suffix the part stays as b.bin plus the suffix; without one, nothing of b.bin is
        // left.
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
        // The failed download leaves the content from the first, successful one.
        EXPECT_EQ(readFile(target), nettest::TestServer::fileContent());
    }
}

TEST_F(Downloads, FileTaskResumesFromItsPartialFile)
{
    nettest::TestServer server;
    makeDownloader(2);
    std::system(("mkdir -p '" + dir_ + "/Documents/level'").c_str());
    std::string target = dir_ + "/Documents/level/a.bin";
    // A part of 400 bytes from before, with the server's tag written beside it as its validator.
    std::ofstream(target + ".tmp", std::ios::binary)
        << nettest::TestServer::fileContent().substr(0, 400);
    // The version the part is of: a resume asks for the rest of that version only.
    std::ofstream(target + ".tmp" + kValidatorSuffix) << nettest::TestServer::kFileTag;
    // A relative destination resolves under the fixture's Documents folder, so it meets the part
    // written above.
    downloader_->createDownloadFileTask(server.url("/file"), "level/a.bin", "resumed");
    waitForFinishes(1);
    EXPECT_EQ(finished_[0].errorCode, kDownloadErrorNone) << finished_[0].errorStr;
    EXPECT_EQ(readFile(target), nettest::TestServer::fileContent());
    std::vector<nettest::SeenRequest> seen = server.seen();
    ASSERT_EQ(seen.size(), 1u);
    // Header values are kept with the blank after the colon, hence the leading space. The request
    // asks for byte 400 onward, but only if the version still carries the tag.
    EXPECT_EQ(seen[0].headers["range"], " bytes=400-");
    EXPECT_EQ(seen[0].headers["if-range"], std::string(" ") + nettest::TestServer::kFileTag);
    // The validator file goes once the file is whole.
    EXPECT_FALSE(exists(target + ".tmp" + kValidatorSuffix));
}

TEST_F(Downloads, DestroyingKeepsThePartialFileForLater)
{
    nettest::TestServer server;
    makeDownloader(1);
    std::string target = dir_ + "/deep/er/b.bin";
    // deep/er does not exist yet, and the partial file is still found below, so the task makes the
    // folders itself.
    downloader_->createDownloadFileTask(server.url("/gate"), target, "cut");
    // One update starts the transfer, which the gate then holds. Destroying the downloader reports
    // no finish, leaves the .tmp part and never creates the destination.
    downloader_->update();
    downloader_.reset();
    EXPECT_TRUE(finished_.empty());
    EXPECT_TRUE(exists(target + ".tmp"));
    EXPECT_FALSE(exists(target));
}

TEST_F(Downloads, RelativeDestinationLandsInTheDocumentsFolder)
{
    nettest::TestServer server;
    // The previous value is saved and put back, so the environment is left as it was.
    const char* previous = std::getenv("XDG_DATA_HOME");
    std::string kept = previous != nullptr ? previous : "";
    setenv("XDG_DATA_HOME", dir_.c_str(), 1);
    // With ownDocuments false, the documents folder comes from XDG_DATA_HOME, as the expected path
    // below shows.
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
// Every combination of task kind and callback, used by both callback tests.
const DropCase kDropCases[] = {
    {"data task, on finish", false, false},
    {"data task, on progress", false, true},
    {"file task, on finish", true, false},
    {"file task, on progress", true, true},
};

// Outside the callbacks, so reading them does not read a callback itself.
std::weak_ptr<int> gDropHeldByCallback;
// Written by the callback right after it resets the downloader.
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
        // held is copied into the callback. After the reset below, that copy is its only owner, so
        // gDropHeldByCallback expires exactly when the callback object is destroyed.
        auto held = std::make_shared<int>(0);
        gDropHeldByCallback = held;
        gDropHeldAfterDeleting = false;
        auto drop = [this, &calls] {
            ++calls;
            // Resetting destroys the downloader and with it the callback that is running.
            downloader_.reset();
            // Still unexpired here means the callback's captures live on past the downloader's
            // destruction until the call returns.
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
        // Turns until some callback has deleted the downloader.
        ASSERT_TRUE(turnUntil([&] { return downloader_ == nullptr; }));
        // Ten more turns with the downloader gone give any late callback a chance to run; none
        // may.
        for (int turn = 0; turn < 10; ++turn) {
            scheduler_->update(0.01f);
        }
        // Three tasks, two of them running, yet there is only one callback call: nothing is
        // reported after the deletion.
        EXPECT_EQ(calls, 1);
        // In the finish cases drop replaced the recorder. In the progress cases the recorder
        // stayed, and no finish reached it.
        EXPECT_TRUE(finished_.empty());
        EXPECT_TRUE(gDropHeldAfterDeleting);
        // The callback, and with it its copy of held, is gone by now.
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
        // Progress may fire many times for first; the flag makes only one second task.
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
            // The fixture's recorder is chained so both finishes still land in finished_.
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
        // Both first and second must finish; if the task made inside the callback never ran, this
        // wait could not end with two.
        waitForFinishes(2);
        EXPECT_TRUE(madeSecond);
        for (const Finish& f : finished_) {
            SCOPED_TRACE(f.id);
            EXPECT_EQ(f.errorCode, kDownloadErrorNone) << f.errorStr;
            // File tasks' relative names put them under Documents/<case name>/.
            const std::string content =
                c.fileTask ? readFile(dir_ + "/Documents/" + c.name + "/" + f.id)
                           : std::string(f.data.begin(), f.data.end());
            EXPECT_TRUE(content == nettest::TestServer::fileContent())
                << content.size() << " bytes";
        }
        // Nothing is left running after both finishes.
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
    // Only whole chunks are copied. Into 35 bytes the 10 and the 20 fit, 30 in all; adding the
    // last 30 would make 60, so that chunk stays.
    EXPECT_EQ(wrapper.transferDataToBuffer(buffer, sizeof buffer), 30);
    // bytesReceived counts what is still held, totalBytesReceived everything added.
    EXPECT_EQ(wrapper.bytesReceived(), 30);
    EXPECT_EQ(wrapper.totalBytesReceived(), 60);
    // A 29-byte buffer cannot take the 30-byte chunk, and no part of a chunk is copied.
    EXPECT_EQ(wrapper.transferDataToBuffer(buffer, 29), 0);
    // A full-sized buffer then takes it, leaving nothing held.
    EXPECT_EQ(wrapper.transferDataToBuffer(buffer, sizeof buffer), 30);
    EXPECT_EQ(wrapper.bytesReceived(), 0);
}

// A server that lies to data tasks, row by row: a task takes in no more than its limit, in no
// more time than its limit, from http and https only, and fails with a reason otherwise.
struct LyingDataRow {
    const char* name;
    nettest::Script script;
    int errorCode;
    std::string data;        // when it succeeds
    const char* loggedOnce;  // a line said exactly once; empty: none looked for
    bool endsByTime = false;  // only the task's time limits end it: they are set small
};

// 64 KiB, set as maxDataTaskBytes for every row.
constexpr uint64_t kDataLimit = 64 * 1024;

using nettest::head;

// A gzip body of 8 MiB of zeros. The row expects the compressed bytes back unchanged, so no
// decoding takes place and the 8 MiB never counts against the limit.
const std::string kSmallBomb = nettest::gzipOfZeros(8 * 1024 * 1024);

// The size rows must log "over the limit" exactly once, whether the size is named by a chunk
// header, named by Content-Length or only reached by the body. The redirect rows fail, whether the
// target is the same address again or a file: URL. The rows with endsByTime rely on the small time
// limits set in the test.
const LyingDataRow kLyingDataRows[] = {
    {"an endless body stops at the limit",
     nettest::endlessAnswer(head("200 OK"), std::string(4096, 'a')), kDownloadErrorTransfer, "",
     "over the limit"},
    {"a chunk of 2 GB stops at the limit",
     nettest::endlessAnswer(head("200 OK", "Transfer-Encoding: chunked\r\n") + "80000000\r\n",
                            std::string(4096, 'a')),
     kDownloadErrorTransfer, "", "over the limit"},
    {"a length over the limit fails before the body",
     nettest::endlessAnswer(head("200 OK", "Content-Length: 99999999999\r\n"),
                            std::string(4096, 'a')),
     kDownloadErrorTransfer, "", "over the limit"},
    {"a redirect loop fails", nettest::answerWith(nettest::redirectTo("/lie")),
     kDownloadErrorTransfer, "", ""},
    {"a redirect to a file fails", nettest::answerWith(nettest::redirectTo("file:///etc/passwd")),
     kDownloadErrorTransfer, "", ""},
    {"a stall in the body ends at the stall limit",
     nettest::stallingAnswer(head("200 OK", "Content-Length: 10\r\n") + "abc"),
     kDownloadErrorTransfer, "", "", true},
    {"a trickle ends at the transfer's limit", nettest::tricklingAnswer(head("200 OK")),
     kDownloadErrorTransfer, "", "", true},
    {"a gzip bomb is handed over as it came",
     nettest::answerWith(head("200 OK", "Content-Encoding: gzip\r\nContent-Length: " +
                                            std::to_string(kSmallBomb.size()) + "\r\n") +
                         kSmallBomb),
     kDownloadErrorNone, kSmallBomb, ""},
};

class LyingDataServer : public Downloads, public testing::WithParamInterface<LyingDataRow> {};

TEST_P(LyingDataServer, ADataTaskTakesInOnlyWhatItsLimitsAllow)
{
    const LyingDataRow& row = GetParam();
    nettest::TestServer server;
    server.setScript("/lie", row.script);
    DownloaderHints hints;
    hints.maxDataTaskBytes = kDataLimit;
    if (row.endsByTime) {
        // Small limits so the time-ended rows finish quickly.
        hints.timeoutInSeconds = 1;
        hints.transferTimeLimitInSeconds = 2;
    }
    makeDownloader(2, ".tmp", true, hints);
    // The capture starts before the task, so a limit's log line is counted.
    testsupport::LogCapture capture;
    downloader_->createDownloadDataTask(server.url("/lie"), "lie");
    waitForFinishes(1);
    EXPECT_EQ(finished_[0].errorCode, row.errorCode) << finished_[0].errorStr;
    EXPECT_EQ(std::string(finished_[0].data.begin(), finished_[0].data.end()), row.data);
    // Every failure must carry a reason text.
    if (row.errorCode != kDownloadErrorNone) {
        EXPECT_FALSE(finished_[0].errorStr.empty());
    }
    if (*row.loggedOnce != '\0') {
        EXPECT_EQ(capture.count(row.loggedOnce), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, LyingDataServer, testing::ValuesIn(kLyingDataRows),
                         testsupport::RowNamesFromDescriptions());

// Two versions of one file at one address, the second another size.
std::string firstVersion()
{
    return nettest::TestServer::fileContent();
}

std::string secondVersion()
{
    return std::string(1200, 'B');
}

// Quoted ETag values, one per version.
const char* const kFirstTag = "\"one\"";
const char* const kSecondTag = "\"two\"";

// The header value the server saw, without the blank after the colon; empty when absent.
std::string seenField(const nettest::SeenRequest& request, const std::string& name)
{
    auto found = request.headers.find(name);
    if (found == request.headers.end()) {
        return std::string();
    }
    size_t start = found->second.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : found->second.substr(start);
}

int64_t rangeStart(const nettest::SeenRequest& request)
{
    const std::string range = seenField(request, "range");
    // Reads the number after "bytes=": "bytes=400-" gives 400, as stoll stops at the '-'. A
    // request without Range gives -1.
    return range.compare(0, 6, "bytes=") == 0 ? std::stoll(range.substr(6)) : -1;
}

std::string partAnswer(const std::string& content, int64_t from, const std::string& tag)
{
    // For a content of N bytes from byte 400: Content-Length N-400, Content-Range "bytes
    // 400-(N-1)/N", then the content from byte 400 on.
    return head("206 Partial Content",
                "ETag: " + tag + "\r\nContent-Length: " + std::to_string(content.size() - from) +
                    "\r\nContent-Range: bytes " + std::to_string(from) + "-" +
                    std::to_string(content.size() - 1) + "/" + std::to_string(content.size()) +
                    "\r\n") +
           content.substr(static_cast<size_t>(from));
}

std::string wholeAnswer(const std::string& content, const std::string& tag)
{
    // An empty tag leaves ETag out.
    return head("200 OK", (tag.empty() ? std::string() : "ETag: " + tag + "\r\n") +
                              "Content-Length: " + std::to_string(content.size()) + "\r\n") +
           content;
}

// A server as RFC 9110 has it: the rest of the file only when If-Range names this version.
nettest::Script honestServer(std::string content, std::string tag)
{
    return [content, tag](nettest::Wire& wire, const nettest::SeenRequest& request) {
        const int64_t from = rangeStart(request);
        const bool sameVersion = seenField(request, "if-range") == tag;
        // A 206 comes only for a Range past byte 0, an If-Range equal to the server's own tag and
        // a start inside the content; any other request gets the whole content with 200. A part
        // cut at 400 with tag "one", asked of a server holding "two", therefore gets all of the
        // second version.
        if (from > 0 && sameVersion && from < static_cast<int64_t>(content.size())) {
            wire.write(partAnswer(content, from, tag));
        } else {
            wire.write(wholeAnswer(content, tag));
        }
    };
}

// A resume, row by row: a partial file from before (with the validator of its version, or
// none) and a server that has that version, another or lies about the part it sends. The task
// ends with the whole file of the server's version, or fails and keeps nothing that could never
// complete.
struct ResumeRow {
    const char* name;
    size_t partialBytes;    // of the first version, kept from before
    const char* validator;  // kept beside it; null: none
    std::function<nettest::Script()> script;
    int errorCode;
    std::function<std::string()> file;  // the destination's content on success
    const char* firstRange;             // the first request's Range ("" none)
    const char* firstIfRange;           // and If-Range
    size_t requests;                    // the task's requests in all
};

// In rows with two requests, the task drops an unusable answer to its resume and asks once more
// for the whole file. The null-validator row sends no Range at all, so a part without a validator
// is never resumed. The short part claims 5000 bytes in all but ends at byte 999, and fails after
// its single request.
const ResumeRow kResumeRows[] = {
    {"the same version resumes from the cut", 400, kFirstTag,
     [] { return honestServer(firstVersion(), kFirstTag); }, kDownloadErrorNone, firstVersion,
     "bytes=400-", kFirstTag, 1},
    {"a changed file comes whole from the first byte", 400, kFirstTag,
     [] { return honestServer(secondVersion(), kSecondTag); }, kDownloadErrorNone, secondVersion,
     "bytes=400-", kFirstTag, 1},
    {"an empty file in answer to a resume replaces what was kept", 400, kFirstTag,
     [] { return nettest::answerWith(wholeAnswer("", kSecondTag)); }, kDownloadErrorNone,
     [] { return std::string(); }, "bytes=400-", kFirstTag, 1},
    {"a partial file of unknown version starts over", 400, nullptr,
     [] { return honestServer(secondVersion(), kSecondTag); }, kDownloadErrorNone, secondVersion,
     "", "", 1},
    {"a part of another version starts over", 400, kFirstTag,
     [] {
         return [](nettest::Wire& wire, const nettest::SeenRequest& request) {
             const int64_t from = rangeStart(request);
             wire.write(from > 0 ? partAnswer(secondVersion(), from, kSecondTag)
                                 : wholeAnswer(secondVersion(), kSecondTag));
         };
     },
     kDownloadErrorNone, secondVersion, "bytes=400-", kFirstTag, 2},
    {"a part that does not follow the cut starts over", 400, kFirstTag,
     [] {
         return [](nettest::Wire& wire, const nettest::SeenRequest& request) {
             wire.write(rangeStart(request) > 0 ? partAnswer(firstVersion(), 100, kFirstTag)
                                                : wholeAnswer(firstVersion(), kFirstTag));
         };
     },
     kDownloadErrorNone, firstVersion, "bytes=400-", kFirstTag, 2},
    {"a part without its range starts over", 400, kFirstTag,
     [] {
         return [](nettest::Wire& wire, const nettest::SeenRequest& request) {
             wire.write(rangeStart(request) > 0
                            ? head("206 Partial Content", "Content-Length: 600\r\n") +
                                  firstVersion().substr(400)
                            : wholeAnswer(firstVersion(), kFirstTag));
         };
     },
     kDownloadErrorNone, firstVersion, "bytes=400-", kFirstTag, 2},
    {"a range the server does not have starts over", 400, kFirstTag,
     [] {
         return [](nettest::Wire& wire, const nettest::SeenRequest& request) {
             wire.write(rangeStart(request) > 0
                            ? head("416 Range Not Satisfiable", "Content-Length: 0\r\n")
                            : wholeAnswer(firstVersion(), kFirstTag));
         };
     },
     kDownloadErrorNone, firstVersion, "bytes=400-", kFirstTag, 2},
    {"a server that always sends a wrong part fails and keeps nothing", 400, kFirstTag,
     [] {
         return [](nettest::Wire& wire, const nettest::SeenRequest&) {
             wire.write(partAnswer(firstVersion(), 100, kFirstTag));
         };
     },
     kDownloadErrorTransfer, nullptr, "bytes=400-", kFirstTag, 2},
    {"a part short of the size it names fails and keeps nothing", 400, kFirstTag,
     [] {
         return [](nettest::Wire& wire, const nettest::SeenRequest&) {
             wire.write(head("206 Partial Content",
                             "ETag: \"one\"\r\nContent-Length: 600\r\n"
                             "Content-Range: bytes 400-999/5000\r\n") +
                        firstVersion().substr(400));
         };
     },
     kDownloadErrorTransfer, nullptr, "bytes=400-", kFirstTag, 1},
    {"a range that overflows starts over", 400, kFirstTag,
     [] {
         return [](nettest::Wire& wire, const nettest::SeenRequest& request) {
             wire.write(rangeStart(request) > 0
                            ? head("206 Partial Content",
                                   "Content-Length: 600\r\nContent-Range: bytes "
                                   "400-99999999999999999999999/99999999999999999999999\r\n") +
                                  firstVersion().substr(400)
                            : wholeAnswer(firstVersion(), kFirstTag));
         };
     },
     kDownloadErrorNone, firstVersion, "bytes=400-", kFirstTag, 2},
};

class Resumes : public Downloads, public testing::WithParamInterface<ResumeRow> {};

TEST_P(Resumes, AResumedFileIsTheServersFileOrNothing)
{
    const ResumeRow& row = GetParam();
    nettest::TestServer server;
    // Each row builds a fresh script for this server.
    server.setScript("/f", row.script());
    makeDownloader(2);
    const std::string target = dir_ + "/a.bin";
    // The kept part: the first partialBytes bytes of the first version.
    std::ofstream(target + ".tmp", std::ios::binary) << firstVersion().substr(0, row.partialBytes);
    if (row.validator != nullptr) {
        std::ofstream(target + ".tmp" + kValidatorSuffix) << row.validator;
    }
    downloader_->createDownloadFileTask(server.url("/f"), target, "f");
    waitForFinishes(1);
    EXPECT_EQ(finished_[0].errorCode, row.errorCode) << finished_[0].errorStr;
    if (row.errorCode == kDownloadErrorNone) {
        EXPECT_TRUE(readFile(target) == row.file()) << readFile(target).size() << " bytes";
    } else {
        // A failed task leaves no destination at all.
        EXPECT_FALSE(exists(target));
    }
    // Nothing is left to be resumed: the file is whole, or what came can never complete.
    EXPECT_FALSE(exists(target + ".tmp"));
    EXPECT_FALSE(exists(target + ".tmp" + kValidatorSuffix));
    const std::vector<nettest::SeenRequest> seen = server.seen();
    ASSERT_EQ(seen.size(), row.requests);
    EXPECT_EQ(seenField(seen[0], "range"), row.firstRange);
    EXPECT_EQ(seenField(seen[0], "if-range"), row.firstIfRange);
    if (seen.size() > 1) {
        // Starting over asks for the whole file, unconditionally.
        EXPECT_EQ(seenField(seen[1], "range"), "");
        EXPECT_EQ(seenField(seen[1], "if-range"), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, Resumes, testing::ValuesIn(kResumeRows),
                         testsupport::RowNamesFromDescriptions());

// A transfer cut after the first part, of a file that changes before the resume: the resume
// brings the new version whole, never the old version's start with the new one's rest.
TEST_F(Downloads, AFileChangedBetweenTheCutAndTheResumeComesWhole)
{
    nettest::TestServer server;
    // Answers every request for /f this way until the script is replaced below.
    server.setScript("/f", [](nettest::Wire& wire, const nettest::SeenRequest&) {
        // Names the whole first version, sends 400 bytes of it, and the connection drops.
        wire.write(head("200 OK", "ETag: \"one\"\r\nContent-Length: 1000\r\n") +
                   firstVersion().substr(0, 400));
    });
    makeDownloader(2);
    const std::string target = dir_ + "/a.bin";
    downloader_->createDownloadFileTask(server.url("/f"), target, "cut");
    waitForFinishes(1);
    // The dropped connection fails the task after 400 of the 1000 bytes named.
    EXPECT_EQ(finished_[0].errorCode, kDownloadErrorTransfer);
    // The part, and beside it the ETag of the answer it came from, are kept for a resume.
    EXPECT_EQ(readFile(target + ".tmp"), firstVersion().substr(0, 400));
    EXPECT_EQ(readFile(target + ".tmp" + kValidatorSuffix), kFirstTag);

    // The server now has the second version with tag "two".
    server.setScript("/f", honestServer(secondVersion(), kSecondTag));
    // Same destination, so the kept part is offered with If-Range "one"; the honest script answers
    // that with the whole second version.
    downloader_->createDownloadFileTask(server.url("/f"), target, "resumed");
    waitForFinishes(2);
    EXPECT_EQ(finished_[1].errorCode, kDownloadErrorNone) << finished_[1].errorStr;
    EXPECT_TRUE(readFile(target) == secondVersion()) << readFile(target).size() << " bytes";
}

}  // namespace
