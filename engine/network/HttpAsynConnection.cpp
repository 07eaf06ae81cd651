/*
 * Runs HTTP and HTTPS transfers over libcurl, one easy handle per HttpAsynConnection and one multi
 * handle per Group. startRequest resets the connection and configures its handle. After that,
 * either perform runs the transfer to its end on the calling thread, or Group::add hands it to a
 * group whose perform moves every transfer forward without blocking. While data flows,
 * onHeaderLine and onData collect the answer and enforce the header and body limits. refuse
 * records the first reason for stopping, and complete turns the library's result into the code and
 * error message. Group::perform calls complete and then its onFinished for each transfer that
 * ended.
 */
#include "engine/network/HttpAsynConnection.h"

#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

#include "engine/foundation/CallbackGuards.h"
#include "engine/foundation/Log.h"
#include "engine/network/HttpAnswerParts.h"

namespace engine {
namespace network {

namespace {

// The same list limits the first request and every redirect, so a redirect cannot move a transfer
// to another scheme.
const char* const kAllowedProtocols = "http,https";
// Together with CURLOPT_LOW_SPEED_TIME, a transfer that stays under one byte per second for
// timeoutSeconds is aborted.
constexpr long kLowSpeedLimit = 1;  // bytes per second below which a transfer counts as idle
constexpr size_t kPemLineLength = 64;

// Both the connection and the group constructors call this, and call_once makes the library's
// global setup happen once even across threads.
void initLibraryOnce()
{
    static std::once_flag once;
    std::call_once(once, []() { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The library reads trust anchors as PEM only; a DER certificate is the same bytes in base64.
std::string derToPem(const std::string& der)
{
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string encoded;
    size_t i = 0;
    // Each three input bytes become four characters. After the loop, one leftover byte gives two
    // characters and "==", and two leftover bytes give three characters and "=". A 5-byte input
    // therefore encodes to 4 + 3 + 1 = 8 characters.
    for (; i + 2 < der.size(); i += 3) {
        uint32_t n = (static_cast<uint8_t>(der[i]) << 16) |
                     (static_cast<uint8_t>(der[i + 1]) << 8) | static_cast<uint8_t>(der[i + 2]);
        encoded += kAlphabet[(n >> 18) & 63];
        encoded += kAlphabet[(n >> 12) & 63];
        encoded += kAlphabet[(n >> 6) & 63];
        encoded += kAlphabet[n & 63];
    }
    size_t rest = der.size() - i;
    if (rest > 0) {
        uint32_t n = static_cast<uint8_t>(der[i]) << 16;
        if (rest == 2) {
            n |= static_cast<uint8_t>(der[i + 1]) << 8;
        }
        encoded += kAlphabet[(n >> 18) & 63];
        encoded += kAlphabet[(n >> 12) & 63];
        encoded += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
        encoded += '=';
    }
    std::string pem = "-----BEGIN CERTIFICATE-----\n";
    // The encoded text is cut into lines of 64 characters between the BEGIN and END markers.
    for (size_t at = 0; at < encoded.size(); at += kPemLineLength) {
        pem += encoded.substr(at, kPemLineLength) + "\n";
    }
    return pem + "-----END CERTIFICATE-----\n";
}

// Standard texts for the status codes a server may leave without one (HTTP/2 sends none).
const char* standardStatusText(int64_t code)
{
    // Codes not listed here give an empty text.
    switch (code) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 206:
            return "Partial Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 304:
            return "Not Modified";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 416:
            return "Range Not Satisfiable";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "";
    }
}

// Every trailing CR and LF is removed, not just one pair.
std::string trimLineEnd(const char* line, size_t size)
{
    while (size > 0 && (line[size - 1] == '\r' || line[size - 1] == '\n')) {
        --size;
    }
    return std::string(line, size);
}

}  // namespace

// Hides the libcurl types from the header. The easy handle, the header list and the copied request
// body live here for as long as the transfer runs.
struct HttpAsynConnection::Native {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::vector<char> body;  // kept alive for the transfer
    std::string anchorPem;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // Returning anything other than the size handed in makes libcurl abort the transfer, so a
    // false result from onHeaderLine stops it.
    static size_t onHeader(char* line, size_t size, size_t count, void* user)
    {
        return static_cast<HttpAsynConnection*>(user)->onHeaderLine(line, size * count)
                   ? size * count
                   : 0;
    }
    // Likewise, a false result from onData aborts the transfer with a write error.
    static size_t onWrite(char* bytes, size_t size, size_t count, void* user)
    {
        size_t total = size * count;
        return static_cast<HttpAsynConnection*>(user)->onData(bytes, total) ? total : 0;
    }
    // Called at least once a second, even while the server is silent; non-zero aborts.
    static int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        // user is the request's abandon flag. Once it reads true, the non-zero return ends the
        // transfer as aborted by callback.
        return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
    }
};

HttpAsynConnection::HttpAsynConnection() : native_(new Native())
{
    initLibraryOnce();
}

// The handle is cleaned up before the header list it points to is freed.
HttpAsynConnection::~HttpAsynConnection()
{
    if (native_->easy != nullptr) {
        curl_easy_cleanup(native_->easy);
    }
    curl_slist_free_all(native_->headers);
}

// Every per-transfer field is reset first, so a reused connection reports nothing from its
// previous transfer. On failure the connection is marked finished with connError_ and
// connErrorCode_ set, and false is returned.
bool HttpAsynConnection::startRequest(const HttpTransferRequest& request)
{
    finish_ = false;
    responseData_.clear();
    responseHeader_.clear();
    getDataTime_ = 0;
    responseCode_ = 0;
    maxBodyBytes_ = request.maxBodyBytes;
    bodyBytes_ = 0;
    headerBytes_ = 0;
    bodyTooLarge_ = false;
    refusal_.clear();
    connError_.clear();
    connErrorCode_ = 0;
    srcURL_ = request.url;

    // A connection may be started again (a download starting over): the last transfer's
    // handle and headers go first.
    if (native_->easy != nullptr) {
        curl_easy_cleanup(native_->easy);
        native_->easy = nullptr;
    }
    curl_slist_free_all(native_->headers);
    native_->headers = nullptr;
    CURL* easy = curl_easy_init();
    if (easy == nullptr) {
        connError_ = "cannot create a transfer";
        connErrorCode_ = CURLE_FAILED_INIT;
        finish_ = true;
        return false;
    }
    native_->easy = easy;
    // CURLOPT_PRIVATE is what lets Group::perform map a finished easy handle back to this
    // connection.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    // No signals are used for timeouts, which libcurl needs when it runs outside the main thread.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, native_->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    // The peer's certificate chain and the host name it names are both checked.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Native::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Native::onWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);

    // timeoutSeconds bounds connecting and idling, not the whole transfer. For example, with 30
    // the connection must be set up within 30 s, and the transfer aborts after 30 s under one byte
    // per second. Only totalTimeoutMs caps the total time.
    if (request.timeoutSeconds > 0) {
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, request.timeoutSeconds);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedLimit);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, request.timeoutSeconds);
    }
    if (request.totalTimeoutMs > 0) {
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request.totalTimeoutMs));
    }
    if (request.maxBodyBytes > 0) {
        // A length announced over the limit is refused before any of the body comes.
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(request.maxBodyBytes));
    }

    // CURLOPT_POSTFIELDS keeps only a pointer, so the body is copied into native_, which outlives
    // the transfer.
    native_->body = request.body;
    // An empty method or "GET" keeps libcurl's default GET. PUT and other verbs go through
    // CURLOPT_CUSTOMREQUEST, and only POST and PUT send the body.
    bool sendsBody = request.method == "POST" || request.method == "PUT";
    if (request.method == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
    } else if (!request.method.empty() && request.method != "GET") {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    if (sendsBody) {
        // The size is given explicitly so a binary body is not measured with strlen and cut at its
        // first zero byte.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(native_->body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, native_->body.data());
    }

    // Asked as a header of our own rather than through the library's resume, which fails a
    // transfer that the server answers with the whole file: the caller decides what a whole
    // file means.
    std::vector<std::pair<std::string, std::string>> headers = request.headers;
    if (request.resumeFrom > 0) {
        // For resumeFrom 1000 this sends "Range: bytes=1000-", asking for everything from byte
        // 1000 on.
        headers.emplace_back("Range", " bytes=" + std::to_string(request.resumeFrom) + "-");
    }
    for (const auto& header : headers) {
        // "Name;" is the library's way of sending a header whose value is empty.
        std::string line =
            header.second.empty() ? header.first + ";" : header.first + ":" + header.second;
        // A failed append returns null and leaves the old list as it was, so that header is
        // skipped and the rest are still sent.
        curl_slist* grown = curl_slist_append(native_->headers, line.c_str());
        if (grown != nullptr) {
            native_->headers = grown;
        }
    }
    if (native_->headers != nullptr) {
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, native_->headers);
    }
    if (!request.cookieHeader.empty()) {
        curl_easy_setopt(easy, CURLOPT_COOKIE, request.cookieHeader.c_str());
    }
    // The progress callback is only switched on when there is an abandon flag to read.
    if (request.abandon != nullptr) {
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Native::onProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, request.abandon);
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    }

    if (!request.anchorCertificatePath.empty()) {
        std::ifstream file(request.anchorCertificatePath, std::ios::binary);
        std::string der((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // A failed open also leaves der empty. A read error that is not end of file clears what
        // was read, so both cases end in the error below.
        if (!file.good() && !file.eof()) {
            der.clear();
        }
        if (der.empty()) {
            log("HttpAsynConnection::startRequest: cannot read certificate %s",
                request.anchorCertificatePath.c_str());
            connError_ = "cannot read the certificate file " + request.anchorCertificatePath;
            connErrorCode_ = CURLE_SSL_CACERT_BADFILE;
            finish_ = true;
            return false;
        }
        native_->anchorPem = derToPem(der);
        curl_blob blob;
        blob.data = &native_->anchorPem[0];
        blob.len = native_->anchorPem.size();
        // With CURL_BLOB_COPY the library keeps its own copy of the PEM bytes.
        blob.flags = CURL_BLOB_COPY;
        // The file is the only anchor: the system's roots are switched off.
        curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
        curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
        curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
    }
    return true;
}

void HttpAsynConnection::perform()
{
    // If startRequest failed, the connection is already finished and nothing is sent.
    if (finish_ || native_->easy == nullptr) {
        finish_ = true;
        return;
    }
    complete(curl_easy_perform(native_->easy));
}

void HttpAsynConnection::complete(int resultCode)
{
    // The library's code replaces the one parsed from the status line only when it has one.
    finish_ = true;
    long code = 0;
    curl_easy_getinfo(native_->easy, CURLINFO_RESPONSE_CODE, &code);
    if (code != 0) {
        responseCode_ = code;
    }
    // CURLE_FILESIZE_EXCEEDED comes from the announced length passing CURLOPT_MAXFILESIZE_LARGE.
    // When onData already refused the body, its reason is kept.
    if (resultCode == CURLE_FILESIZE_EXCEEDED && refusal_.empty()) {
        bodyTooLarge_ = true;
        refuse("the answer's length is over the limit of " + std::to_string(maxBodyBytes_) +
               " bytes");
    }
    if (resultCode != CURLE_OK) {
        connErrorCode_ = resultCode;
        // The message is chosen in order: a refusal of our own, then the library's detailed text,
        // then its generic text for the code.
        if (!refusal_.empty()) {
            connError_ = refusal_;
        } else {
            connError_ = native_->errorBuffer[0] != '\0'
                             ? std::string(native_->errorBuffer)
                             : std::string(curl_easy_strerror(static_cast<CURLcode>(resultCode)));
        }
    }
    if (bodyTooLarge_) {
        // Nothing of a body over its limit is kept.
        std::vector<char>().swap(responseData_);
    }
}

void HttpAsynConnection::refuse(const std::string& why)
{
    // Only the first reason is kept and logged, and later calls change nothing.
    if (!refusal_.empty()) {
        return;
    }
    refusal_ = why;
    log("HttpAsynConnection: %s: %s; the transfer is stopped", srcURL_.c_str(), why.c_str());
}

// This is the target of a redirect that was not followed, and it is empty when there is none.
std::string HttpAsynConnection::redirectUrl() const
{
    char* location = nullptr;
    if (native_->easy == nullptr ||
        curl_easy_getinfo(native_->easy, CURLINFO_REDIRECT_URL, &location) != CURLE_OK ||
        location == nullptr) {
        return std::string();
    }
    return location;
}

// The result is -1 when the length is unknown or there is no handle.
int64_t HttpAsynConnection::expectedContentLength() const
{
    curl_off_t length = -1;
    if (native_->easy == nullptr ||
        curl_easy_getinfo(native_->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) {
        return -1;
    }
    return length;
}

// A status line starts a new response (after a redirect or an interim reply): what was
// collected for the previous one is dropped.
bool HttpAsynConnection::onHeaderLine(const char* line, size_t size)
{
    std::string text = trimLineEnd(line, size);
    if (text.compare(0, 5, "HTTP/") == 0) {
        responseHeader_.clear();
        responseData_.clear();
        bodyBytes_ = 0;
        headerBytes_ = 0;
        int code = 0;
        std::string reason;
        // A status line that does not parse gives code 0, and standardStatusText(0) then gives an
        // empty text.
        if (!parseStatusLine(text, &code, &reason)) {
            code = 0;
            reason.clear();
        }
        responseCode_ = code;
        statusString_ = reason.empty() ? standardStatusText(code) : reason;
    }
    // The library bounds each line; their number is bounded here.
    headerBytes_ += size;
    if (headerBytes_ > kMaxHeaderBytes) {
        refuse("the answer's header is over " + std::to_string(kMaxHeaderBytes) + " bytes");
        responseHeader_.clear();
        return false;
    }
    std::string name;
    std::string value;
    // A repeated Content-Length with the same value is allowed, and the name is compared without
    // case.
    if (text.compare(0, 5, "HTTP/") != 0 && parseHeaderField(text, &name, &value)) {
        // Two lengths that differ leave the body's end unknown: no answer to trust.
        if (strcasecmp(name.c_str(), "Content-Length") == 0) {
            for (const auto& field : responseHeader_) {
                if (strcasecmp(field.first.c_str(), "Content-Length") == 0 &&
                    field.second != value) {
                    refuse("the answer names two lengths");
                    return false;
                }
            }
        }
        responseHeader_.emplace_back(std::move(name), std::move(value));
    }
    return true;
}

bool HttpAsynConnection::onData(const char* bytes, size_t size)
{
    ++getDataTime_;
    // The test is written as size > max - bodyBytes_ so the sum is never formed, and bodyBytes_
    // never passes the limit. With a limit of 100 and 90 bytes already in, a 20-byte chunk is
    // refused because 20 > 10.
    if (maxBodyBytes_ > 0 && size > maxBodyBytes_ - bodyBytes_) {
        bodyTooLarge_ = true;
        refuse("the body is over the limit of " + std::to_string(maxBodyBytes_) + " bytes");
        std::vector<char>().swap(responseData_);
        return false;
    }
    bodyBytes_ += size;
    if (sink_) {
        // A copy runs: the sink may replace itself on its connection.
        return callCopy(sink_, bytes, size);
    }
    // Without a sink the body builds up in memory for the caller.
    responseData_.insert(responseData_.end(), bytes, bytes + size);
    return true;
}

struct HttpAsynConnection::Group::Native {
    CURLM* multi = nullptr;
    // Inside curl_multi_perform, whose callbacks (a transfer's data reaching its owner) may
    // start more transfers: the library refuses to take them from there.
    bool performing = false;
    std::vector<HttpAsynConnection*> waiting;  // weak: joined once the perform returns
};

HttpAsynConnection::Group::Group() : native_(new Native())
{
    initLibraryOnce();
    // curl_multi_init can return null, which is why every Group method checks multi first.
    native_->multi = curl_multi_init();
}

HttpAsynConnection::Group::~Group()
{
    if (native_->multi != nullptr) {
        curl_multi_cleanup(native_->multi);
    }
}

// Returning true for a queued connection does not mean it will join. If it cannot, the next
// perform reports it through onFinished.
bool HttpAsynConnection::Group::add(HttpAsynConnection* connection)
{
    if (native_->performing && native_->multi != nullptr &&
        connection->native_->easy != nullptr) {
        native_->waiting.push_back(connection);
        return true;
    }
    return join(connection);
}

bool HttpAsynConnection::Group::join(HttpAsynConnection* connection)
{
    // When the connection already carries an error, such as one from startRequest, that error is
    // kept instead of the generic one.
    if (native_->multi == nullptr || connection->native_->easy == nullptr ||
        curl_multi_add_handle(native_->multi, connection->native_->easy) != CURLM_OK) {
        connection->finish_ = true;
        if (connection->connError_.empty()) {
            connection->connError_ = "cannot start the transfer";
            connection->connErrorCode_ = CURLE_FAILED_INIT;
        }
        return false;
    }
    return true;
}

void HttpAsynConnection::Group::remove(HttpAsynConnection* connection)
{
    // A waiting connection was never added to the multi handle, so it is only taken off the list.
    auto waiting = std::find(native_->waiting.begin(), native_->waiting.end(), connection);
    if (waiting != native_->waiting.end()) {
        native_->waiting.erase(waiting);
        return;
    }
    if (native_->multi != nullptr && connection->native_->easy != nullptr) {
        curl_multi_remove_handle(native_->multi, connection->native_->easy);
    }
}

void HttpAsynConnection::Group::perform(const std::function<void(HttpAsynConnection*)>& onFinished)
{
    // Asked again from one of its own callbacks (a transfer's owner moving the transfers on
    // as its data arrives), where the library refuses it: the perform in progress goes on.
    if (native_->multi == nullptr || native_->performing) {
        return;
    }
    int running = 0;
    native_->performing = true;
    curl_multi_perform(native_->multi, &running);
    native_->performing = false;
    // Those added meanwhile join now and move from the next perform on; one that cannot join
    // is finished, failed, like those below.
    std::vector<HttpAsynConnection*> waiting;
    // The list is emptied before joining. From here on performing is false, so adds made from
    // onFinished join directly instead of waiting.
    waiting.swap(native_->waiting);
    std::vector<HttpAsynConnection*> refused;
    for (HttpAsynConnection* connection : waiting) {
        if (!join(connection)) {
            refused.push_back(connection);
        }
    }
    // Refused connections are reported only after all the joins, so every waiting connection was
    // tried first.
    for (HttpAsynConnection* connection : refused) {
        onFinished(connection);
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(native_->multi, &queued)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        CURL* easy = message->easy_handle;
        CURLcode result = message->data.result;
        HttpAsynConnection* connection = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &connection);
        // The handle leaves the multi handle before the owner sees the result, so onFinished can
        // start or free the connection without the library still holding its handle.
        curl_multi_remove_handle(native_->multi, easy);
        if (connection != nullptr) {
            connection->complete(result);
            onFinished(connection);
        }
    }
}

// Blocks for up to the given milliseconds, or until one of the group's transfers has activity.
void HttpAsynConnection::Group::wait(int milliseconds)
{
    if (native_->multi != nullptr) {
        curl_multi_poll(native_->multi, nullptr, 0, milliseconds, nullptr);
    }
}

}  // namespace network
}  // namespace engine
