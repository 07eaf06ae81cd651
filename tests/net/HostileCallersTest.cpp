// Callers that, from inside an answer of the HTTP client or a report of the downloader, do
// what callers do: end the client or the downloader, send or start again, clear their own
// callback, or move the transfers on themselves. Each row is one call-out and one such act,
// against a server on the loopback; the engine must go on without reading what went, and
// whatever is still asked for must still be answered.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/foundation/Scheduler.h"
#include "engine/network/Downloader.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "tests/net/TestServer.h"
#include "tests/support/HandOffs.h"
#include "tests/support/RowNames.h"
#include "tests/support/SaysWhenGone.h"

using namespace engine;
using namespace engine::network;

namespace {

// What one row works with: a server, a main loop, and what the callbacks heard.
struct NetStage {
    nettest::TestServer server;
    Scheduler* scheduler = new Scheduler();
    testsupport::HandOffs handOffs{scheduler};
    int handOffsSeen = 0;
    std::unique_ptr<Downloader> downloader;
    std::vector<std::string> heard;

    NetStage()
    {
        char pattern[] = "/tmp/parvolux-hostile-XXXXXX";
        EXPECT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    ~NetStage()
    {
        downloader.reset();
        HttpClient::destroyInstance();
        scheduler->release();
        std::system(("rm -rf '" + dir + "'").c_str());
    }

    // Runs the main loop each time the network thread hands an answer over, until done holds.
    void answersUntil(const std::function<bool()>& done)
    {
        while (!done()) {
            handOffs.waitFor(++handOffsSeen);
            scheduler->update(0.01f);
        }
    }

    // For the downloader, whose transfers move only when the main loop turns.
    bool turnUntil(const std::function<bool()>& done)
    {
        return nettest::turnUntil(*scheduler, done);
    }

    HttpClient* client()
    {
        HttpClient* client = HttpClient::getInstance();
        client->setScheduler(scheduler);
        return client;
    }

    void send(const std::string& path, HttpRequestCallback callback)
    {
        auto* request = new HttpRequest();
        request->setUrl(server.url(path));
        request->setResponseCallback(callback);
        client()->send(request);
        request->release();
    }

    // The reply heard for a path: its tag and status.
    static std::string heardAs(const std::string& tag, HttpResponse* response)
    {
        return tag + " " + std::to_string(response->getResponseCode());
    }

    // Its finish callback records each task, then does what it is given with it.
    Downloader& makeDownloader(std::function<void(const DownloadTask&)> afterEach = nullptr)
    {
        DownloaderHints hints;
        hints.countOfMaxProcessingTasks = 2;
        hints.timeoutInSeconds = 30;
        downloader.reset(new Downloader(hints, scheduler));
        downloader->setDocumentsPath(dir + "/");
        downloader->onTaskFinish = [this, afterEach](const DownloadTask& task, int code, int,
                                                     const std::string& text,
                                                     const std::vector<unsigned char>& data) {
            record(task, code, text, data);
            if (afterEach) {
                afterEach(task);
            }
        };
        return *downloader;
    }

    // "id ok" for a whole file, else "id error <code> <text>".
    void record(const DownloadTask& task, int code, const std::string& text,
                const std::vector<unsigned char>& data)
    {
        const bool whole = std::string(data.begin(), data.end()) == nettest::TestServer::fileContent();
        heard.push_back(task.taskIdentifier +
                        (code == kDownloadErrorNone && whole ? " ok"
                                                             : " error " + std::to_string(code) +
                                                                   " " + text));
    }

    std::string dir;
};

struct NetRow {
    const char* name;
    std::function<void(NetStage&)> run;
};

const NetRow kNetRows[] = {
    // --- the HTTP client's answers, delivered from the main loop
    {"answer destroys the client while another request is out",
     [](NetStage& s) {
         s.client()->setTimeout(0);  // only the client's end stops the silent one
         s.send("/hello", [&s](HttpClient*, HttpResponse* response) {
             s.heard.push_back(NetStage::heardAs("hello", response));
             HttpClient::destroyInstance();
         });
         s.send("/silent", [&s](HttpClient*, HttpResponse*) { s.heard.push_back("silent"); });
         s.answersUntil([&s] { return !s.heard.empty(); });
         for (int turn = 0; turn < 20; ++turn) {
             s.scheduler->update(0.01f);
         }
         EXPECT_EQ(s.heard, (std::vector<std::string>{"hello 200"}));
     }},
    {"answer destroys the client and sends through a new one",
     [](NetStage& s) {
         s.send("/hello", [&s](HttpClient*, HttpResponse* response) {
             s.heard.push_back(NetStage::heardAs("first", response));
             HttpClient::destroyInstance();
             s.send("/missing", [&s](HttpClient*, HttpResponse* again) {
                 s.heard.push_back(NetStage::heardAs("second", again));
             });
         });
         s.answersUntil([&s] { return s.heard.size() == 2; });
         EXPECT_EQ(s.heard, (std::vector<std::string>{"first 200", "second 404"}));
     }},
    {"answer sends again on its own request",
     [](NetStage& s) {
         s.send("/hello", [&s](HttpClient* client, HttpResponse* response) {
             s.heard.push_back(NetStage::heardAs("answer", response));
             if (s.heard.size() < 3) {
                 client->send(response->getHttpRequest());
             }
         });
         s.answersUntil([&s] { return s.heard.size() == 3; });
         EXPECT_EQ(s.heard, (std::vector<std::string>(3, "answer 200")));
     }},
    {"answer clears its own callback and the next request's",
     [](NetStage& s) {
         auto* next = new HttpRequest();
         next->setUrl(s.server.url("/hello"));
         next->setResponseCallback([&s](HttpClient*, HttpResponse*) { s.heard.push_back("next"); });
         s.send("/hello", [&s, next](HttpClient*, HttpResponse* response) {
             s.heard.push_back(NetStage::heardAs("first", response));
             response->getHttpRequest()->setResponseCallback(nullptr);
             next->setResponseCallback(nullptr);
         });
         s.client()->send(next);
         next->release();
         // Both answers handed over and run: the second finds no callback.
         s.handOffs.waitFor(2);
         s.scheduler->update(0.01f);
         s.scheduler->update(0.01f);
         EXPECT_EQ(s.heard, (std::vector<std::string>{"first 200"}));
     }},

    // --- the downloader's reports, from its step on the main loop
    {"finish starts another download with the same identifier",
     [](NetStage& s) {
         Downloader& downloader = s.makeDownloader([&s](const DownloadTask& task) {
             if (s.heard.size() == 1) {
                 s.downloader->createDownloadDataTask(s.server.url("/file"), task.taskIdentifier);
             }
         });
         downloader.createDownloadDataTask(s.server.url("/file"), "same");
         s.turnUntil([&s] { return s.heard.size() == 2; });
         EXPECT_EQ(s.heard, (std::vector<std::string>{"same ok", "same ok"}));
     }},
    {"finish clears the finish callback",
     [](NetStage& s) {
         Downloader& downloader = s.makeDownloader([&s](const DownloadTask& task) {
             s.downloader->onTaskFinish = nullptr;
             s.heard.push_back("cleared at " + task.taskIdentifier);  // what it holds is there
         });
         downloader.createDownloadDataTask(s.server.url("/file"), "a");
         downloader.createDownloadDataTask(s.server.url("/file"), "b");
         s.turnUntil([&s] { return s.downloader->runningCount() == 0; });
         ASSERT_EQ(s.heard.size(), 2u);
         EXPECT_EQ(s.heard[1], "cleared at " + s.heard[0].substr(0, 1));
     }},
    {"finish moves the transfers on itself",
     [](NetStage& s) {
         Downloader& downloader = s.makeDownloader([&s](const DownloadTask&) {
             s.downloader->update();
         });
         for (const char* id : {"a", "b", "c"}) {
             downloader.createDownloadDataTask(s.server.url("/file"), id);
         }
         s.turnUntil([&s] { return s.heard.size() == 3; });
         std::sort(s.heard.begin(), s.heard.end());
         EXPECT_EQ(s.heard, (std::vector<std::string>{"a ok", "b ok", "c ok"}));
     }},
    {"progress starts another download and moves the transfers on itself",
     [](NetStage& s) {
         Downloader& downloader = s.makeDownloader();
         bool started = false;
         downloader.onTaskProgress = [&s, &started](const DownloadTask& task, int64_t, int64_t,
                                                     int64_t) {
             if (task.taskIdentifier == "first" && !started) {
                 started = true;
                 s.downloader->createDownloadDataTask(s.server.url("/file"), "second");
                 s.downloader->update();
             }
         };
         downloader.createDownloadDataTask(s.server.url("/file"), "first");
         s.turnUntil([&s] { return s.heard.size() == 2; });
         std::sort(s.heard.begin(), s.heard.end());
         EXPECT_EQ(s.heard, (std::vector<std::string>{"first ok", "second ok"}));
     }},
    {"progress deletes the downloader and makes another on the same loop",
     [](NetStage& s) {
         Downloader& downloader = s.makeDownloader();
         downloader.onTaskProgress = [&s](const DownloadTask&, int64_t, int64_t, int64_t) {
             s.makeDownloader();  // the old one goes here
             s.downloader->createDownloadDataTask(s.server.url("/file"), "fresh");
         };
         downloader.createDownloadDataTask(s.server.url("/file"), "old");
         s.turnUntil([&s] { return !s.heard.empty(); });
         for (int turn = 0; turn < 20; ++turn) {
             s.scheduler->update(0.01f);
         }
         EXPECT_EQ(s.heard, (std::vector<std::string>{"fresh ok"}));
     }},
    {"finish lets go of the last reference to an object during a step its caller takes",
     [](NetStage& s) {
         bool gone = false;
         auto* held = new testsupport::SaysWhenGone(&gone);
         Downloader& downloader = s.makeDownloader([held](const DownloadTask&) {
             held->release();
         });
         downloader.createDownloadDataTask(s.server.url("/file"), "a");
         // Stepped by its caller, outside any frame: what a report let go of goes once the
         // step is over, not at some later call into the engine.
         while (s.heard.empty()) {
             downloader.update();
             std::this_thread::yield();
         }
         EXPECT_TRUE(gone);
     }},
};

class NetHostileCallers : public testing::TestWithParam<NetRow> {};

}  // namespace

TEST_P(NetHostileCallers, CallOutSurvivesWhatItsCallerDoes)
{
    NetStage stage;
    GetParam().run(stage);
}

INSTANTIATE_TEST_SUITE_P(Rows, NetHostileCallers, testing::ValuesIn(kNetRows),
                         [](const testing::TestParamInfo<NetRow>& info) {
                             return testsupport::rowName(info.param.name);
                         });
