#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

#include "engine/foundation/Director.h"
#include "engine/foundation/Scheduler.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "tests/net/TestServer.h"
#include "tests/support/HandOffs.h"

using namespace engine;
using namespace engine::network;

namespace {

struct Answer {
    std::string tag;
    bool succeed = false;
    int64_t code = 0;
    std::string header;
    std::string body;
    std::string error;
    bool onMainThread = false;
};

class Http : public ::testing::Test {
protected:
    void SetUp() override
    {
        scheduler_ = new Scheduler();
        handOffs_.reset(new testsupport::HandOffs(scheduler_));
        client_ = HttpClient::getInstance();
        client_->setScheduler(scheduler_);
    }
    void TearDown() override
    {
        HttpClient::destroyInstance();
        scheduler_->release();
    }

    void send(const std::string& url, const std::string& tag = "",
              HttpRequest::Type type = HttpRequest::Type::GET,
              std::vector<std::string> headers = {}, const std::string& body = "")
    {
        auto* request = new HttpRequest();
        request->setUrl(url);
        request->setTag(tag);
        request->setRequestType(type);
        request->setHeaders(headers);
        request->setRequestData(body.data(), body.size());
        std::thread::id mainThread = std::this_thread::get_id();
        request->setResponseCallback([this, mainThread](HttpClient*, HttpResponse* response) {
            Answer answer;
            answer.tag = response->getHttpRequest()->getTag();
            answer.succeed = response->isSucceed();
            answer.code = response->getResponseCode();
            answer.header.assign(response->getResponseHeader()->begin(),
                                 response->getResponseHeader()->end());
            answer.body.assign(response->getResponseData()->begin(),
                               response->getResponseData()->end());
            answer.error = response->getErrorBuffer();
            answer.onMainThread = std::this_thread::get_id() == mainThread;
            answers_.push_back(answer);
        });
        client_->send(request);
        request->release();
    }

    // Runs the main loop each time the network thread hands an answer over, until done says
    // so.
    template <typename Done>
    void turnUntil(Done done)
    {
        while (!done()) {
            handOffs_->waitFor(++handOffsSeen_);
            scheduler_->update(0.01f);
        }
    }

    // Runs the main loop until count answers came.
    void waitForAnswers(size_t count)
    {
        turnUntil([&] { return answers_.size() >= count; });
        ASSERT_EQ(answers_.size(), count);
    }

    Answer fetch(const std::string& url)
    {
        send(url);
        waitForAnswers(answers_.size() + 1);
        return answers_.empty() ? Answer() : answers_.back();
    }

    Scheduler* scheduler_ = nullptr;
    std::unique_ptr<testsupport::HandOffs> handOffs_;
    int handOffsSeen_ = 0;
    HttpClient* client_ = nullptr;
    std::vector<Answer> answers_;
};

TEST_F(Http, PlainGetDeliversStatusHeadersAndBody)
{
    nettest::TestServer server;
    Answer answer = fetch(server.url("/hello"));
    EXPECT_TRUE(answer.succeed);
    EXPECT_EQ(answer.code, 200);
    EXPECT_EQ(answer.body, "hello");
    EXPECT_EQ(answer.header.rfind("HTTP/1.1 200 OK\n", 0), 0u) << answer.header;
    EXPECT_NE(answer.header.find("\nX-Test: yes"), std::string::npos);
    EXPECT_NE(answer.header.back(), '\n');
    EXPECT_TRUE(answer.onMainThread);
}

TEST_F(Http, NotFoundIsASuccessWithItsCode)
{
    nettest::TestServer server;
    Answer answer = fetch(server.url("/missing"));
    EXPECT_TRUE(answer.succeed);
    EXPECT_EQ(answer.code, 404);
    EXPECT_EQ(answer.header.rfind("HTTP/1.1 404 ", 0), 0u);
    EXPECT_EQ(answer.body, "nope");
}

TEST_F(Http, UnreachableHostFailsWithMinusOne)
{
    Answer answer = fetch("http://127.0.0.1:" + std::to_string(nettest::closedPort()) + "/");
    EXPECT_FALSE(answer.succeed);
    EXPECT_EQ(answer.code, -1);
    EXPECT_FALSE(answer.error.empty());
    EXPECT_LT(answer.error.size(), HttpClient::kErrorBufferSize);
}

TEST_F(Http, TimeOutEndsASilentServer)
{
    nettest::TestServer server;
    client_->setTimeout(1);
    Answer answer = fetch(server.url("/silent"));
    EXPECT_FALSE(answer.succeed);
    EXPECT_EQ(answer.code, -1);
    EXPECT_FALSE(answer.error.empty());
}

TEST_F(Http, TwoRequestsAreAnsweredInOrderOnTheMainThread)
{
    nettest::TestServer server;
    send(server.url("/hello?1"), "first");
    send(server.url("/missing?2"), "second");
    waitForAnswers(2);
    EXPECT_EQ(answers_[0].tag, "first");
    EXPECT_EQ(answers_[1].tag, "second");
    EXPECT_TRUE(answers_[0].onMainThread);
    EXPECT_TRUE(answers_[1].onMainThread);
    std::vector<nettest::SeenRequest> seen = server.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].path, "/hello?1");
}

