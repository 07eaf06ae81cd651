/*
 * Tests the engine's HTTP client against a local test server, with the test's own thread acting as
 * the main loop. The fixture hands a fresh scheduler to the client singleton and turns that
 * scheduler only after the network thread has handed over one more answer. Each request callback
 * copies what it saw into an Answer, and the checks run afterwards on those copies. Table-driven
 * suites replay a lying server row by row, over plain HTTP and TLS, and follow cookies and
 * credentials across redirect hops. The scheduler must be set on the client before any send, and
 * TearDown destroys the client before releasing the scheduler.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <thread>

#include "engine/foundation/Director.h"
#include "engine/foundation/Scheduler.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "tests/net/HostileAnswers.h"
#include "tests/net/TestServer.h"
#include "tests/support/HandOffs.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RowNames.h"
#include "tests/support/TempDir.h"

using namespace engine;
using namespace engine::network;

namespace {

// Plain copies of what a callback saw, so every check runs on values after the callback has
// returned; onMainThread tells whether the callback ran on the thread that called send.
struct Answer {
    std::string tag;
    bool succeed = false;
    int64_t code = 0;
    std::string header;
    std::string body;
    std::string error;
    bool onMainThread = false;
};

// Fixture shared by the plain, TLS, row and cookie suites; answers_ collects answers in the order
// their callbacks ran.
class Http : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Ref-counted: made with new here and freed by release in TearDown.
        scheduler_ = new Scheduler();
        // Built on the same scheduler the client answers through; turnUntil waits on it before
        // each update.
        handOffs_.reset(new testsupport::HandOffs(scheduler_));
        // TearDown destroys the singleton, so each test starts with a client that has no earlier
        // timeouts, limits, cookie file or certificate setting.
        client_ = HttpClient::getInstance();
        client_->setScheduler(scheduler_);
    }
    void TearDown() override
    {
        // The client goes first and the scheduler it was given goes after it.
        HttpClient::destroyInstance();
        scheduler_->release();
    }

    // Builds one request and sends it; the defaults give a GET with no extra headers and an empty
    // body of size 0.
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
        // Taken on the calling thread, so the callback can tell whether it runs there too.
        std::thread::id mainThread = std::this_thread::get_id();
        // Appends in callback order, which the two-request test relies on to check the tags.
        request->setResponseCallback([this, mainThread](HttpClient*, HttpResponse* response) {
            Answer answer;
            answer.tag = response->getHttpRequest()->getTag();
            answer.succeed = response->isSucceed();
            answer.code = response->getResponseCode();
            // Header and body are copied from the response's buffers by iterator, so a body may
            // hold any bytes, including zeros.
            answer.header.assign(response->getResponseHeader()->begin(),
                                 response->getResponseHeader()->end());
            answer.body.assign(response->getResponseData()->begin(),
                               response->getResponseData()->end());
            answer.error = response->getErrorBuffer();
            answer.onMainThread = std::this_thread::get_id() == mainThread;
            answers_.push_back(answer);
        });
        client_->send(request);
        // After send the test drops its own reference to the request.
        request->release();
    }

    // Runs the main loop each time the network thread hands an answer over, until done says
    // so.
    template <typename Done>
    void turnUntil(Done done)
    {
        // handOffsSeen_ counts hand-offs over the whole test, so each pass waits for one more than
        // the last: a second fetch waits for hand-off 2.
        while (!done()) {
            handOffs_->waitFor(++handOffsSeen_);
            // One scheduler turn per hand-off, so the answer's callback runs on this thread.
            scheduler_->update(0.01f);
        }
    }

    // Runs the main loop until count answers came.
    void waitForAnswers(size_t count)
    {
        // Waits until at least count answers have come, then the assertion also catches any extra
        // answer.
        turnUntil([&] { return answers_.size() >= count; });
        ASSERT_EQ(answers_.size(), count);
    }

    Answer fetch(const std::string& url)
    {
        send(url);
        // Waits for exactly one more answer than were there before this send.
        waitForAnswers(answers_.size() + 1);
        // A failed assertion in waitForAnswers returns only from that helper, so this guard keeps
        // back() off an empty vector.
        return answers_.empty() ? Answer() : answers_.back();
    }

    Scheduler* scheduler_ = nullptr;
    std::unique_ptr<testsupport::HandOffs> handOffs_;
    // Total hand-offs awaited so far; only turnUntil advances it.
    int handOffsSeen_ = 0;
    HttpClient* client_ = nullptr;
    std::vector<Answer> answers_;
};

// The header block starts with the status line, has the server's X-Test line, and does not end in
// a newline.
TEST_F(Http, PlainGetDeliversStatusHeadersAndBody)
{
    nettest::TestServer server;
    Answer answer = fetch(server.url("/hello"));
    EXPECT_TRUE(answer.succeed);
    EXPECT_EQ(answer.code, 200);
    EXPECT_EQ(answer.body, "hello");
    // rfind at position 0 equal to 0 is a starts-with test.
    EXPECT_EQ(answer.header.rfind("HTTP/1.1 200 OK\n", 0), 0u) << answer.header;
    EXPECT_NE(answer.header.find("\nX-Test: yes"), std::string::npos);
    EXPECT_NE(answer.header.back(), '\n');
    EXPECT_TRUE(answer.onMainThread);
}

// A 404 still counts as succeeded: succeed reflects the transfer, and code carries the HTTP
// status.
TEST_F(Http, NotFoundIsASuccessWithItsCode)
{
    nettest::TestServer server;
    Answer answer = fetch(server.url("/missing"));
    EXPECT_TRUE(answer.succeed);
    EXPECT_EQ(answer.code, 404);
    EXPECT_EQ(answer.header.rfind("HTTP/1.1 404 ", 0), 0u);
    EXPECT_EQ(answer.body, "nope");
}

// With no connection there is no status, so the code is -1 and the error buffer holds a reason
// shorter than its fixed size.
TEST_F(Http, UnreachableHostFailsWithMinusOne)
{
    Answer answer = fetch("http://127.0.0.1:" + std::to_string(nettest::closedPort()) + "/");
    EXPECT_FALSE(answer.succeed);
    EXPECT_EQ(answer.code, -1);
    EXPECT_FALSE(answer.error.empty());
    EXPECT_LT(answer.error.size(), HttpClient::kErrorBufferSize);
}

// /silent never answers, so only the short timeout ends the transfer.
TEST_F(Http, TimeOutEndsASilentServer)
{
    nettest::TestServer server;
    client_->setTimeout(1);
    Answer answer = fetch(server.url("/silent"));
    EXPECT_FALSE(answer.succeed);
    EXPECT_EQ(answer.code, -1);
    EXPECT_FALSE(answer.error.empty());
}

// Both requests go out before any waiting; the tags show the order the callbacks ran in, and the
// server's log shows that the query string was kept.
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

    // A GET does not send its request data, so the echo shows an empty body.
    send(server.url("/echo"), "", HttpRequest::Type::GET, {}, "ignored");
    waitForAnswers(2);
    EXPECT_EQ(answers_[1].body, "mode=[] accept=[ */*] cookie=[] body=[]");
}

