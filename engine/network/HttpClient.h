#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "engine/network/HttpAsynConnection.h"

namespace engine {

class MainThreadQueue;
class Scheduler;

namespace network {

class CookieStore;
class HttpRequest;
class HttpResponse;

// Sends HTTP requests without blocking the main thread: one network thread performs them one
// at a time, and each answer reaches its request's callback on the main thread, in completion
// order, through the frames' queue (MainThreadQueue::frames(), which outlives every director).
// Reference-counted objects never leave the main thread: send copies what the transfer needs
// into plain data, and the response object is made on the main thread when the answer is
// delivered.
//
// Threads: getInstance, destroyInstance and send are the main thread's (the thread that runs
// the frames); the settings (timeout, scheduler, cookie file, certificate) may be set and read
// from any thread. A request sent is answered once, or let go unanswered when the client ends
// (its callback, and what that holds, released on the main thread).
class HttpClient {
public:
    static constexpr int kDefaultTimeout = 30;       // in seconds
    // The whole transfer's limit, redirects included, however slowly the bytes come.
    static constexpr int kDefaultTransferTimeLimit = 120;  // in seconds
    // What one answer's body may hold unless the request or the client says otherwise: far
    // above what the engine and the game fetch (the time check's answer is a few bytes).
    static constexpr size_t kDefaultMaxResponseSize = 4 * 1024 * 1024;
    static constexpr size_t kErrorBufferSize = 256;  // error texts are cut to fit, with NUL

    // The client, made on first use; it never makes a director. Main thread only.
    static HttpClient* getInstance();
    // The client's end, which the director runs as it ends, once the frames' queue refuses
    // work. On return the network thread has been joined: the transfer in progress
    // was cut short, no answer will be heard, every request sent and not yet answered has been
    // released here (callbacks unrun), the cookie file (when cookies are on) is written and the
    // client is freed.
    // While it runs, getInstance still answers the ending client, which refuses every request
    // (code run by a release here may send). Later, getInstance makes a fresh client. Main
    // thread only; nothing when there is no client or when called from within its own end.
    static void destroyInstance();

    // Main thread only. Takes the request and returns true: its answer comes on the main
    // thread, or it is let go unanswered if the client ends first; when the network thread
    // cannot start, it fails at once (code -1), heard like any answer. Refuses it (false; the
    // request is not kept, its callback never runs, a line is logged) while the client ends or
    // while the queue its answers go through refuses work: no director runs frames, or one is
    // ending. A null request only starts the network thread.
    bool send(HttpRequest* request);
    // The limit, in seconds, for connecting and for a stalled transfer.
    void setTimeout(int seconds);
    int getTimeout();
    // The limit, in seconds, of a whole transfer with its redirects; 0: none.
    void setTransferTimeLimit(int seconds);
    int getTransferTimeLimit();
    // The most body bytes an answer may bring when its request names no limit of its own; over
    // it the transfer stops at once and fails (code -1), keeping nothing of the body, and one
    // line is logged.
    void setMaxResponseSize(size_t bytes);
    size_t getMaxResponseSize();
    // Answers go through this scheduler's queue of functions for the main thread, which must
    // then outlive the client; null: the frames' queue, the one the director's scheduler runs
    // (the default). An answer its queue refuses is dropped, its request let go as the client
    // ends.
    void setScheduler(Scheduler* scheduler);
    // Turns cookies on, kept in a store that starts with what the file holds (CookieStore
    // bounds what it reads) and is written to the file when the client goes.
    void setCookieFilename(const std::string& filename);
    std::string getCookieFilename();
    // A certificate file of the bundle (its ".der" form is read) that becomes the only trust
    // anchor of later requests; empty: the system's roots.
    void setSSLVerification(const std::string& caFile);
    std::string getSSLVerification();

private:
    struct Job {
        uint64_t id = 0;
        bool sentinel = false;
        HttpTransferRequest transfer;
    };
    struct Outcome {
        uint64_t id = 0;
        bool succeed = false;
        int64_t responseCode = 0;
        std::vector<char> header;
        std::vector<char> data;
        std::string error;
    };

    HttpClient();
    ~HttpClient();

    // The limits are read and set from any thread, under one lock.
    template <class T>
    T limit(const T& field)
    {
        std::lock_guard<std::mutex> lock(timeoutForConnectMutex_);
        return field;
    }
    template <class T>
    void setLimit(T* field, T value)
    {
        std::lock_guard<std::mutex> lock(timeoutForConnectMutex_);
        *field = value;
    }

    // False when the thread cannot start (the system has no thread to give).
    bool startNetworkThreadOnce();
    // Why the answers' queue would refuse an answer now; null when it takes them.
    const char* refusalOfAnswers();
    void networkThread();
    void performRequest(const Job& job, Outcome& outcome, char* errorBuffer);
    // The Cookie header for one hop, and the Set-Cookie lines of its answer taken in; nothing
    // while cookies are off.
    std::string cookieHeaderFor(const std::string& url);
    void takeCookies(const HttpAsynConnection& connection, const std::string& url);
    // Hands an answer to the main thread, where it is dispatched; false when the queue refused
    // it. Any thread.
    bool handOver(Outcome outcome);
    void dispatchResponseCallbacks(Outcome& outcome);

    bool isInited_ = false;
    bool ending_ = false;  // destroyInstance has begun; main thread only
    std::thread thread_;
    std::atomic<bool> stopping_{false};  // ends the transfer in progress
    int timeoutForConnect_ = kDefaultTimeout;            // guarded by timeoutForConnectMutex_
    int transferTimeLimit_ = kDefaultTransferTimeLimit;  // the same
    size_t maxResponseSize_ = kDefaultMaxResponseSize;   // the same
    std::mutex timeoutForConnectMutex_;
    // weak: the frames' queue (process lifetime), or that of the scheduler set
    MainThreadQueue* answerQueue_;
    std::mutex answerQueueMutex_;

    std::deque<Job> requestQueue_;
    std::mutex requestQueueMutex_;  // also the lock of sleepCondition_
    std::condition_variable sleepCondition_;

    // Requests sent and not yet answered, by id; each holds the reference send took.
    // Main thread only.
    std::unordered_map<uint64_t, HttpRequest*> pending_;
    uint64_t nextId_ = 1;

    std::string cookieFilename_;
    std::unique_ptr<CookieStore> cookie_;  // owned; guarded by cookieFileMutex_
    std::mutex cookieFileMutex_;
    std::string sslCaFilename_;
    std::mutex sslCaFileMutex_;
    char responseMessage_[kErrorBufferSize] = {};  // network thread only

    // Queued deliveries check it, so none runs after the client is gone.
    std::shared_ptr<int> aliveToken_ = std::make_shared<int>(0);
};

}  // namespace network
}  // namespace engine
