// Schedules of the HTTP client's network thread and of the downloader's transfers against the
// frames' thread and against the end: each row forces one order of events (an answer held at
// the loopback server's gate, an answer handed over to the main thread and not yet heard, the
// director ended or restarted in between) and checks what callers rely on: every answer is
// heard once, on the main thread, or its request is let go unheard, with what it held; nothing
// reaches what the end freed. Run under ASan and TSan; nothing here waits for a length of
// time, only for the event itself.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/foundation/Director.h"
#include "engine/foundation/MainThreadQueue.h"
#include "engine/foundation/Scheduler.h"
#include "engine/network/Downloader.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "tests/net/TestServer.h"
#include "tests/support/FakeGLView.h"
#include "tests/support/HandOffs.h"
#include "tests/support/RowNames.h"
#include "tests/support/SaysWhenGone.h"
#include "tests/support/TempDir.h"
#include "tests/support/ThreadStarts.h"

using namespace engine;
using namespace engine::network;

namespace {

// A member callback's target that says when it goes.
class WatchedTarget : public testsupport::SaysWhenGone {
public:
    WatchedTarget(std::vector<std::string>* heard, bool* gone) : SaysWhenGone(gone), heard_(heard)
    {
    }
    void onResponse(HttpClient*, HttpResponse* response)
    {
        heard_->push_back("target " + std::to_string(response->getResponseCode()));
    }

private:
    std::vector<std::string>* heard_;
};

// Runs a function when the last holder lets go: held by a callback, it runs when the request
// that keeps the callback is freed.
struct WhenLetGo {
    std::function<void()> run;
    ~WhenLetGo() { run(); }
};

// What one row works with: the program's director (on a view without a surface), the client
// it answers through, a server on the loopback, and what the callbacks heard.
struct ScheduleStage {
    nettest::TestServer server;
    testsupport::TempDir dir;
    Director* director = Director::getInstance();
    testsupport::FakeGLView* view = testsupport::FakeGLView::create();
    testsupport::HandOffs handOffs{director->getScheduler()};
    std::unique_ptr<Downloader> downloader;
    std::vector<std::string> heard;

    ScheduleStage()
    {
        view->retain();
        director->setOpenGLView(view);
    }
    ~ScheduleStage()
    {
        server.openGate();
        downloader.reset();
        endDirector();
        HttpClient::destroyInstance();
        view->release();
    }

    // One frame of the director there is; none once it has gone.
    void frame()
    {
        if (Director* current = Director::getInstanceIfExists()) {
            current->mainLoop(0.0f);
        }
    }
    // As the program ends: the director goes in its next loop.
    void endDirector()
    {
        if (Director* current = Director::getInstanceIfExists()) {
            current->end();
            current->mainLoop();
        }
    }
    // Frames until done holds: for the downloader, whose transfers move only in frames.
    void framesUntil(const std::function<bool()>& done)
    {
        while (!done()) {
            frame();
            std::this_thread::yield();
        }
    }

    // Sends a GET for the path whose answer is heard as "tag code"; the returned watch expires
    // once the request (and so its callback) is let go.
    std::weak_ptr<int> send(const std::string& path, const std::string& tag,
                            std::function<void()> after = nullptr)
    {
        auto held = std::make_shared<int>(0);
        auto* request = new HttpRequest();
        request->setUrl(server.url(path));
        request->setResponseCallback([this, tag, held, after](HttpClient*, HttpResponse* response) {
            heard.push_back(tag + " " + std::to_string(response->getResponseCode()));
            if (after) {
                after();
            }
        });
        HttpClient::getInstance()->send(request);
        request->release();
        return held;
    }