// A target whose member callback must not run when a callback object is set too.
class CountingTarget : public Ref {
public:
    // Counts calls, so the test can show that the member callback never ran.
    void onResponse(HttpClient*, HttpResponse*) { ++calls; }
    int calls = 0;
};

// Sets a target with a member callback, then a callback object, and checks that only the callback
// object runs and that the target's reference goes away with the request.
TEST_F(Http, CallbackObjectTakesPrecedenceOverTargetAndSelector)
{
    nettest::TestServer server;
    auto* target = new CountingTarget();
    int callbackCalls = 0;
    auto* request = new HttpRequest();
    request->setUrl(server.url("/hello"));
    request->setResponseCallback(target,
                                 static_cast<SEL_HttpResponse>(&CountingTarget::onResponse));
    // One reference comes from new and one is held by the request.
    EXPECT_EQ(target->getReferenceCount(), 2u);
    request->setResponseCallback([&](HttpClient*, HttpResponse*) { ++callbackCalls; });
    client_->send(request);
    request->release();
    turnUntil([&] { return callbackCalls != 0; });
    EXPECT_EQ(callbackCalls, 1);
    EXPECT_EQ(target->calls, 0);
    // The request is gone and has released its target.
    EXPECT_EQ(target->getReferenceCount(), 1u);
    // Drops the test's own reference from new.
    target->release();
}

