/*
 * Tests the internet time service against a local HTTPS test server. Each test makes a server
 * whose /time path gives a fixed body or a scripted answer, points the service at it and requests
 * the time. It then runs one scheduler frame so the answer reaches the service on the main thread,
 * and checks its state, offset and current time. The suite makes a certificate authority and
 * server certificate into a shared folder. Each test gets a fresh scheduler, hand-off counter and
 * client, and TearDown destroys both singletons so no endpoint, listener or trust setting carries
 * over. Parameterised rows cover lying answers and a service destroyed mid-request, and the last
 * two tests call applyServerTime, parseSeconds and isUsableEndpoint directly.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "engine/foundation/Scheduler.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "game/services/InternetTime.h"
#include "tests/net/HostileAnswers.h"
#include "tests/net/TestServer.h"
#include "tests/support/HandOffs.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RowNames.h"
#include "tests/support/SaysWhenGone.h"
#include "tests/support/TempDir.h"

using engine::network::HttpClient;

namespace {

// A certificate authority of the test's own and a server certificate for 127.0.0.1 that it
// signed, made once per test program with the openssl tool.
class TimeService : public ::testing::Test {
protected:
    // gtest runs this once before the first test of each suite using the fixture, the two
    // parameterised suites derived from it included, so every test of a suite reads the same files
    // through the static dir_.
    static void SetUpTestSuite()
    {
        dir_ = new testsupport::TempDir();
        const std::string d = dir_->path() + "/";
        std::ofstream(d + "ext.cnf") << "subjectAltName=IP:127.0.0.1\n";
        // P-256 keys written without a passphrase, so the test server can load its key with no
        // prompt.
        const std::string ec = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        // The order matters, as each command reads files an earlier one wrote: the authority, then
        // the server key and request, then the request signed by the authority, then the authority
        // in DER form.
        const std::string commands[] = {
            "openssl req -x509 " + ec + " -keyout " + d + "ca.key -out " + d +
                "ca.pem -days 2 -subj /CN=Parvolux-Test-CA",
            "openssl req " + ec + " -keyout " + d + "server.key -out " + d +
                "server.csr -subj /CN=127.0.0.1",
            "openssl x509 -req -in " + d + "server.csr -CA " + d + "ca.pem -CAkey " + d +
                "ca.key -CAcreateserial -out " + d + "server.pem -days 2 -extfile " + d +
                "ext.cnf",
            "openssl x509 -in " + d + "ca.pem -outform der -out " + d + "ca.der",
        };
        for (const std::string& command : commands) {
            // Errors on stderr are dropped. A nonzero exit fails the setup, and the streamed
            // command shows which step it was; the ASSERT returns from this function, so the later
            // commands do not run.
            ASSERT_EQ(0, std::system((command + " 2>/dev/null").c_str())) << command;
        }
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }

    void SetUp() override
    {
        // A new scheduler per test: answers the client hands to the main thread wait in it until
        // the test calls update.
        scheduler_ = new engine::Scheduler();
        handOffs_.reset(new testsupport::HandOffs(scheduler_));
        // getInstance makes a new client here, because the previous test's TearDown destroyed the
        // old one.
        HttpClient::getInstance()->setScheduler(scheduler_);
        time_ = InternetTime::getInstance();
    }
    void TearDown() override
    {
        // SetUp is undone in reverse: the service, then the client that was given the scheduler,
        // then the scheduler itself.
        InternetTime::destroyInstance();
        HttpClient::destroyInstance();
        scheduler_->release();
    }

    // Only this test's client trusts the test authority.
    void trustTestAuthority() { HttpClient::getInstance()->setSSLVerification(dir_->file("ca.cer")); }

    // The caller owns the server and keeps it in a local, so it serves through every request the
    // test makes.
    std::unique_ptr<nettest::TestServer> server(const std::string& body)
    {
        auto made = std::make_unique<nettest::TestServer>(dir_->file("server.pem"),
                                                          dir_->file("server.key"));
        made->setFixedBody("/time", body);
        return made;
    }

    // Sends one request, waits for its answer to be handed to the main thread and runs the
    // main loop once: the service hears it there.
    void askAndWait(const std::string& url)
    {
        int answers = 0;
        // A new listener replaces any earlier one, so answers counts only this request's result.
        time_->setResultListener(nullptr, [&answers](int) { ++answers; });
        time_->setEndpoint(url);
        // The count is read before the request, so a second call in the same test waits for one
        // more hand-off than already happened. For example, a count of 1 means it waits for 2.
        const int handedOff = handOffs_->count();
        time_->requestTime();
        handOffs_->waitFor(handedOff + 1);
        scheduler_->update(0.01f);
        // Exactly one listener call shows the answer was delivered once, whatever state it led to.
        ASSERT_EQ(1, answers);
    }

    // Wall-clock seconds since the epoch; std::time does not depend on TZ.
    static int64_t now() { return static_cast<int64_t>(std::time(nullptr)); }

    static testsupport::TempDir* dir_;
    engine::Scheduler* scheduler_ = nullptr;
    std::unique_ptr<testsupport::HandOffs> handOffs_;
    InternetTime* time_ = nullptr;
};

testsupport::TempDir* TimeService::dir_ = nullptr;

}  // namespace

TEST_F(TimeService, OffsetIsServerTimeMinusTheDeviceClock)
{
    trustTestAuthority();
    EXPECT_EQ(0, time_->getCurrentTime());
    // Whatever the time zone, a right clock is a right clock.
    setenv("TZ", "UTC-7", 1);
    // POSIX reverses the sign, so UTC-7 is seven hours east of UTC. A result that mixed in local
    // time would be off by 7 × 3600 = 25200 seconds, far outside the tolerance below.
    tzset();
    const int64_t ahead = now() + 3600;
    auto service = server(std::to_string(ahead));
    askAndWait(service->url("/time"));
    // TZ is cleared as soon as the answer is heard, so later tests run in the default zone.
    unsetenv("TZ");
    tzset();
    EXPECT_EQ(InternetTime::kStateOk, time_->getState());
    // Five seconds of slack covers the time between reading now() here and the service's own clock
    // reading.
    EXPECT_NEAR(3600, time_->getOffset(), 5);
    // The server time is the body's number exactly, with no rounding.
    EXPECT_EQ(ahead, time_->getServerTime());
    EXPECT_NEAR(now() + 3600, time_->getCurrentTime(), 5);
}

TEST_F(TimeService, AClockFarOffIsReported)
{
    trustTestAuthority();
    // Whitespace around the number is accepted, as parseSeconds shows for " -42\r\n". 90000
    // seconds ahead is past the limit, and StateFollowsTheOffsetLimit shows that 60000 already
    // changes the state.
    auto service = server(" " + std::to_string(now() + 90000) + "\n");
    testsupport::LogCapture capture;
    askAndWait(service->url("/time"));
    EXPECT_EQ(InternetTime::kStateClockOff, time_->getState());
    EXPECT_TRUE(capture.contains("NTP check : NG"));
}

TEST_F(TimeService, AnswersThatAreNoTimeLeaveTheStateUnknown)
{
    trustTestAuthority();
    auto service = server("half past ten");
    testsupport::LogCapture capture;
    askAndWait(service->url("/time"));
    EXPECT_EQ(InternetTime::kStateUnknown, time_->getState());
    EXPECT_TRUE(capture.contains("serverTime convert exception"));
    // A refused answer sets no server time, so the current time stays 0.
    EXPECT_EQ(0, time_->getCurrentTime());
    // The XML form carries microseconds.
    auto xml = server("<now time=\"" + std::to_string(now()) + "000000\"/>");
    askAndWait(xml->url("/time"));
    EXPECT_EQ(InternetTime::kStateOk, time_->getState());
    EXPECT_NEAR(0, time_->getOffset(), 5);
}

TEST_F(TimeService, AnUntrustedServerIsNeverBelieved)
{
    // No anchor: the system's roots do not know the test authority.
    auto service = server(std::to_string(now()));
    // No anchor was set, so only the system's roots are used, and they do not contain the test
    // authority.
    askAndWait(service->url("/time"));
    EXPECT_EQ(InternetTime::kStateUnknown, time_->getState());
    // The certificate names 127.0.0.1, not localhost.
    trustTestAuthority();
    // Same server and path, asked by the name localhost instead of the address.
    askAndWait(service->url("/time", "localhost"));
    EXPECT_EQ(InternetTime::kStateUnknown, time_->getState());
}

TEST_F(TimeService, OnlyHttpsEndpointsAreAsked)
{
    // Built without a certificate, this server speaks plain HTTP.
    nettest::TestServer plain;
    plain.setFixedBody("/time", std::to_string(now()));
    testsupport::LogCapture capture;
    // An empty endpoint and an http one: both are refused at requestTime, which logs the refusal.
    for (const std::string& endpoint : {std::string(), plain.url("/time")}) {
        time_->setEndpoint(endpoint);
        time_->requestTime();
    }
    // The client performs its requests in turn: once one sent after them is answered, any
    // request they had made would have reached the server before it.
    bool answered = false;
    auto* after = new engine::network::HttpRequest();
    after->setUrl(plain.url("/hello"));
    after->setResponseCallback([&answered](HttpClient*, engine::network::HttpResponse*) {
        answered = true;
    });
    HttpClient::getInstance()->send(after);
    // The test drops its own reference once the request is sent.
    after->release();
    // Only this request hands anything off in this test, so one hand-off is its answer.
    handOffs_->waitFor(1);
    scheduler_->update(0.01f);
    ASSERT_TRUE(answered);
    // The one connection is the sentinel's; neither refused endpoint reached the server.
    EXPECT_EQ(1, plain.connectionsAccepted());
    EXPECT_EQ(InternetTime::kStateUnknown, time_->getState());
    EXPECT_TRUE(capture.contains("InternetTime::requestTime"));
    // The build's endpoint is empty unless the build sets one.
    InternetTime::destroyInstance();
    EXPECT_EQ("", InternetTime::getInstance()->getEndpoint());
    time_ = InternetTime::getInstance();
}

namespace {

// The service let go of at exit (its singleton's end) while its check is held at the server;
// the row then does what may come next. Either way the service goes once nothing needs it.
struct TimeEndRow {
    // Row text, turned into the test's name by rowName.
    const char* name;
    // What happens after the service is destroyed while its request is still held.
    std::function<void(engine::Scheduler* scheduler, testsupport::HandOffs& handOffs,
                       nettest::TestServer& server)>
        next;
    // How many times the listener is expected to run: 0 when the client goes first, 1 when the
    // answer arrives.
    size_t resultsHeard;  // by the service's result listener
};

const TimeEndRow kTimeEndRows[] = {
    {"the client ends, as the director's end ends it",
     [](engine::Scheduler*, testsupport::HandOffs&, nettest::TestServer&) {
         HttpClient::destroyInstance();
     },
     0},
    {"the answer comes",
     [](engine::Scheduler* scheduler, testsupport::HandOffs& handOffs,
        nettest::TestServer& server) {
         // Opening the gate lets the held request be answered. It is the first hand-off in this
         // test, so waitFor(1) waits for its answer, and the update runs it.
         server.openGate();
         handOffs.waitFor(1);
         scheduler->update(0.01f);
     },
     1},
};

// The TimeService setup with a row as its parameter.
class TimeServiceGoneInFlight : public TimeService,
                                public testing::WithParamInterface<TimeEndRow> {};

}  // namespace

TEST_P(TimeServiceGoneInFlight, TheServiceGoesOnceItsCheckIsOver)
{
    trustTestAuthority();
    auto service = server(std::to_string(now()));
    bool gone = false;
    // The service lets go of its result listener's target only as the service itself goes.
    auto* target = new testsupport::SaysWhenGone(&gone);
    std::vector<int> heard;
    time_->setResultListener(target, [&heard](int state) { heard.push_back(state); });
    // From here on, only the service or its pending check holds the target, so gone turns true
    // when the last of them lets go.
    target->release();
    // The ?held query keeps the request at the server until the gate opens.
    time_->setEndpoint(service->url("/time?held"));
    time_->requestTime();
    // Waiting until the server has the request makes sure the service is destroyed with the
    // request in flight, not before it is sent.
    service->waitForRequests(1);
    InternetTime::destroyInstance();
    time_ = nullptr;
    EXPECT_FALSE(gone);  // the check still needs it
    GetParam().next(scheduler_, *handOffs_, *service);
    EXPECT_TRUE(gone);
    // heard is filled by the listener captured above; the row says how many results should reach
    // it.
    EXPECT_EQ(heard.size(), GetParam().resultsHeard);
}

INSTANTIATE_TEST_SUITE_P(Rows, TimeServiceGoneInFlight, testing::ValuesIn(kTimeEndRows),
                         [](const testing::TestParamInfo<TimeEndRow>& info) {
                             return testsupport::rowName(info.param.name);
                         });

namespace {

// Answers from a time service that lies, row by row: what is no time within reach leaves the
// state unknown, and no answer is taken in beyond what a number needs.
struct TimeAnswerRow {
    const char* name;
    // A factory, so each test builds its own script when it runs.
    std::function<nettest::Script()> script;
    // The state expected once the row's answer is heard.
    int state;
};

// The Content-Length matches the body exactly, so each row tests only what the body says, not how
// the transfer is framed.
nettest::Script timeBody(const std::string& body)
{
    return nettest::answerWith(
        nettest::head("200 OK", "Content-Length: " + std::to_string(body.size()) + "\r\n") + body);
}

const TimeAnswerRow kTimeAnswerRows[] = {
    {"the smallest 64-bit number is no time", [] { return timeBody("-9223372036854775808"); },
     InternetTime::kStateUnknown},
    {"the largest 64-bit number is no time", [] { return timeBody("9223372036854775807"); },
     InternetTime::kStateUnknown},
    {"a time before 1970 is no time", [] { return timeBody("-1"); }, InternetTime::kStateUnknown},
    {"a time past the year 9999 is no time", [] { return timeBody("253402300800"); },
     InternetTime::kStateUnknown},
    {"an XML time at the edge of 64 bits is no time",
     [] { return timeBody("<t time=\"-9223372036854775808\"/>"); }, InternetTime::kStateUnknown},
    {"a number past 64 bits is no time", [] { return timeBody("99999999999999999999999999"); },
     InternetTime::kStateUnknown},
    {"an endless answer is cut and is no time",
     [] { return nettest::endlessAnswer(nettest::head("200 OK"), std::string(4096, '1')); },
     InternetTime::kStateUnknown},
    {"a time padded past the answer's limit is no time",
     [] { return timeBody(std::string(InternetTime::kMaxAnswerBytes, ' ') + "1700000000"); },
     InternetTime::kStateUnknown},
    {"a good time after all that is taken",
     [] { return timeBody(std::to_string(std::time(nullptr))); }, InternetTime::kStateOk},
};

class LyingTimeService : public TimeService, public testing::WithParamInterface<TimeAnswerRow> {};

}  // namespace

TEST_P(LyingTimeService, OnlyATimeWithinReachIsTaken)
{
    trustTestAuthority();
    // The empty fixed body is replaced at once by the row's script on the same path.
    auto service = server("");
    service->setScript("/time", GetParam().script());
    askAndWait(service->url("/time"));
    EXPECT_EQ(GetParam().state, time_->getState());
    // For a refused answer no time was taken, so the current time stays 0; the accepted row is
    // checked by state alone.
    if (GetParam().state == InternetTime::kStateUnknown) {
        EXPECT_EQ(0, time_->getCurrentTime());
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, LyingTimeService, testing::ValuesIn(kTimeAnswerRows),
                         testsupport::RowNamesFromDescriptions());

TEST(InternetTime, AnOffsetThatCannotBeHeldIsLeft)
{
    InternetTime* time = InternetTime::getInstance();
    time->setLocalTime(1000);
    // 1000 local and INT64_MIN from the server: server minus local would go below INT64_MIN, so no
    // offset is stored and the state stays unknown.
    time->applyServerTime(INT64_MIN);
    EXPECT_EQ(InternetTime::kStateUnknown, time->getState());
    time->setLocalTime(-1000);
    // INT64_MAX - (-1000) would go above INT64_MAX, which is refused the same way.
    time->applyServerTime(INT64_MAX);
    EXPECT_EQ(InternetTime::kStateUnknown, time->getState());
    InternetTime::destroyInstance();
}

TEST(InternetTime, StateFollowsTheOffsetLimit)
{
    struct Case {
        int64_t offset;
        int state;
    };
    // The offset is server minus local, (1000 + offset) - 1000. 59999 keeps state 1 and 60000
    // gives 2, while -70000 still gives 1, so only this positive limit is crossed here.
    const Case cases[] = {{0, 1}, {-70000, 1}, {59999, 1}, {60000, 2}};
    InternetTime* time = InternetTime::getInstance();
    for (const Case& c : cases) {
        time->setLocalTime(1000);
        time->applyServerTime(1000 + c.offset);
        EXPECT_EQ(c.offset, time->getOffset());
        EXPECT_EQ(c.state, time->getState()) << c.offset;
    }
    int64_t seconds = 0;
    // A trailing letter, an empty string and a value past 64 bits are refused. Surrounding
    // whitespace and a sign are accepted.
    EXPECT_FALSE(InternetTime::parseSeconds("12a", &seconds));
    EXPECT_FALSE(InternetTime::parseSeconds("", &seconds));
    EXPECT_FALSE(InternetTime::parseSeconds("99999999999999999999999", &seconds));
    EXPECT_TRUE(InternetTime::parseSeconds(" -42\r\n", &seconds));
    EXPECT_EQ(-42, seconds);
    // Plain http is refused, a space in the host is refused, and the scheme is matched without
    // regard to case.
    EXPECT_FALSE(InternetTime::isUsableEndpoint("http://time.example.org"));
    EXPECT_FALSE(InternetTime::isUsableEndpoint("https://a b"));
    EXPECT_TRUE(InternetTime::isUsableEndpoint("HTTPS://time.example.org/now"));
    InternetTime::destroyInstance();
}
