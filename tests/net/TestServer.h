#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/foundation/Scheduler.h"

namespace nettest {

// Turns the main loop until done holds, resting a little between turns: for the downloader,
// whose transfers move only as the loop turns. It waits for the event however long it takes
// (a hang ends at the test's time limit); returns done(), so it may stand in an assertion.
template <class Done>
bool turnUntil(engine::Scheduler& scheduler, Done done)
{
    while (!done()) {
        scheduler.update(0.01f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The request line and headers of one request the server received.
struct SeenRequest {
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

// The server's end of one connection, for an answer a test scripts byte by byte.
class Wire {
public:
    Wire(std::function<bool(const std::string&)> write, std::function<void()> waitForClient)
        : write_(std::move(write)), waitForClient_(std::move(waitForClient))
    {
    }
    // Sends the bytes; false once the client has gone (or the server stops), so a script that
    // sends for ever ends when the client gives up.
    bool write(const std::string& bytes) { return write_(bytes); }
    // Returns once the client has closed the connection (or the server stops): a server that
    // never answers, or stalls, until the client's own limit ends the transfer.
    void waitForClientToGo() { waitForClient_(); }

private:
    std::function<bool(const std::string&)> write_;
    std::function<void()> waitForClient_;
};

// Writes the whole answer to a request, as raw bytes: status line, headers and body, however
// wrong. Runs on the connection's own thread.
using Script = std::function<void(Wire& wire, const SeenRequest& request)>;

// A small HTTP/1.1 server on 127.0.0.1 with a fixed set of paths, plain or over TLS, one
// thread per connection, one request per connection. Paths:
//   /hello        200 "hello" with "X-Test: yes"
//   /missing      404 "nope"
//   /echo         200; the body lists the request's X-Mode, Accept and Cookie headers and body
//   /cookie       200 with "Set-Cookie: session=abc; Path=/"
//   /file         200 with kFileSize bytes (byte i = i % 251) and the ETag kFileTag; honours
//                 "Range: bytes=N-"
//   /gate         like /file, but answers only once openGate() was called
//   /silent       reads the request and never answers
// and any path given a fixed 200 answer with setFixedBody. A query holding "held" ("/hello?held",
// "/cookie?a&held") holds any path's answer at the gate too.
class TestServer {
public:
    static constexpr int kFileSize = 1000;
    static constexpr const char* kFileTag = "\"file-v1\"";

    // With certificate and key files (PEM) the server speaks TLS.
    explicit TestServer(const std::string& certificatePem = "", const std::string& keyPem = "");
    ~TestServer();

    int port() const { return port_; }
    std::string url(const std::string& path, const std::string& host = "127.0.0.1") const;
    void openGate();
    // From now on the path answers 200 with this body.
    void setFixedBody(const std::string& path, const std::string& body);
    // From now on the script writes the path's answers (after the gate, when it is held).
    void setScript(const std::string& path, Script script);
    std::vector<SeenRequest> seen() const;
    // Returns once the server has received this many requests in all (their answers may be
    // held at the gate): a test waits for the request itself, never for a length of time.
    void waitForRequests(size_t count) const;
    // The most requests the server held at one time: received in full, not yet answered.
    int mostUnansweredAtOnce() const;
    int connectionsAccepted() const { return accepted_; }

    static std::string fileContent(int from = 0);

private:
    struct Tls;
    void acceptLoop();
    void serve(int socket);

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> accepted_{0};
    std::thread acceptThread_;
    std::vector<std::thread> workers_;
    mutable std::mutex mutex_;
    std::condition_variable gateOpened_;
    mutable std::condition_variable requestSeen_;
    bool gateOpen_ = false;
    std::vector<SeenRequest> seen_;
    int unanswered_ = 0;
    int mostUnanswered_ = 0;
    std::map<std::string, std::string> fixedBodies_;
    std::map<std::string, Script> scripts_;
    std::unique_ptr<Tls> tls_;
};

// A port on 127.0.0.1 that nothing listens on.
int closedPort();

// Runs the program with the arguments (no shell); true when it exits with 0.
bool runProgram(const std::vector<std::string>& arguments);

}  // namespace nettest
