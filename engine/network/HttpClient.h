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

class Scheduler;

namespace network {

class CookieStore;
class HttpRequest;
class HttpResponse;

// Sends HTTP requests without blocking the main thread: one network thread performs them one
// at a time, and each answer reaches its request's callback on the main thread, in completion
// order, through the scheduler. Reference-counted objects never leave the main thread: send
// copies what the transfer needs into plain data, and the response object is made on the main
// thread when the answer is delivered.
class HttpClient {
public:
    static constexpr int kDefaultTimeout = 30;       // in seconds
    static constexpr size_t kErrorBufferSize = 256;  // error texts are cut to fit, with NUL

    static HttpClient* getInstance();
    // Ends the transfer in progress, stops the network thread and frees the client; answers
    // not yet delivered are dropped. The director calls it as it goes, since answers are
    // handed over through its scheduler. Main thread only.
    static void destroyInstance();

    // Main thread. A null request only starts the network thread.
    void send(HttpRequest* request);
    // The limit, in seconds, for connecting and for a stalled transfer.
    void setTimeout(int seconds);
    int getTimeout();
    // Where answers are handed to the main thread: the director's scheduler unless another is
    // set; none: answers wait undelivered.
    void setScheduler(Scheduler* scheduler);
    // Turns cookies on, kept in a store that is written to this file when the client goes.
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

    bool startNetworkThreadOnce();
    void networkThread();
    void performRequest(const Job& job, Outcome& outcome, char* errorBuffer);
    void dispatchResponseCallbacks();

    bool isInited_ = false;
    std::thread thread_;
    std::atomic<bool> stopping_{false};  // ends the transfer in progress
    int timeoutForConnect_ = kDefaultTimeout;
    std::mutex timeoutForConnectMutex_;
    // weak: the director's, or the one set; the director stops the client before it goes
    Scheduler* scheduler_ = nullptr;
    std::mutex schedulerMutex_;

    std::deque<Job> requestQueue_;
    std::mutex requestQueueMutex_;  // also the lock of sleepCondition_
    std::condition_variable sleepCondition_;
    std::deque<Outcome> responseQueue_;
    std::mutex responseQueueMutex_;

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
