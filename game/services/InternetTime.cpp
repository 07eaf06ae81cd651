/*
 * Measures how far the device clock is from a web time service and reports the result to one
 * listener. requestTime checks the endpoint, then sends a GET whose callback keeps the service
 * alive. onHttpResponse stamps the device time and tries the body first as XML, then as a plain
 * number. Each accepted server time goes through applyServerTime, which sets the offset and state
 * and tells the listener. state_ is Unknown from the start and after each new request;
 * getCurrentTime gives a corrected time only once it is not.
 */
#include "game/services/InternetTime.h"

#include "engine/foundation/Log.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "game/services/BuildSettings.h"

#include <tinyxml2.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <memory>

using engine::network::HttpClient;
using engine::network::HttpRequest;
using engine::network::HttpResponse;

namespace {

// The "time" attribute of the XML form is in microseconds.
constexpr int64_t kMicrosecondsPerSecond = 1000000;

bool isServerTime(int64_t seconds)
{
    return seconds >= 0 && seconds <= InternetTime::kLatestServerTime;
}

}  // namespace

bool InternetTime::init()
{
    endpoint_ = buildsettings::kInternetTimeEndpoint;
    return true;
}

InternetTime::~InternetTime()
{
    if (resultTarget_ != nullptr) {
        resultTarget_->release();
    }
}

// Retains the new target before releasing the old one, so setting the same target again never
// drops its count to zero in between.
void InternetTime::setResultListener(engine::Ref* target, std::function<void(int)> callback)
{
    if (target != nullptr) {
        target->retain();
    }
    if (resultTarget_ != nullptr) {
        resultTarget_->release();
    }
    resultTarget_ = target;
    resultCallback_ = std::move(callback);
}

int64_t InternetTime::currentUtcTime()
{
    return static_cast<int64_t>(std::time(nullptr));
}

bool InternetTime::isUsableEndpoint(const std::string& url)
{
    static const std::string kScheme = "https://";
    if (url.size() <= kScheme.size()) {
        return false;
    }
    for (size_t i = 0; i < url.size(); ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (c <= ' ' || c == 0x7F) {
            return false;
        }
        if (i < kScheme.size() && std::tolower(c) != kScheme[i]) {
            return false;
        }
    }
    return true;
}

bool InternetTime::parseSeconds(const std::string& text, int64_t* seconds)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) {
        ++begin;
    }
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) {
        --end;
    }
    const std::string number = text.substr(begin, end - begin);
    // digits is the index of the first digit: 1 past a leading sign, else 0. A text that is empty
    // or only a sign has no digits and fails.
    size_t digits = number.empty() || (number[0] != '-' && number[0] != '+') ? 0 : 1;
    if (digits >= number.size()) {
        return false;
    }
    for (size_t i = digits; i < number.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(number[i]))) {
            return false;
        }
    }
    // strtoll reports overflow only through errno, so it is cleared first; for example,
    // "99999999999999999999" sets ERANGE and fails.
    errno = 0;
    const long long value = std::strtoll(number.c_str(), nullptr, 10);
    if (errno == ERANGE) {
        return false;
    }
    *seconds = value;
    return true;
}

