#include "engine/network/HttpClient.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <system_error>

#include "engine/foundation/CallbackGuards.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/MainThreadQueue.h"
#include "engine/foundation/Scheduler.h"
#include "engine/network/CookieStore.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"

namespace engine {
namespace network {

namespace {

HttpClient* gClient = nullptr;  // owned; main thread only

const char* methodName(HttpRequest::Type type)
{
    switch (type) {
        case HttpRequest::Type::GET:
            return "GET";
        case HttpRequest::Type::POST:
            return "POST";
        case HttpRequest::Type::PUT:
            return "PUT";
        case HttpRequest::Type::DELETE:
            return "DELETE";
        default:
            return "";
    }
}

// "Name: value" splits at the first colon, the value keeping its leading blank; a line
// without a colon is both name and value.
std::pair<std::string, std::string> splitHeaderLine(const std::string& line)
{
    size_t colon = line.find(':');
    if (colon == std::string::npos) {
        return {line, line};
    }
    return {line.substr(0, colon), line.substr(colon + 1)};
}

// The bundle file holding the ".der" form of the certificate named by the setting.
std::string anchorCertificatePath(const std::string& caFile)
{
    if (caFile.empty()) {
        return std::string();
    }
    size_t dot = caFile.find_last_of('.');
    size_t slash = caFile.find_last_of('/');
    std::string base = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                           ? caFile.substr(0, dot)
                           : caFile;
    return base + ".der";
}

// "scheme://host:port" of an absolute URL, in lower case.
std::string originOf(const std::string& url)
{
    size_t scheme = url.find("://");
    size_t end =
        scheme == std::string::npos ? std::string::npos : url.find_first_of("/?#", scheme + 3);
    std::string origin = url.substr(0, end);
    std::transform(origin.begin(), origin.end(), origin.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return origin;
}

}  // namespace

HttpClient* HttpClient::getInstance()
{
    if (gClient == nullptr) {
        gClient = new (std::nothrow) HttpClient();
    }
    return gClient;
}

void HttpClient::destroyInstance()
{
    HttpClient* client = gClient;
    // Asked again by code that the end runs (a request let go there): the end in progress
    // goes on.
    if (client == nullptr || client->ending_) {
        return;
    }
    // Until it has gone it is still the instance, refusing what is sent to it: a request made
    // by code that its end runs must neither reach the client being freed nor start another.
    client->ending_ = true;
    delete client;
    gClient = nullptr;
}

// Answers go through the frames' queue, which outlives every director: the network thread
// never reaches the director nor its scheduler, and needs none to exist.
HttpClient::HttpClient() : answerQueue_(&MainThreadQueue::frames()) {}

HttpClient::~HttpClient()
{
    if (thread_.joinable()) {
        stopping_ = true;
        {
            std::lock_guard<std::mutex> lock(requestQueueMutex_);
            requestQueue_.clear();
            Job sentinel;
            sentinel.sentinel = true;
            requestQueue_.push_back(sentinel);
        }
        sleepCondition_.notify_one();
        thread_.join();
    }
    // Taken out before any is released: a release runs the caller's destructors.
    std::unordered_map<uint64_t, HttpRequest*> unanswered;
    unanswered.swap(pending_);
    for (auto& entry : unanswered) {
        entry.second->release();
    }
    std::lock_guard<std::mutex> lock(cookieFileMutex_);
    if (!cookieFilename_.empty() && cookie_) {
        cookie_->saveToFile();
    }
}

bool HttpClient::send(HttpRequest* request)
{
    const char* refusal = ending_ ? "the client is ending" : refusalOfAnswers();
    if (refusal != nullptr) {
        if (request != nullptr) {
            log("HttpClient::send: refused %s: %s", request->getUrl().c_str(), refusal);
        }
        return false;
    }
    const bool started = startNetworkThreadOnce();
    if (request == nullptr) {
        return started;
    }
    request->retain();
    Job job;
    job.id = nextId_++;
    job.transfer.url = request->getUrl();
    job.transfer.method = methodName(request->getRequestType());
    for (const std::string& line : request->getHeaders()) {
        job.transfer.headers.push_back(splitHeaderLine(line));
    }
    if (request->getRequestType() == HttpRequest::Type::POST ||
        request->getRequestType() == HttpRequest::Type::PUT) {
        job.transfer.body = request->getRequestData();
    }
    job.transfer.maxBodyBytes = request->getMaxResponseSize();
    {
        std::lock_guard<std::mutex> lock(sslCaFileMutex_);
        job.transfer.anchorCertificatePath = anchorCertificatePath(sslCaFilename_);
    }
    pending_[job.id] = request;
    if (!started) {
        // Nothing can perform it now: it fails like a transfer that could not connect, heard on
        // the main thread as every answer is, and the next send tries to start the thread.
        Outcome outcome;
        outcome.id = job.id;
        outcome.responseCode = -1;
        outcome.error = "cannot start the network thread";
        handOver(std::move(outcome));
        return true;
    }
    {
        std::lock_guard<std::mutex> lock(requestQueueMutex_);
        requestQueue_.push_back(std::move(job));
    }
    sleepCondition_.notify_one();
    return true;
}

void HttpClient::setTimeout(int seconds)
{
    setLimit(&timeoutForConnect_, seconds);
}

int HttpClient::getTimeout()
{
    return limit(timeoutForConnect_);
}

void HttpClient::setTransferTimeLimit(int seconds)
{
    setLimit(&transferTimeLimit_, seconds);
}

int HttpClient::getTransferTimeLimit()
{
    return limit(transferTimeLimit_);
}

void HttpClient::setMaxResponseSize(size_t bytes)
{
    setLimit(&maxResponseSize_, bytes);
}

size_t HttpClient::getMaxResponseSize()
{
    return limit(maxResponseSize_);
}

void HttpClient::setScheduler(Scheduler* scheduler)
{
    std::lock_guard<std::mutex> lock(answerQueueMutex_);
    answerQueue_ =
        scheduler != nullptr ? scheduler->getFunctionQueue() : &MainThreadQueue::frames();
}

void HttpClient::setCookieFilename(const std::string& filename)
{
    std::lock_guard<std::mutex> lock(cookieFileMutex_);
    cookieFilename_ = filename;
    if (filename.empty()) {
        cookie_.reset();
    } else if (!cookie_ || cookie_->cookieFilename() != filename) {
        cookie_.reset(new CookieStore(filename));
        // What an earlier run kept is sent again; a file refused leaves the store empty.
        cookie_->loadFromFile();
    }
}

std::string HttpClient::getCookieFilename()
{
    std::lock_guard<std::mutex> lock(cookieFileMutex_);
    return cookieFilename_;
}

void HttpClient::setSSLVerification(const std::string& caFile)
{
    std::lock_guard<std::mutex> lock(sslCaFileMutex_);
    sslCaFilename_ = caFile;
}

std::string HttpClient::getSSLVerification()
{
    std::lock_guard<std::mutex> lock(sslCaFileMutex_);
    return sslCaFilename_;
}

bool HttpClient::startNetworkThreadOnce()
{
    if (!isInited_) {
        try {
            thread_ = std::thread(&HttpClient::networkThread, this);
        } catch (const std::system_error& error) {
            log("HttpClient: cannot start the network thread: %s", error.what());
            return false;
        }
        isInited_ = true;
    }
    return true;
}

const char* HttpClient::refusalOfAnswers()
{
    std::lock_guard<std::mutex> lock(answerQueueMutex_);
    switch (answerQueue_->state()) {
        case MainThreadQueue::State::kOpen:
            return nullptr;
        case MainThreadQueue::State::kClosed:
            return "the program is ending";
        default:
            return "no director runs frames to answer in";
    }
}

void HttpClient::networkThread()
{
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(requestQueueMutex_);
            sleepCondition_.wait(lock, [this] { return !requestQueue_.empty(); });
            job = std::move(requestQueue_.front());
            requestQueue_.pop_front();
        }
        if (job.sentinel) {
            break;
        }
        Outcome outcome;
        outcome.id = job.id;
        performRequest(job, outcome, responseMessage_);
        handOver(std::move(outcome));
    }
}

bool HttpClient::handOver(Outcome outcome)
{
    // The answer travels inside the function, so a refused one is simply not queued: nothing
    // is left behind for a later hand-off to pick up in its place.
    std::weak_ptr<int> alive = aliveToken_;
    std::function<void()> deliver = [this, alive, outcome = std::move(outcome)]() mutable {
        if (alive.lock()) {
            dispatchResponseCallbacks(outcome);
        }
    };
    std::lock_guard<std::mutex> lock(answerQueueMutex_);
    // Refused (the director ends, or none runs frames): the answer is moot and dropped here;
    // its request is let go when the client ends, as the director's end ends it.
    return answerQueue_->post(std::move(deliver)) == MainThreadQueue::State::kOpen;
}

std::string HttpClient::cookieHeaderFor(const std::string& url)
{
    std::lock_guard<std::mutex> lock(cookieFileMutex_);
    if (cookieFilename_.empty() || !cookie_) {
        return std::string();
    }
    return cookie_->cookieHeaderForUrl(url, static_cast<int64_t>(std::time(nullptr)));
}

void HttpClient::takeCookies(const HttpAsynConnection& connection, const std::string& url)
{
    int64_t now = static_cast<int64_t>(std::time(nullptr));
    std::lock_guard<std::mutex> lock(cookieFileMutex_);
    if (cookieFilename_.empty() || !cookie_) {
        return;
    }
    for (const auto& field : connection.responseHeader()) {
        CookieEntry entry;
        if (strcasecmp(field.first.c_str(), "Set-Cookie") == 0 &&
            CookieStore::parseSetCookie(field.second, url, now, entry)) {
            cookie_->storeCookie(entry);
        }
    }
}

// Redirects are followed here, one hop at a time, so that each hop carries only the cookies
// of its own host and path and hands its own cookies in: the library would send the first
// URL's cookies to wherever a server points. The whole chain shares one time limit.
void HttpClient::performRequest(const Job& job, Outcome& outcome, char* errorBuffer)
{
    HttpTransferRequest transfer = job.transfer;
    transfer.timeoutSeconds = getTimeout();
    transfer.abandon = &stopping_;
    transfer.followRedirects = false;
    if (transfer.maxBodyBytes == 0) {
        transfer.maxBodyBytes = getMaxResponseSize();
    }
    const int64_t limitMs = static_cast<int64_t>(getTransferTimeLimit()) * 1000;
    const auto started = std::chrono::steady_clock::now();

    std::unique_ptr<HttpAsynConnection> connection;
    std::string failure;
    for (long hop = 0;; ++hop) {
        if (limitMs > 0) {
            const int64_t spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - started)
                                      .count();
            if (spent >= limitMs) {
                failure = "the transfer took longer than its limit of " +
                          std::to_string(limitMs / 1000) + " seconds";
                break;
            }
            transfer.totalTimeoutMs = limitMs - spent;
        }
        transfer.cookieHeader = cookieHeaderFor(transfer.url);
        connection.reset(new HttpAsynConnection());
        if (connection->startRequest(transfer)) {
            connection->perform();
        }
        if (!connection->connError().empty()) {
            break;
        }
        takeCookies(*connection, transfer.url);
        const int64_t code = connection->responseCode();
        const std::string next = connection->redirectUrl();
        if (code < 300 || code > 399 || next.empty()) {
            break;
        }
        if (hop >= HttpAsynConnection::kMaxRedirects) {
            failure =
                "more than " + std::to_string(HttpAsynConnection::kMaxRedirects) + " redirects";
            break;
        }
        if (strncasecmp(next.c_str(), "http://", 7) != 0 &&
            strncasecmp(next.c_str(), "https://", 8) != 0) {
            failure = "a redirect to a scheme other than http and https";
            break;
        }
        // As browsers do: a 303, and a 301 or 302 to a POST, go on as a GET without the body.
        if (code == 303 || ((code == 301 || code == 302) && transfer.method == "POST")) {
            transfer.method = "GET";
            transfer.body.clear();
        }
        // The caller's credentials are for the address asked: another scheme, host or port
        // does not get them, as the library would not send them either.
        if (originOf(next) != originOf(transfer.url)) {
            auto& headers = transfer.headers;
            headers.erase(std::remove_if(headers.begin(), headers.end(),
                                         [](const std::pair<std::string, std::string>& header) {
                                             return strcasecmp(header.first.c_str(),
                                                               "Authorization") == 0 ||
                                                    strcasecmp(header.first.c_str(), "Cookie") == 0;
                                         }),
                          headers.end());
        }
        transfer.url = next;
    }
    if (!failure.empty()) {
        log("HttpClient: %s: %s; the request failed", job.transfer.url.c_str(), failure.c_str());
    }
    const std::string& error = failure.empty() ? connection->connError() : failure;
    if (!error.empty()) {
        std::snprintf(errorBuffer, kErrorBufferSize, "%s", error.c_str());
        outcome.responseCode = -1;
        outcome.succeed = false;
        outcome.error = errorBuffer;
        return;
    }

