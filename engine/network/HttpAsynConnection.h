#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace network {

// Everything one transfer needs, as plain data that may cross threads.
struct HttpTransferRequest {
    std::string url;
    std::string method;  // "GET", "POST", "PUT", "DELETE"; empty: the library's default
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<char> body;   // sent when method is POST or PUT and it is not empty
    long timeoutSeconds = 0;  // connect and idle limit; 0: the library's default
    // A DER certificate file that becomes the only trust anchor; empty: the system's roots.
    std::string anchorCertificatePath;
    std::string cookieHeader;  // "name=value" pairs sent as the Cookie header; empty: none
    int64_t resumeFrom = 0;    // asks for the bytes from this offset on
    // The most body bytes taken in; past it the transfer stops at once and fails, and what
    // came is dropped. 0: no limit.
    size_t maxBodyBytes = 0;
    // The whole transfer's limit, in milliseconds, however the bytes trickle in; 0: none.
    int64_t totalTimeoutMs = 0;
    // Whether redirects are followed here (at most kMaxRedirects, to http and https only);
    // off, a redirect is the answer and redirectUrl() names where it points.
    bool followRedirects = true;
    // Once it reads true (from any thread) the transfer ends as failed; null: never.
    const std::atomic<bool>* abandon = nullptr;
};

// Drives one HTTP(S) transfer with libcurl and collects its status, headers and body. Peer
// and host verification are always on; redirects are followed to http and https only. A
// connection, like a group, is used by one thread at a time (the HTTP client's network
// thread, the downloader's frames' thread); only the request's abandon flag crosses threads.
class HttpAsynConnection {
public:
    // Redirects followed for one transfer at most.
    static constexpr long kMaxRedirects = 10;
    // The status line and header fields of one answer take at most this many bytes; more
    // stops the transfer.
    static constexpr size_t kMaxHeaderBytes = 64 * 1024;

    // Receives body bytes as they arrive; returning false aborts the transfer.
    using DataSink = std::function<bool(const char* bytes, size_t size)>;

    HttpAsynConnection();
    ~HttpAsynConnection();
    HttpAsynConnection(const HttpAsynConnection&) = delete;
    HttpAsynConnection& operator=(const HttpAsynConnection&) = delete;

    // Sets the transfer up; false (with connError set) when it cannot be.
    bool startRequest(const HttpTransferRequest& request);
    // Replaces the default sink, which appends to responseData.
    void setDataSink(DataSink sink) { sink_ = std::move(sink); }
    // Runs the whole transfer on the calling thread.
    void perform();

    bool finish() const { return finish_; }
    int64_t responseCode() const { return responseCode_; }
    // The status text of the final response.
    const std::string& statusString() const { return statusString_; }
    // Header fields of the final response, in arrival order.
    const std::vector<std::pair<std::string, std::string>>& responseHeader() const
    {
        return responseHeader_;
    }
    const std::vector<char>& responseData() const { return responseData_; }
    // Hands the collected body over without copying it.
    std::vector<char> takeResponseData() { return std::move(responseData_); }
    // The body went past the request's maxBodyBytes: the transfer failed and kept nothing.
    bool bodyTooLarge() const { return bodyTooLarge_; }
    // Where a redirect answer points, resolved against the URL; empty when it is none.
    std::string redirectUrl() const;
    int64_t getDataTime() const { return getDataTime_; }
    // Body bytes announced by the server for this response, or -1 when unknown.
    int64_t expectedContentLength() const;
    // Empty unless the transfer failed: then the library's description of why.
    const std::string& connError() const { return connError_; }
    // The library's code for connError (a CURLcode); 0 when the transfer did not fail.
    int connErrorCode() const { return connErrorCode_; }
    const std::string& srcURL() const { return srcURL_; }

    // Runs many connections at once without blocking, for the downloader.
    class Group {
    public:
        Group();
        ~Group();
        Group(const Group&) = delete;
        Group& operator=(const Group&) = delete;

        // False (with connError set) when the connection cannot join. Added from a callback of
        // perform, it joins once the library's perform returns; if it cannot, perform hands it
        // to onFinished with connError set.
        bool add(HttpAsynConnection* connection);
        // Removes a running connection without finishing it.
        void remove(HttpAsynConnection* connection);
        // Moves every transfer forward as far as it can go now; each connection that finished
        // is taken out of the group and handed to onFinished. From inside one of the
        // library's callbacks of a perform in progress it does nothing.
        void perform(const std::function<void(HttpAsynConnection*)>& onFinished);
        // Waits up to the given time for network activity.
        void wait(int milliseconds);

    private:
        struct Native;
        bool join(HttpAsynConnection* connection);
        std::unique_ptr<Native> native_;  // owned
    };

private:
    struct Native;  // the easy handle and header list; see HttpAsynConnection.cpp

    bool onHeaderLine(const char* line, size_t size);
    bool onData(const char* bytes, size_t size);
    // Stops the transfer as failed with this text, logged once.
    void refuse(const std::string& why);
    void complete(int resultCode);

    std::unique_ptr<Native> native_;  // owned
    DataSink sink_;
    std::string srcURL_;
    bool finish_ = false;
    int64_t responseCode_ = 0;
    std::string statusString_;
    std::vector<std::pair<std::string, std::string>> responseHeader_;
    std::vector<char> responseData_;
    int64_t getDataTime_ = 0;
    size_t maxBodyBytes_ = 0;
    size_t bodyBytes_ = 0;    // of the current answer
    size_t headerBytes_ = 0;  // of the current answer
    bool bodyTooLarge_ = false;
    std::string refusal_;  // why the transfer was stopped here; empty: it was not
    std::string connError_;
    int connErrorCode_ = 0;
};

}  // namespace network
}  // namespace engine