void InternetTime::requestTime()
{
    if (!isUsableEndpoint(endpoint_)) {
        // Each said once. A build without a time service is an ordinary one: said in the log
        // file only. An address refused is a fault of the build, and also goes to the
        // terminal.
        const bool unset = endpoint_.empty();
        bool& logged = unset ? unsetLogged_ : refusedLogged_;
        if (!logged) {
            logged = true;
            engine::log(unset ? "InternetTime: no time service configured"
                              : "InternetTime::requestTime: refused a non-https address");
        }
        return;
    }
    auto* request = new HttpRequest();
    request->setUrl(endpoint_);
    request->setMaxResponseSize(kMaxAnswerBytes);
    request->setRequestType(HttpRequest::Type::GET);
    // The request keeps this service alive for as long as it keeps its callback: until the
    // answer has been heard, or until the client lets go of it unanswered (as the program
    // ends), which must not leave the service held for ever.
    retain();
    // The retain above is paid back by this deleter, once, when the last copy of the callback is
    // destroyed.
    std::shared_ptr<InternetTime> self(this, [](InternetTime* service) { service->release(); });
    request->setResponseCallback([self](HttpClient* client, HttpResponse* response) {
        self->onHttpResponse(client, response);
    });
    HttpClient* client = HttpClient::getInstance();
    client->setTimeout(kTimeoutSeconds);
    client->send(request);
    request->release();
    // Reset after sending, so an earlier Ok or ClockOff neither hides the unknown case in
    // onHttpResponse nor keeps getCurrentTime answering until the new answer arrives.
    state_ = kStateUnknown;
}

void InternetTime::onHttpResponse(HttpClient* /*client*/, HttpResponse* response)
{
    if (response == nullptr) {
        return;
    }
    engine::log("NTP: %s", response->getErrorBuffer());
    // Stamped before parsing, because applyServerTime subtracts it from the server time to get the
    // offset.
    localTime_ = currentUtcTime();
    if (response->getResponseCode() == 200) {
        const std::vector<char>* data = response->getResponseData();
        const std::string body(data->begin(), data->end());
        // If the XML form applied a time, state_ is no longer Unknown, so the logs below stay
        // silent when the body is not also a bare number.
        parseXmlTime(body);
        int64_t seconds = 0;
        if (parseSeconds(body, &seconds) && isServerTime(seconds)) {
            applyServerTime(seconds);
            return;
        }
        if (state_ == kStateUnknown) {
            engine::log("serverTime convert exception");
        }
    }
    // Reached for a non-200 code or a body that did not parse; the listener hears Unknown only
    // when no time was applied.
    if (state_ == kStateUnknown) {
        engine::log("NTP check : Unknown");
        if (resultCallback_) {
            resultCallback_(kStateUnknown);
        }
    }
}

void InternetTime::parseXmlTime(const std::string& text)
{
    tinyxml2::XMLDocument document;
    if (document.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS) {
        return;
    }
    for (const tinyxml2::XMLElement* element = document.FirstChildElement(); element != nullptr;
         element = element->NextSiblingElement()) {
        const char* value = element->Attribute("time");
        int64_t microseconds = 0;
        if (value != nullptr && parseSeconds(value, &microseconds) &&
            isServerTime(microseconds / kMicrosecondsPerSecond)) {
            applyServerTime(microseconds / kMicrosecondsPerSecond);
        }
    }
}

void InternetTime::applyServerTime(int64_t seconds)
{
    int64_t offset = 0;
    // The offset is server seconds minus device seconds; a difference that overflows leaves every
    // field as it was.
    if (__builtin_sub_overflow(seconds, localTime_, &offset)) {
        engine::log("NTP check : no offset from %lld", static_cast<long long>(seconds));
        return;
    }
    serverTime_ = seconds;
    offset_ = offset;
    engine::log("NTP check %ldmS.", static_cast<long>(offset_));
    // Only an offset above the limit counts as clock off: 60000 gives ClockOff, 59999 gives Ok.
    if (offset_ > kOffsetLimit) {
        state_ = kStateClockOff;
        engine::log("NTP check : NG");
    } else {
        state_ = kStateOk;
        engine::log("NTP check : OK");
    }
    if (resultCallback_) {
        resultCallback_(state_);
    }
}

int64_t InternetTime::getCurrentTime() const
{
    if (state_ != kStateOk && state_ != kStateClockOff) {
        return 0;
    }
    int64_t corrected = 0;
    // An overflow in the correction returns 0, the same value as before any answer.
    return __builtin_add_overflow(currentUtcTime(), offset_, &corrected) ? 0 : corrected;
}