    outcome.responseCode = connection->responseCode();
    std::string text = "HTTP/1.1 " + std::to_string(connection->responseCode()) + " " +
                       connection->statusString() + "\n";
    for (const auto& field : connection->responseHeader()) {
        text += field.first + ": " + field.second + "\n";
    }
    text.pop_back();
    outcome.header.assign(text.begin(), text.end());
    outcome.data = connection->takeResponseData();
    outcome.succeed = true;
}

void HttpClient::dispatchResponseCallbacks(Outcome& outcome)
{
    auto found = pending_.find(outcome.id);
    if (found == pending_.end()) {
        return;
    }
    HttpRequest* request = found->second;
    pending_.erase(found);

    auto* response = new (std::nothrow) HttpResponse(request);
    if (response != nullptr) {
        response->setSucceed(outcome.succeed);
        response->setResponseCode(outcome.responseCode);
        response->setResponseHeader(std::move(outcome.header));
        response->setResponseData(std::move(outcome.data));
        response->setErrorBuffer(outcome.error);
        // The callback may replace or clear itself on its request, letting go of what it holds:
        // a copy runs, and a target is held until its member function returns.
        if (request->getCallback()) {
            callCopy(request->getCallback(), this, response);
        } else if (request->getTarget() != nullptr && request->getSelector() != nullptr) {
            Ref* target = request->getTarget();
            const SEL_HttpResponse selector = request->getSelector();
            RefHold hold(target);
            const CallOutScope callOut;
            (target->*selector)(this, response);
        }
        response->release();
    }
    request->release();
}

}  // namespace network
}  // namespace engine