// Outside the callback, so reading them does not read the callback itself.
std::weak_ptr<int> gHttpHeldByCallback;
// Set inside the callback, so the test can check it afterwards.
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
        // Clears the callback that is running right now.
        response->getHttpRequest()->setResponseCallback(nullptr);
        // Still not expired means the lambda's captures outlived clearing it.
        gHttpHeldAfterClearing = !gHttpHeldByCallback.expired();
    });
    // From here on, the lambda's captured copy is the only owner of the int.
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
    // Sets a global flag, because the object itself cannot be read once it is freed.
    ~ClearingTarget() override { gTargetFreed = true; }
    void onResponse(HttpClient*, HttpResponse* response)
    {
        // The two-argument form clears the target and the selector while this member function
        // runs.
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
    // Afterwards the request holds the only reference to the target.
    target->release();
    client_->send(request);
    request->release();
    turnUntil([] { return gTargetClearingCalls != 0; });
    EXPECT_EQ(gTargetClearingCalls, 1);
    EXPECT_TRUE(gTargetAliveAfterClearing);
    EXPECT_TRUE(gTargetFreed);  // let go once it returned
}

// /cookie sets session=abc and /echo shows the cookie it received; the file is read only after the
// client is destroyed.
TEST_F(Http, CookiesFromAServerAreSentBackAndSaved)
{
    nettest::TestServer server;
    char pattern[] = "/tmp/parvolux-cookies-XXXXXX";
    // mkdtemp fills in the XXXXXX of pattern in place.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string cookieFile = std::string(pattern) + "/cookies.txt";
    client_->setCookieFilename(cookieFile);
    fetch(server.url("/cookie"));
    Answer answer = fetch(server.url("/echo"));
    EXPECT_NE(answer.body.find("cookie=[ session=abc]"), std::string::npos) << answer.body;

    // Setting client_ to null keeps any later code from using the destroyed client's pointer.
    HttpClient::destroyInstance();
    client_ = nullptr;
    std::ifstream saved(cookieFile);
    std::string content((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    // Netscape cookie format, tab-separated: domain, include-subdomains, path, secure, expiry,
    // name, value.
    EXPECT_EQ(content.rfind("# Netscape HTTP Cookie File\n", 0), 0u);
    // Set without a Domain attribute: for its own host only.
    EXPECT_NE(content.find("\n\n127.0.0.1\tFALSE\t/\tFALSE\t0\tsession\tabc\n"), std::string::npos)
        << content;
    // Removes the temporary directory and the cookie file in it.
    std::system(("rm -rf '" + std::string(pattern) + "'").c_str());
}

// The client answers through the director's scheduler, which goes with the director: a program
// that ends while a request is out (the time check) must not have the answer posted to freed
// memory, nor wait for a server that never answers. A later director gets a working client.
TEST(HttpAcrossDirectors, EndingTheDirectorDropsTheAnswerStillOut)
{
    // Uses no fixture, so the client answers through the director's own scheduler.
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
    // The request has reached the server and is held there before the director ends.
    server.waitForRequests(1);
    // end followed by mainLoop tears the director down, as the next assertion checks.
    director->end();
    director->mainLoop();
    ASSERT_EQ(Director::getInstanceIfExists(), nullptr);
    // Only now does the server answer /gate, once the director is gone.
    server.openGate();
    // Whatever still runs finishes its transfer now.
    HttpClient::destroyInstance();
    // The answer to the request from before the director ended never reached its callback.
    EXPECT_FALSE(lateAnswer);

    director = Director::getInstance();
    // A fresh HandOffs counts from zero, so the first answer is hand-off 1.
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
    // Ends the second director the same way, so no director outlives the test.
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
    // Removes the key and certificates after the last test of the suite.
    static void TearDownTestSuite() { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    // Shared by every test of this suite and its subclass LyingServer.
    static std::string dir_;
};

std::string Https::dir_;

// Covers three cases against the same self-signed server: no anchor, the anchor for the right
// host, and the anchor reached under a host name the certificate lacks.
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

    // Same server reached as localhost, a name the certificate does not carry, so the check fails
    // even with the anchor set.
    Answer wrongHost = fetch(server.url("/hello", "localhost"));
    EXPECT_FALSE(wrongHost.succeed);
    EXPECT_EQ(wrongHost.code, -1);
}

// A server that lies, row by row: the client answers each lie with what it can trust, or
// fails with a reason, and never takes in more than the limits it was given. The size limit is
// the client's own, set small here, so a row ends as soon as the client gives up. Only the rows
// that the server ends by time alone get small time limits: every other row ends on what the
// server sent, however slowly a busy machine runs the two ends.
struct LyingServerRow {
    // Also feeds the generated test name through rowName.
    const char* name;
    // The answer to a request for /lie, given the server's address ("http://127.0.0.1:PORT").
    std::function<nettest::Script(const std::string& base)> script;
    bool succeed;
    int64_t code;            // when it succeeds
    std::string body;        // when it succeeds: the body, whole
    const char* errorHas;    // when it fails: a piece of the reason
    const char* loggedOnce;  // a line said exactly once; empty: none looked for
    bool otherHost = false;  // it ends on another host than 127.0.0.1
    bool endsByTime = false;  // only the client's time limits end it
};

// 64 KiB, that is 65536 bytes, set as the client's limit for every row.
constexpr size_t kRowBodyLimit = 64 * 1024;

// Wraps a fixed byte string as the server's whole answer.
nettest::Script scripted(const std::string& bytes)
{
    return nettest::answerWith(bytes);
}

using nettest::head;

// Gzip of 16 MiB of zeros; the row expects these compressed bytes whole, and 16 MiB inflated would
// pass kRowBodyLimit many times over.
const std::string kGzipBomb = nettest::gzipOfZeros(16 * 1024 * 1024);

// Each row is one lie the server tells and what the client must make of it.
const LyingServerRow kLyingServerRows[] = {
    {"a length shorter than the body gives what the length says",
     [](const std::string&) { return scripted(head("200 OK", "Content-Length: 3\r\n") + "hello"); },
     true, 200, "hel", "", ""},
    {"a length longer than the body fails",
     [](const std::string&) {
         // 50 bytes promised, 5 sent, and then the answer ends.
         return scripted(head("200 OK", "Content-Length: 50\r\n") + "hello");
     },
     false, -1, "", "", ""},
    {"a negative length fails",
     [](const std::string&) {
         return scripted(head("200 OK", "Content-Length: -5\r\n") + "hello");
     },
     false, -1, "", "", ""},
    {"a huge length over the limit fails before the body",
     [](const std::string&) {
         // 2147483648000 is far over 65536, so only a check on the header can end this endless
         // body early; the reason is logged once.
         return nettest::endlessAnswer(head("200 OK", "Content-Length: 2147483648000\r\n"),
                                       std::string(4096, 'a'));
     },
     false, -1, "", "over the limit", "over the limit"},
    {"an overflowing length fails",
     [](const std::string&) {
         // 26 decimal digits do not fit in a 64-bit integer.
         return scripted(head("200 OK", "Content-Length: 99999999999999999999999999\r\n") + "hi");
     },
     false, -1, "", "", ""},
    {"two lengths that differ fail",
     [](const std::string&) {
         // The two Content-Length lines disagree, 2 against 5.
         return scripted(head("200 OK", "Content-Length: 2\r\nContent-Length: 5\r\n") + "hello");
     },
     false, -1, "", "two lengths", "two lengths"},
    {"an endless body without a length stops at the limit",
     [](const std::string&) {
         // With no length, only counting the bytes can end the endless body.
         return nettest::endlessAnswer(head("200 OK"), std::string(4096, 'a'));
     },
     false, -1, "", "over the limit", "over the limit"},
    {"an endless body with a length over the limit stops at the limit",
     [](const std::string&) {
         // 1000000 is over 65536, so the length alone is over the limit.
         return nettest::endlessAnswer(head("200 OK", "Content-Length: 1000000\r\n"),
                                       std::string(4096, 'a'));
     },
     false, -1, "", "over the limit", "over the limit"},
    {"a chunk of 2 GB stops at the limit",
     [](const std::string&) {
         // Hex 80000000 is 2147483648 bytes, followed by endless data.
         return nettest::endlessAnswer(
             head("200 OK", "Transfer-Encoding: chunked\r\n") + "80000000\r\n",
             std::string(4096, 'a'));
     },
     false, -1, "", "over the limit", "over the limit"},
    {"endless chunks stop at the limit",
     [](const std::string&) {
         // Each chunk is hex 400, that is 1024 bytes; 64 chunks fill 65536, so the 65th goes over
         // the limit.
         return nettest::endlessAnswer(head("200 OK", "Transfer-Encoding: chunked\r\n"),
                                       "400\r\n" + std::string(1024, 'a') + "\r\n");
     },
     false, -1, "", "over the limit", "over the limit"},
    {"a chunk size that is no number fails",
     [](const std::string&) {
         // "zz" is not hex.
         return scripted(head("200 OK", "Transfer-Encoding: chunked\r\n") +
                         "zz\r\nhello\r\n0\r\n\r\n");
     },
     false, -1, "", "", ""},
    {"a chunk size that overflows fails",
     [](const std::string&) {
         // 20 hex digits are 80 bits, too many for a 64-bit size.
         return scripted(head("200 OK", "Transfer-Encoding: chunked\r\n") +
                         "FFFFFFFFFFFFFFFFFFFF\r\nhello\r\n0\r\n\r\n");
     },
     false, -1, "", "", ""},
    {"chunks cut before their end fail",
     [](const std::string&) {
         // Hex 10 announces 16 bytes, only 5 come, and no closing chunk follows.
         return scripted(head("200 OK", "Transfer-Encoding: chunked\r\n") + "10\r\nhello");
     },
     false, -1, "", "", ""},
    {"a gzip bomb is handed over as it came, never inflated",
     [](const std::string&) {
         // Content-Length is the compressed size, so the body arrives whole and undecoded.
         return scripted(head("200 OK", "Content-Encoding: gzip\r\nContent-Length: " +
                                            std::to_string(kGzipBomb.size()) + "\r\n") +
                         kGzipBomb);
     },
     true, 200, kGzipBomb, "", ""},
    {"bad gzip is handed over as it came",
     [](const std::string&) {
         // "not gzip!" is 9 bytes, matching the length.
         return scripted(head("200 OK", "Content-Encoding: gzip\r\nContent-Length: 9\r\n") +
                         "not gzip!");
     },
     true, 200, "not gzip!", "", ""},
    {"a redirect to itself fails after the redirects allowed",
     [](const std::string&) { return scripted(nettest::redirectTo("/lie")); }, false, -1, "",
     "redirects", "redirects"},
    {"a redirect loop between two places fails",
     [](const std::string&) {
         // Chooses by path, so /lie and /lie?b redirect to each other forever.
         return [](nettest::Wire& wire, const nettest::SeenRequest& request) {
             wire.write(nettest::redirectTo(request.path == "/lie" ? "/lie?b" : "/lie"));
         };
     },
     false, -1, "", "redirects", "redirects"},
    {"a redirect to a file fails",
     [](const std::string&) { return scripted(nettest::redirectTo("file:///etc/passwd")); }, false,
     -1, "", "scheme", "scheme"},
    {"a redirect to another scheme fails",
     [](const std::string&) { return scripted(nettest::redirectTo("ftp://127.0.0.1/x")); }, false,
     -1, "", "scheme", "scheme"},
    {"a redirect to another host is followed",
     [](const std::string& base) {
         // The same server under another name.
         const size_t host = base.find("127.0.0.1");
         return scripted(nettest::redirectTo(base.substr(0, host) + "localhost" +
                                             base.substr(host + 9) + "/hello"));
     },
     true, 200, "hello", "", "", true},
    {"a redirect without a location is the answer",
     [](const std::string&) {
         // A 302 with no Location is not followed and arrives as the answer.
         return scripted(head("302 Found", "Content-Length: 4\r\n") + "gone");
     },
     true, 302, "gone", "", ""},
    {"a header line of 200 KB fails",
     [](const std::string&) {
         // A single header line of 204800 bytes.
         return scripted(head("200 OK", "X-Big: " + std::string(200 * 1024, 'a') +
                                            "\r\nContent-Length: 2\r\n") +
                         "ok");
     },
     false, -1, "", "", ""},
    {"ten thousand header lines fail",
     [](const std::string&) {
         // 10000 header lines, each small; the reason names the header and is logged once.
         std::string many;
         for (int i = 0; i < 10000; ++i) {
             many += "X-" + std::to_string(i) + ": v\r\n";
         }
         return scripted(head("200 OK", many + "Content-Length: 2\r\n") + "ok");
     },
     false, -1, "", "header", "header"},
    {"a header line without a colon fails",
     [](const std::string&) {
         // The line has no colon at all.
         return scripted(head("200 OK", "no colon here\r\nContent-Length: 2\r\n") + "ok");
     },
     false, -1, "", "", ""},
    {"a header line without a name is left out",
     [](const std::string&) {
         // A line with an empty name is dropped, and the answer still succeeds.
         return scripted(head("200 OK", ": no name\r\nContent-Length: 2\r\n") + "ok");
     },
     true, 200, "ok", "", ""},
    {"a status line that is no status line fails",
     [](const std::string&) { return scripted("HTTP/1.1 abc\r\nContent-Length: 2\r\n\r\nok"); },
     false, -1, "", "", ""},
    {"no answer at all fails", [](const std::string&) { return scripted(""); }, false, -1, "", "",
     ""},
    {"a stall before the answer ends at the stall limit",
     [](const std::string&) { return nettest::stallingAnswer(""); }, false, -1, "", "", "", false,
     true},
    {"a stall in the body ends at the stall limit",
     [](const std::string&) {
         // Promises 10 bytes, sends 3, then stalls.
         return nettest::stallingAnswer(head("200 OK", "Content-Length: 10\r\n") + "abc");
     },
     false, -1, "", "", "", false, true},
    {"a trickle one byte at a time ends at the transfer's limit",
     [](const std::string&) { return nettest::tricklingAnswer(head("200 OK")); }, false, -1, "", "",
     "", false, true},
};

// Each row over plain HTTP and over TLS (the test's own certificate, anchored through the
// client's certificate setting).
class LyingServer : public Https,
                    public testing::WithParamInterface<std::tuple<LyingServerRow, bool>> {};

// Checks one lie, over plain HTTP or over TLS.
TEST_P(LyingServer, TheClientTrustsOnlyWhatHolds)
{
    const LyingServerRow& row = std::get<0>(GetParam());
    const bool tls = std::get<1>(GetParam());
    // Over TLS the server uses the suite's certificate and key.
    std::unique_ptr<nettest::TestServer> server =
        tls ? std::make_unique<nettest::TestServer>(dir_ + "/server.pem", dir_ + "/key.pem")
            : std::make_unique<nettest::TestServer>();
    if (tls) {
        // Without this anchor every TLS row would fail on the certificate alone.
        client_->setSSLVerification(dir_ + "/server.cer");
    }
    // The script gets the server's own base address, built from url("").
    server->setScript("/lie", row.script(server->url("")));
    client_->setMaxResponseSize(kRowBodyLimit);
    // Only rows ended by time get short limits, so slow machines cannot end the other rows early.
    if (row.endsByTime) {
        client_->setTimeout(1);
        client_->setTransferTimeLimit(2);
    }
    // Captures what is logged during the fetch for the loggedOnce count.
    testsupport::LogCapture capture;
    Answer answer = fetch(server->url("/lie"));
    // The certificate names 127.0.0.1 only: over TLS another host is refused.
    const bool succeeds = row.succeed && !(tls && row.otherHost);
    EXPECT_EQ(answer.succeed, succeeds) << answer.error;
    if (succeeds) {
        EXPECT_EQ(answer.code, row.code);
        EXPECT_EQ(answer.body, row.body);
    } else {
        EXPECT_EQ(answer.code, -1);
        EXPECT_TRUE(answer.body.empty());
        EXPECT_FALSE(answer.error.empty());
        // find of an empty errorHas returns 0, so such rows only require that some reason is
        // given.
        EXPECT_NE(answer.error.find(row.errorHas), std::string::npos) << answer.error;
    }
    // An empty loggedOnce skips the count.
    if (*row.loggedOnce != '\0') {
        EXPECT_EQ(capture.count(row.loggedOnce), 1) << row.loggedOnce;
    }
}

// Every row runs twice, and the TLS run gets "_over_tls" added to its name.
INSTANTIATE_TEST_SUITE_P(Rows, LyingServer,
                         testing::Combine(testing::ValuesIn(kLyingServerRows), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<LyingServerRow, bool>>& info) {
                             return testsupport::rowName(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_over_tls" : "");
                         });

// Plain HTTP where TLS was asked for is no answer.
TEST_F(Http, APlainServerOnAnHttpsAddressFails)
{
    // A plain server under an https address fails, giving code -1.
    nettest::TestServer server;
    Answer answer = fetch("https://127.0.0.1:" + std::to_string(server.port()) + "/hello");
    EXPECT_FALSE(answer.succeed);
    EXPECT_EQ(answer.code, -1);
}

// A request may name its own limit, below or above the client's.
TEST_F(Http, ARequestsOwnLimitHoldsOverTheClients)
{
    // The client allows 5 bytes and the body has 10, so the first fetch is refused; the second
    // request sets its own limit of 10 and gets the body whole.
    nettest::TestServer server;
    server.setFixedBody("/ten", "0123456789");
    client_->setMaxResponseSize(5);
    Answer refused = fetch(server.url("/ten"));
    EXPECT_FALSE(refused.succeed);
    auto* request = new HttpRequest();
    request->setUrl(server.url("/ten"));
    request->setMaxResponseSize(10);
    std::string body;
    request->setResponseCallback([&](HttpClient*, HttpResponse* response) {
        body.assign(response->getResponseData()->begin(), response->getResponseData()->end());
    });
    client_->send(request);
    request->release();
    // Waits until the callback has filled body.
    turnUntil([&] { return !body.empty(); });
    EXPECT_EQ(body, "0123456789");
}

// Cookies on the hops of a redirect: each hop carries the cookies of its own host only, and
// a cookie set on the way is kept and goes where it belongs.
struct CookieHopRow {
    // Turned into the test name by RowNamesFromDescriptions.
    const char* name;
    const char* firstPath;     // asked first, on 127.0.0.1
    std::string setFirst;      // a cookie the store has before ("" none), from 127.0.0.1
    const char* cookieAtEcho;  // what the last hop, /echo, received
};

// Each row pairs an optional cookie set beforehand and the first path asked with what /echo must
// see.
const CookieHopRow kCookieHopRows[] = {
    {"a host's cookie does not follow a redirect to another host", "/to-localhost", "/cookie", ""},
    {"a host's cookie follows a redirect on the same host", "/to-echo", "/cookie", " session=abc"},
    {"a cookie set by a redirect goes to the next hop on its host", "/set-and-go", "", " hop=1"},
    {"a cookie set by a redirect does not go to another host", "/set-and-leave", "", ""},
};

class CookieHops : public Http, public testing::WithParamInterface<CookieHopRow> {};

// Every row gets the same four redirect scripts on one server; localhost names the same server as
// another host.
TEST_P(CookieHops, EachHopCarriesOnlyItsOwnHostsCookies)
{
    const CookieHopRow& row = GetParam();
    nettest::TestServer server;
    const std::string port = std::to_string(server.port());
    server.setScript(
        "/to-localhost",
        nettest::answerWith(nettest::redirectTo("http://localhost:" + port + "/echo")));
    server.setScript("/to-echo", nettest::answerWith(nettest::redirectTo("/echo")));
    server.setScript("/set-and-go", nettest::answerWith(nettest::head("302 Found",
                                                                      "Set-Cookie: hop=1\r\n"
                                                                      "Location: /echo\r\n"
                                                                      "Content-Length: 0\r\n")));
    server.setScript("/set-and-leave",
                     nettest::answerWith(nettest::head(
                         "302 Found", "Set-Cookie: hop=1\r\nLocation: http://localhost:" + port +
                                          "/echo\r\nContent-Length: 0\r\n")));
    // Each row gets its own cookie file, so no cookie carries over from another row.
    testsupport::TempDir dir;
    client_->setCookieFilename(dir.file("cookies.txt"));
    if (!row.setFirst.empty()) {
        fetch(server.url(row.setFirst));
    }
    Answer answer = fetch(server.url(row.firstPath));
    EXPECT_EQ(answer.code, 200) << answer.error;
    // The echo shows the cookie with its leading space, for example "cookie=[ session=abc]", or
    // "cookie=[]" when none came.
    const std::string expected = std::string("cookie=[") + row.cookieAtEcho + "]";
    EXPECT_NE(answer.body.find(expected), std::string::npos) << answer.body;
}

INSTANTIATE_TEST_SUITE_P(Rows, CookieHops, testing::ValuesIn(kCookieHopRows),
                         testsupport::RowNamesFromDescriptions());

// The caller's own credentials stay with the address asked: a redirect to another host does
// not carry them, one on the same host does.
TEST_F(Http, CredentialsDoNotFollowARedirectToAnotherHost)
{
    // Sends the same three headers through a redirect to another host and through one on the same
    // host, then compares what the server saw at each end.
    nettest::TestServer server;
    const std::string port = std::to_string(server.port());
    server.setScript("/away", nettest::answerWith(
                                  nettest::redirectTo("http://localhost:" + port + "/echo?away")));
    server.setScript("/near", nettest::answerWith(nettest::redirectTo("/echo?near")));
    // Each request's tag is its own path, and both go out before any waiting.
    for (const char* path : {"/away", "/near"}) {
        send(server.url(path), path, HttpRequest::Type::GET,
             {"Authorization: Bearer secret", "Cookie: own=1", "X-Mode: kept"});
    }
    waitForAnswers(2);
    // Keyed by path; the header names in the server's log are lowercase.
    std::map<std::string, std::map<std::string, std::string>> seen;
    for (const nettest::SeenRequest& request : server.seen()) {
        seen[request.path] = request.headers;
    }
    // The hop to localhost loses Authorization and Cookie but keeps X-Mode.
    EXPECT_EQ(seen["/echo?away"].count("authorization"), 0u);
    EXPECT_EQ(seen["/echo?away"].count("cookie"), 0u);
    EXPECT_EQ(seen["/echo?away"]["x-mode"], " kept");
    // The same-host hop keeps both, leading space included.
    EXPECT_EQ(seen["/echo?near"]["authorization"], " Bearer secret");
    EXPECT_EQ(seen["/echo?near"]["cookie"], " own=1");
}

}  // namespace
