#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/Ref.h"

namespace engine {
namespace network {

class HttpRequest;

// The answer to one request, made and delivered on the main thread.
class HttpResponse : public Ref {
public:
    // Retains the request for the response's life.
    explicit HttpResponse(HttpRequest* request);
    ~HttpResponse() override;

    HttpRequest* getHttpRequest() const { return request_; }
    // True when the transfer completed, whatever the status code.
    bool isSucceed() const { return succeed_; }
    std::vector<char>* getResponseData() { return &responseData_; }
    // The status line and header lines, without a final line break.
    std::vector<char>* getResponseHeader() { return &responseHeader_; }
    // The HTTP status, or -1 when the connection failed.
    int64_t getResponseCode() const { return responseCode_; }
    const char* getErrorBuffer() const { return errorBuffer_.c_str(); }

    void setSucceed(bool succeed) { succeed_ = succeed; }
    void setResponseData(std::vector<char> data) { responseData_ = std::move(data); }
    void setResponseHeader(std::vector<char> header) { responseHeader_ = std::move(header); }
    void setResponseCode(int64_t code) { responseCode_ = code; }
    void setErrorBuffer(const std::string& text) { errorBuffer_ = text; }

private:
    HttpRequest* request_;  // retained
    bool succeed_ = false;
    std::vector<char> responseData_;
    std::vector<char> responseHeader_;
    int64_t responseCode_ = 0;
    std::string errorBuffer_;
};

}  // namespace network
}  // namespace engine
