#pragma once

#include "game/services/Singleton.h"

#include <cstdint>
#include <functional>
#include <string>

namespace engine::network {
class HttpClient;
class HttpResponse;
}  // namespace engine::network

// Asks a web time service for the current time and records how far the device clock is off.
// The service answers an HTTPS GET with decimal seconds since the epoch. Its address is a
// build setting; while it is empty no request is ever made. Main thread only.
class InternetTime : public Singleton<InternetTime> {
public:
    // Answer states.
    static constexpr int kStateUnknown = 0;
    static constexpr int kStateOk = 1;
    static constexpr int kStateClockOff = 2;
    // Beyond this many seconds of difference the device clock counts as wrong.
    static constexpr int64_t kOffsetLimit = 59999;
    static constexpr int kTimeoutSeconds = 5;
    // The answer is a number: a body larger than this is no answer (the request fails).
    static constexpr size_t kMaxAnswerBytes = 4096;
    // A server's answer is a moment from 1970 to the end of the year 9999; any other is no time.
    static constexpr int64_t kLatestServerTime = 253402300799;

    bool init();

    // Sends one request when the endpoint is an https address; otherwise nothing (logged once).
    void requestTime();
    void onHttpResponse(engine::network::HttpClient* client,
                        engine::network::HttpResponse* response);
    // Every top-level XML element with a "time" attribute (microseconds) gives a server time.
    void parseXmlTime(const std::string& text);
    // A time whose offset from the device clock cannot be held is logged and left.
    void applyServerTime(int64_t seconds);
    // The device clock corrected by the offset; 0 before any answer.
    int64_t getCurrentTime() const;

    int64_t getServerTime() const { return serverTime_; }
    void setServerTime(int64_t seconds) { serverTime_ = seconds; }
    int64_t getLocalTime() const { return localTime_; }
    void setLocalTime(int64_t seconds) { localTime_ = seconds; }
    // Server time minus the device clock, in seconds.
    int64_t getOffset() const { return offset_; }
    int getState() const { return state_; }

    // The listener hears the state after every answer; the target is retained while set.
    void setResultListener(engine::Ref* target, std::function<void(int)> callback);
    // The build's endpoint unless changed here.
    void setEndpoint(const std::string& url) { endpoint_ = url; }
    const std::string& getEndpoint() const { return endpoint_; }

    // Seconds since the epoch on the device clock.
    static int64_t currentUtcTime();
    // Whether the address may be asked: https only.
    static bool isUsableEndpoint(const std::string& url);
    // A whole decimal number (optional sign, digits, surrounding blanks); false otherwise.
    static bool parseSeconds(const std::string& text, int64_t* seconds);

private:
    friend class Singleton<InternetTime>;
    InternetTime() = default;
    ~InternetTime() override;

    int64_t serverTime_ = 0;
    int64_t localTime_ = 0;
    int64_t offset_ = 0;
    int state_ = kStateUnknown;
    engine::Ref* resultTarget_ = nullptr;  // retained
    std::function<void(int)> resultCallback_;
    std::string endpoint_;
    bool unsetLogged_ = false;    // "no time service" said
    bool refusedLogged_ = false;  // a non-https address refused, said
};