    Downloader& makeDownloader()
    {
        downloader.reset(new Downloader(DownloaderHints(), director->getScheduler()));
        downloader->setDocumentsPath(dir.path() + "/");
        downloader->onTaskFinish = [this](const DownloadTask& task, int code, int,
                                          const std::string&,
                                          const std::vector<unsigned char>& data) {
            const bool whole =
                std::string(data.begin(), data.end()) == nettest::TestServer::fileContent();
            heard.push_back(task.taskIdentifier + " " + std::to_string(code) +
                            (whole ? " whole" : ""));
        };
        return *downloader;
    }
};

std::string fileText(const std::string& path)
{
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

struct ScheduleRow {
    const char* name;
    std::function<void(ScheduleStage&)> run;
};

const ScheduleRow kScheduleRows[] = {
    // --- the client's answers against the director's end and restart
    {"an answer handed over as the director ends is let go unheard",
     [](ScheduleStage& s) {
         std::weak_ptr<int> held = s.send("/hello", "hello");
         s.handOffs.waitFor(1);
         s.endDirector();
         EXPECT_EQ(Director::getInstanceIfExists(), nullptr);
         EXPECT_TRUE(s.heard.empty());
         EXPECT_TRUE(held.expired());
     }},
    {"an answer handed over as the director restarts is heard after the restart",
     [](ScheduleStage& s) {
         s.send("/hello", "hello");
         s.handOffs.waitFor(1);
         s.director->restart();
         s.frame();  // the restart
         s.frame();
         EXPECT_EQ(s.heard, (std::vector<std::string>{"hello 200"}));
     }},
    {"a transfer under way as the director ends is cut short and let go",
     [](ScheduleStage& s) {
         HttpClient::getInstance()->setTimeout(0);  // only the end stops it
         std::weak_ptr<int> held = s.send("/hello?held", "held");
         s.server.waitForRequests(1);
         s.endDirector();
         EXPECT_TRUE(s.heard.empty());
         EXPECT_TRUE(held.expired());
     }},
    {"an answer that sends another request and ends the director lets go of the new one",
     [](ScheduleStage& s) {
         std::weak_ptr<int> next;
         s.send("/hello", "first", [&s, &next] {
             next = s.send("/hello?held", "next");
             s.director->end();
         });
         s.handOffs.waitFor(1);
         s.frame();  // the answer
         s.frame();  // the end
         EXPECT_EQ(Director::getInstanceIfExists(), nullptr);
         EXPECT_EQ(s.heard, (std::vector<std::string>{"first 200"}));
         EXPECT_TRUE(next.expired());
     }},
    {"a function handed over and dropped unrun at the end sends a request as it goes",
     [](ScheduleStage& s) {
         std::weak_ptr<int> late;
         auto sender = std::make_shared<WhenLetGo>();
         sender->run = [&s, &late] { late = s.send("/hello", "late"); };
         // From a worker, as the time check's answer or a loader's would be.
         std::thread worker([sender]() mutable {
             std::function<void()> function = [sender] { ADD_FAILURE() << "run after the end"; };
             MainThreadQueue::frames().post(std::move(function));
             sender.reset();
         });
         worker.join();
         sender.reset();
         s.endDirector();
         EXPECT_TRUE(late.expired());
         EXPECT_TRUE(s.heard.empty());
     }},
    {"a request sent after the director's end brings no director back and is let go",
     [](ScheduleStage& s) {
         s.endDirector();
         std::weak_ptr<int> held = s.send("/hello", "late");
         EXPECT_EQ(Director::getInstanceIfExists(), nullptr);
         HttpClient::destroyInstance();
         EXPECT_TRUE(held.expired());
         EXPECT_TRUE(s.heard.empty());
         EXPECT_TRUE(s.server.seen().empty());
     }},

    // --- the client ended by its caller
    {"the client ended with a transfer under way and two requests queued lets go of all three",
     [](ScheduleStage& s) {
         HttpClient::getInstance()->setTimeout(0);
         std::weak_ptr<int> held[] = {s.send("/hello?held", "a"), s.send("/hello", "b"),
                                      s.send("/hello", "c")};
         s.server.waitForRequests(1);
         HttpClient::destroyInstance();
         s.frame();
         EXPECT_TRUE(s.heard.empty());
         for (const std::weak_ptr<int>& watch : held) {
             EXPECT_TRUE(watch.expired());
         }
     }},
    {"the client ended with an answer handed over and not yet heard lets go of it",
     [](ScheduleStage& s) {
         std::weak_ptr<int> held = s.send("/hello", "hello");
         s.handOffs.waitFor(1);
         HttpClient::destroyInstance();
         s.frame();
         EXPECT_TRUE(s.heard.empty());
         EXPECT_TRUE(held.expired());
     }},
    {"a request let go as the client ends sends another, which is refused and let go",
     [](ScheduleStage& s) {
         HttpClient::getInstance()->setTimeout(0);
         std::weak_ptr<int> late;
         auto sender = std::make_shared<WhenLetGo>();
         sender->run = [&s, &late] { late = s.send("/hello", "late"); };
         auto* request = new HttpRequest();
         request->setUrl(s.server.url("/hello?held"));
         request->setResponseCallback(
             [sender](HttpClient*, HttpResponse*) { ADD_FAILURE() << "answered"; });
         sender.reset();
         HttpClient::getInstance()->send(request);
         request->release();
         s.server.waitForRequests(1);
         HttpClient::destroyInstance();
         EXPECT_TRUE(late.expired());
         s.frame();
         EXPECT_TRUE(s.heard.empty());
     }},

    // --- what callers change from the main thread while the network thread works
    {"a target its caller lets go of while its request is under way hears the answer",
     [](ScheduleStage& s) {
         bool gone = false;
         auto* target = new WatchedTarget(&s.heard, &gone);
         auto* request = new HttpRequest();
         request->setUrl(s.server.url("/hello?held"));
         request->setResponseCallback(target,
                                      static_cast<SEL_HttpResponse>(&WatchedTarget::onResponse));
         HttpClient::getInstance()->send(request);
         request->release();
         s.server.waitForRequests(1);
         target->release();
         EXPECT_FALSE(gone);
         s.server.openGate();
         s.handOffs.waitFor(1);
         s.frame();
         EXPECT_EQ(s.heard, (std::vector<std::string>{"target 200"}));
         EXPECT_TRUE(gone);
     }},
    {"timeouts changed from the main thread while a transfer runs",
     [](ScheduleStage& s) {
         HttpClient* client = HttpClient::getInstance();
         s.send("/hello?held", "first");
         s.server.waitForRequests(1);
         s.send("/hello", "second");
         s.server.openGate();
         // The network thread reads the limit as it starts the second transfer.
         for (int seconds = 1; s.handOffs.count() < 2; seconds = seconds % 30 + 1) {
             client->setTimeout(seconds + 30);
         }
         client->setTimeout(7);
         EXPECT_EQ(client->getTimeout(), 7);
         s.frame();
         EXPECT_EQ(s.heard, (std::vector<std::string>{"first 200", "second 200"}));
     }},
    {"the cookie file changed from the main thread while a transfer brings a cookie",
     [](ScheduleStage& s) {
         HttpClient* client = HttpClient::getInstance();
         client->setCookieFilename(s.dir.file("first.txt"));
         s.send("/cookie?held", "cookie");
         s.server.waitForRequests(1);
         client->setCookieFilename(s.dir.file("second.txt"));
         s.server.openGate();
         s.handOffs.waitFor(1);
         s.frame();
         EXPECT_EQ(s.heard, (std::vector<std::string>{"cookie 200"}));
         HttpClient::destroyInstance();
         EXPECT_NE(fileText(s.dir.file("second.txt")).find("\tsession\tabc\n"),
                   std::string::npos);
         EXPECT_EQ(fileText(s.dir.file("first.txt")), "");
     }},
    {"a request sent while no thread can start fails, and the next one starts the thread",
     [](ScheduleStage& s) {
         {
             testsupport::ThreadsCannotStart noThreads;
             s.send("/hello", "refused");
         }
         s.handOffs.waitFor(1);
         s.frame();
         EXPECT_EQ(s.heard, (std::vector<std::string>{"refused -1"}));
         s.send("/hello", "sent");
         s.handOffs.waitFor(2);
         s.frame();
         EXPECT_EQ(s.heard, (std::vector<std::string>{"refused -1", "sent 200"}));
     }},

    // --- the downloader's transfers against the end
    {"a downloader that outlives the director lets go of its transfer quietly",
     [](ScheduleStage& s) {
         s.makeDownloader().createDownloadDataTask(s.server.url("/file?held"), "data");
         s.framesUntil([&s] { return !s.server.seen().empty(); });
         s.endDirector();
         s.downloader.reset();
         EXPECT_TRUE(s.heard.empty());
     }},
    {"a task its caller lets go of while the transfer runs finishes under its name",
     [](ScheduleStage& s) {
         std::shared_ptr<const DownloadTask> task =
             s.makeDownloader().createDownloadDataTask(s.server.url("/file?held"), "data");
         s.framesUntil([&s] { return !s.server.seen().empty(); });
         task.reset();
         s.server.openGate();
         s.framesUntil([&s] { return !s.heard.empty(); });
         EXPECT_EQ(s.heard, (std::vector<std::string>{"data 0 whole"}));
     }},
};

class NetHostileSchedules : public testing::TestWithParam<ScheduleRow> {};

}  // namespace

TEST_P(NetHostileSchedules, EveryAnswerIsHeardOnceOrLetGo)
{
    ScheduleStage stage;
    GetParam().run(stage);
}

INSTANTIATE_TEST_SUITE_P(Rows, NetHostileSchedules, testing::ValuesIn(kScheduleRows),
                         [](const testing::TestParamInfo<ScheduleRow>& info) {
                             return testsupport::rowName(info.param.name);
                         });