TEST_F(Http, HeaderLinesSplitAtTheFirstColonAndBodiesGoWithPost)
{
    nettest::TestServer server;
    send(server.url("/echo"), "", HttpRequest::Type::POST, {"X-Mode:fast", "Accept: */*"}, "a=1");
    waitForAnswers(1);
    EXPECT_EQ(answers_[0].body, "mode=[fast] accept=[ */*] cookie=[] body=[a=1]");
    std::vector<nettest::SeenRequest> seen = server.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");

    send(server.url("/echo"), "", HttpRequest::Type::GET, {}, "ignored");
    waitForAnswers(2);
    EXPECT_EQ(answers_[1].body, "mode=[] accept=[ */*] cookie=[] body=[]");
}

// A target whose member callback must not run when a callback object is set too.
class CountingTarget : public Ref {
public:
    void onResponse(HttpClient*, HttpResponse*) { ++calls; }
    int calls = 0;
};

TEST_F(Http, CallbackObjectTakesPrecedenceOverTargetAndSelector)
{
    nettest::TestServer server;
    auto* target = new CountingTarget();
    int callbackCalls = 0;
    auto* request = new HttpRequest();
    request->setUrl(server.url("/hello"));
    request->setResponseCallback(target,
                                 static_cast<SEL_HttpResponse>(&CountingTarget::onResponse));
    EXPECT_EQ(target->getReferenceCount(), 2u);
    request->setResponseCallback([&](HttpClient*, HttpResponse*) { ++callbackCalls; });
    client_->send(request);
    request->release();
    turnUntil([&] { return callbackCalls != 0; });
    EXPECT_EQ(callbackCalls, 1);
    EXPECT_EQ(target->calls, 0);
    // The request is gone and has released its target.
    EXPECT_EQ(target->getReferenceCount(), 1u);
    target->release();
}

// Outside the callback, so reading them does not read the callback itself.
std::weak_ptr<int> gHttpHeldByCallback;
bool gHttpHeldAfterClearing = false;
int gHttpClearingCalls = 0;

// A callback may let go of itself (and of what it holds) on its request and go on.
TEST_F(Http, ACallbackMayClearItselfOnItsRequest)
{
    nettest::TestServer server;
    auto held = std::make_shared<int>(0);
    gHttpHeldByCallback = held;
    auto* request = new HttpRequest();
    request->setUrl(server.url("/hello"));
    request->setResponseCallback([held](HttpClient*, HttpResponse* response) {
        ++gHttpClearingCalls;
        response->getHttpRequest()->setResponseCallback(nullptr);
        gHttpHeldAfterClearing = !gHttpHeldByCallback.expired();
    });
    held.reset();
    client_->send(request);
    request->release();
    turnUntil([] { return gHttpClearingCalls != 0; });
    EXPECT_EQ(gHttpClearingCalls, 1);
    EXPECT_TRUE(gHttpHeldAfterClearing);
    EXPECT_TRUE(gHttpHeldByCallback.expired());  // let go once it returned
}

// Outside the target, so reading them does not read the target itself.
bool gTargetFreed = false;
bool gTargetAliveAfterClearing = false;
int gTargetClearingCalls = 0;

// A target whose member callback lets go of it on its request.
class ClearingTarget : public Ref {
public:
    ~ClearingTarget() override { gTargetFreed = true; }
    void onResponse(HttpClient*, HttpResponse* response)
    {
        response->getHttpRequest()->setResponseCallback(nullptr, nullptr);
        gTargetAliveAfterClearing = !gTargetFreed;
        ++calls;  // the rest of the member function still uses the target
        gTargetClearingCalls = calls;
    }
    int calls = 0;
};

