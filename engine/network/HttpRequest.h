#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/foundation/Ref.h"

namespace engine {
namespace network {

class HttpClient;
class HttpResponse;

// A member callback of the request's target: (client, response).
using SEL_HttpResponse = void (Ref::*)(HttpClient* client, HttpResponse* response);
using HttpRequestCallback = std::function<void(HttpClient* client, HttpResponse* response)>;

// One HTTP request. Built and sent on the main thread; the client copies what the network
// thread needs when it is sent, so later changes do not reach a request in flight.
class HttpRequest : public Ref {
public:
    enum class Type { GET = 0, POST = 1, PUT = 2, DELETE = 3, UNKNOWN = 4 };

    HttpRequest() = default;
    ~HttpRequest() override;

    void setRequestType(Type type) { requestType_ = type; }
    Type getRequestType() const { return requestType_; }
    void setUrl(const std::string& url) { url_ = url; }
    const std::string& getUrl() const { return url_; }
    // The body, sent with POST and PUT only.
    void setRequestData(const char* buffer, size_t length);
    const std::vector<char>& getRequestData() const { return requestData_; }
    void setTag(const std::string& tag) { tag_ = tag; }
    const std::string& getTag() const { return tag_; }
    // Retains the target while it is set.
    void setResponseCallback(Ref* target, SEL_HttpResponse selector);
    // Takes precedence over a target and selector.
    void setResponseCallback(const HttpRequestCallback& callback) { callback_ = callback; }
    Ref* getTarget() const { return target_; }
    SEL_HttpResponse getSelector() const { return selector_; }
    const HttpRequestCallback& getCallback() const { return callback_; }
    // Extra header lines, each "Name: value".
    void setHeaders(const std::vector<std::string>& headers) { headers_ = headers; }
    const std::vector<std::string>& getHeaders() const { return headers_; }
    // The most body bytes this request's answer may bring; 0: the client's limit
    // (HttpClient::setMaxResponseSize). Over it the request fails (code -1) with no body.
    void setMaxResponseSize(size_t bytes) { maxResponseSize_ = bytes; }
    size_t getMaxResponseSize() const { return maxResponseSize_; }

private:
    Type requestType_ = Type::GET;
    std::string url_;
    std::vector<char> requestData_;
    std::string tag_;
    Ref* target_ = nullptr;  // retained
    SEL_HttpResponse selector_ = nullptr;
    HttpRequestCallback callback_;
    std::vector<std::string> headers_;
    size_t maxResponseSize_ = 0;
};

}  // namespace network
}  // namespace engine