// The same for a target held by its request alone: it lives until its member callback returns.
TEST_F(Http, ATargetMayClearItselfOnItsRequest)
{
    nettest::TestServer server;
    auto* target = new ClearingTarget();
    auto* request = new HttpRequest();
    request->setUrl(server.url("/hello"));
    request->setResponseCallback(target,
                                 static_cast<SEL_HttpResponse>(&ClearingTarget::onResponse));
    target->release();
    client_->send(request);
    request->release();
    turnUntil([] { return gTargetClearingCalls != 0; });
    EXPECT_EQ(gTargetClearingCalls, 1);
    EXPECT_TRUE(gTargetAliveAfterClearing);
    EXPECT_TRUE(gTargetFreed);  // let go once it returned
}

TEST_F(Http, CookiesFromAServerAreSentBackAndSaved)
{
    nettest::TestServer server;
    char pattern[] = "/tmp/parvolux-cookies-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string cookieFile = std::string(pattern) + "/cookies.txt";
    client_->setCookieFilename(cookieFile);
    fetch(server.url("/cookie"));
    Answer answer = fetch(server.url("/echo"));
    EXPECT_NE(answer.body.find("cookie=[ session=abc]"), std::string::npos) << answer.body;

    HttpClient::destroyInstance();
    client_ = nullptr;
    std::ifstream saved(cookieFile);
    std::string content((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content.rfind("# Netscape HTTP Cookie File\n", 0), 0u);
    EXPECT_NE(content.find("\n\n127.0.0.1\tTRUE\t/\tFALSE\t0\tsession\tabc\n"), std::string::npos)
        << content;
    std::system(("rm -rf '" + std::string(pattern) + "'").c_str());
}

// The client answers through the director's scheduler, which goes with the director: a program
// that ends while a request is out (the time check) must not have the answer posted to freed
// memory, nor wait for a server that never answers. A later director gets a working client.
TEST(HttpAcrossDirectors, EndingTheDirectorDropsTheAnswerStillOut)
{
    nettest::TestServer server;
    Director* director = Director::getInstance();
    HttpClient* client = HttpClient::getInstance();
    // No limit: only stopping the client ends this transfer.
    client->setTimeout(0);
    bool lateAnswer = false;
    auto* request = new HttpRequest();
    request->setUrl(server.url("/gate"));
    request->setResponseCallback([&](HttpClient*, HttpResponse*) { lateAnswer = true; });
    client->send(request);
    request->release();
    server.waitForRequests(1);
    director->end();
    director->mainLoop();
    ASSERT_EQ(Director::getInstanceIfExists(), nullptr);
    server.openGate();
    // Whatever still runs finishes its transfer now.
    HttpClient::destroyInstance();
    EXPECT_FALSE(lateAnswer);

    director = Director::getInstance();
    testsupport::HandOffs handOffs(director->getScheduler());
    bool answered = false;
    request = new HttpRequest();
    request->setUrl(server.url("/hello"));
    request->setResponseCallback([&](HttpClient*, HttpResponse* response) {
        answered = response->getResponseCode() == 200;
    });
    HttpClient::getInstance()->send(request);
    request->release();
    handOffs.waitFor(1);
    director->getScheduler()->update(0.01f);
    EXPECT_TRUE(answered);
    director->end();
    director->mainLoop();
}

// A self-signed certificate for 127.0.0.1 only, made once per test program.
class Https : public Http {
protected:
    static void SetUpTestSuite()
    {
        char pattern[] = "/tmp/parvolux-tls-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_TRUE(nettest::runProgram(
            {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
             "-nodes", "-keyout", dir_ + "/key.pem", "-out", dir_ + "/server.pem", "-days", "2",
             "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"}));
        ASSERT_TRUE(nettest::runProgram({"openssl", "x509", "-in", dir_ + "/server.pem", "-outform",
                                         "der", "-out", dir_ + "/server.der"}));
    }
    static void TearDownTestSuite() { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    static std::string dir_;
};

std::string Https::dir_;

TEST_F(Https, SelfSignedServerIsRejectedUnlessAnchored)
{
    nettest::TestServer server(dir_ + "/server.pem", dir_ + "/key.pem");
    Answer rejected = fetch(server.url("/hello"));
    EXPECT_FALSE(rejected.succeed);
    EXPECT_EQ(rejected.code, -1);

    // The setting names the certificate; its ".der" form is the anchor.
    client_->setSSLVerification(dir_ + "/server.cer");
    Answer accepted = fetch(server.url("/hello"));
    EXPECT_TRUE(accepted.succeed) << accepted.error;
    EXPECT_EQ(accepted.code, 200);
    EXPECT_EQ(accepted.body, "hello");

    Answer wrongHost = fetch(server.url("/hello", "localhost"));
    EXPECT_FALSE(wrongHost.succeed);
    EXPECT_EQ(wrongHost.code, -1);
}

}  // namespace
