#include "tests/net/TestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstring>

// The process environment, handed unchanged to the program runProgram starts.
extern char** environ;

namespace nettest {

namespace {

// Bounds how long each polling loop goes before it checks stopping_ again, so shutdown waits at
// most about this long per loop.
constexpr int kPollMilliseconds = 50;

// Port 0 lets bind pick any free port; the address is always the loopback interface.
sockaddr_in loopback(int port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Used on header names so that lookups such as "content-length" match whatever case the client
// sent.
std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Whether the query of a request path ("/hello?a&held") holds the word "held".
bool isHeld(const std::string& target)
{
    size_t query = target.find('?');
    if (query == std::string::npos) {
        return false;
    }
    // Wrapping the query in '&' makes only a whole word match: "a&held" becomes "&a&held&" and
    // matches, while "helder" becomes "&helder&" and does not.
    std::string rest = "&" + target.substr(query + 1) + "&";
    return rest.find("&held&") != std::string::npos;
}

}  // namespace

// Defined here, with only a forward declaration in the header, so the header needs no OpenSSL
// types; the context is freed when the server is destroyed.
struct TestServer::Tls {
    SSL_CTX* context = nullptr;
    ~Tls()
    {
        if (context != nullptr) {
            SSL_CTX_free(context);
        }
    }
};

TestServer::TestServer(const std::string& certificatePem, const std::string& keyPem)
{
    // With SIGPIPE ignored, writing to a client that has closed returns an error instead of ending
    // the test process; SSL_write has no MSG_NOSIGNAL flag of its own.
    signal(SIGPIPE, SIG_IGN);
    // An empty certificate path means plain HTTP, and keyPem is then not read.
    if (!certificatePem.empty()) {
        tls_.reset(new Tls());
        tls_->context = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate_file(tls_->context, certificatePem.c_str(), SSL_FILETYPE_PEM);
        SSL_CTX_use_PrivateKey_file(tls_->context, keyPem.c_str(), SSL_FILETYPE_PEM);
    }
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // Binding to port 0 and then reading the address back with getsockname is how port_ learns
    // which port the kernel chose.
    sockaddr_in address = loopback(0);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 16);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started last, once the listener is listening and port_ is set, because acceptLoop uses both.
    acceptThread_ = std::thread(&TestServer::acceptLoop, this);
}

TestServer::~TestServer()
{
    // The order matters: stopping_ ends the polling loops, and openGate releases threads waiting
    // at the gate. Joining acceptThread_ first means workers_ no longer grows while it is walked.
    stopping_ = true;
    openGate();
    acceptThread_.join();
    for (std::thread& worker : workers_) {
        worker.join();
    }
    // Closed only after every thread has been joined, because acceptLoop polls this descriptor
    // until it returns.
    close(listener_);
}

std::string TestServer::url(const std::string& path, const std::string& host) const
{
    return std::string(tls_ ? "https" : "http") + "://" + host + ":" + std::to_string(port_) + path;
}

void TestServer::openGate()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Once opened, the gate stays open for the server's lifetime; nothing sets gateOpen_ back to
    // false.
    gateOpen_ = true;
    gateOpened_.notify_all();
}

std::vector<SeenRequest> TestServer::seen() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
}

void TestServer::waitForRequests(size_t count) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    // serve pushes to seen_ and notifies while holding mutex_, so the count can't change between
    // the check and the wait.
    requestSeen_.wait(lock, [this, count] { return seen_.size() >= count; });
}

int TestServer::mostUnansweredAtOnce() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return mostUnanswered_;
}

// Byte i is i % 251, starting at offset from: fileContent(998) gives the two bytes 245 and 246,
// and from >= kFileSize gives an empty string.
std::string TestServer::fileContent(int from)
{
    std::string content;
    for (int i = from; i < kFileSize; ++i) {
        content += static_cast<char>(i % 251);
    }
    return content;
}

void TestServer::acceptLoop()
{
    while (!stopping_) {
        pollfd poller = {listener_, POLLIN, 0};
        // A timeout or a poll error both go back to the stopping_ check.
        if (poll(&poller, 1, kPollMilliseconds) <= 0) {
            continue;
        }
        int connection = accept(listener_, nullptr, nullptr);
        if (connection < 0) {
            continue;
        }
        // Counts every accepted connection, including ones that never send a full request.
        ++accepted_;
        // workers_ is changed only on this thread, and read by the destructor only after this
        // thread is joined.
        workers_.emplace_back(&TestServer::serve, this, connection);
    }
}

void TestServer::serve(int socket)
{
    SSL* ssl = nullptr;
    if (tls_) {
        // One TLS handshake per connection; if it fails, nothing is recorded and the socket is
        // closed.
        ssl = SSL_new(tls_->context);
        SSL_set_fd(ssl, socket);
        if (SSL_accept(ssl) != 1) {
            SSL_free(ssl);
            close(socket);
            return;
        }
    }
    // Waits in 50 ms polls for data. SSL_pending is checked first because bytes already decrypted
    // inside SSL don't make the socket readable. Returns -1 once stopping_ is set, and 0 or less
    // when the peer closes.
    auto readSome = [&](char* buffer, int size) -> int {
        pollfd poller = {socket, POLLIN, 0};
        while (!stopping_) {
            if ((ssl != nullptr && SSL_pending(ssl) > 0) ||
                poll(&poller, 1, kPollMilliseconds) > 0) {
                return ssl != nullptr ? SSL_read(ssl, buffer, size)
                                      : static_cast<int>(recv(socket, buffer, size, 0));
            }
        }
        return -1;
    };
    // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE on plain sockets.
    auto writeAll = [&](const std::string& text) {
        if (ssl != nullptr) {
            SSL_write(ssl, text.data(), static_cast<int>(text.size()));
        } else {
            send(socket, text.data(), text.size(), MSG_NOSIGNAL);
        }
    };

    std::string input;
    char buffer[4096];
    size_t headerEnd = std::string::npos;
    // Reads until the blank line that ends the headers. If the client closes first, headerEnd
    // stays npos and the request is neither recorded nor counted.
    while (headerEnd == std::string::npos) {
        int got = readSome(buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        input.append(buffer, static_cast<size_t>(got));
        headerEnd = input.find("\r\n\r\n");
    }
    SeenRequest request;
    if (headerEnd != std::string::npos) {
        // "GET /file?held HTTP/1.1" gives method "GET" and path "/file?held"; the query stays in
        // the path.
        size_t lineEnd = input.find("\r\n");
        std::string first = input.substr(0, lineEnd);
        request.method = first.substr(0, first.find(' '));
        size_t pathStart = first.find(' ') + 1;
        request.path = first.substr(pathStart, first.find(' ', pathStart) - pathStart);
        size_t at = lineEnd + 2;
        // Each line is split at its first colon and the value keeps its leading space (" 5").
        // Lines without a colon are skipped, and a repeated name keeps its last value.
        while (at < headerEnd) {
            size_t end = input.find("\r\n", at);
            std::string line = input.substr(at, end - at);
            size_t colon = line.find(':');
            if (colon != std::string::npos) {
                request.headers[lower(line.substr(0, colon))] = line.substr(colon + 1);
            }
            at = end + 2;
        }
        size_t length = 0;
        if (request.headers.count("content-length") != 0) {
            // std::stoul skips the leading space that the header value keeps.
            length = std::stoul(request.headers["content-length"]);
        }
        // The body starts with whatever bytes arrived after the headers, then grows until
        // Content-Length is reached or the client stops sending.
        request.body = input.substr(headerEnd + 4);
        while (request.body.size() < length) {
            int got = readSome(buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            request.body.append(buffer, static_cast<size_t>(got));
        }
        {
            // The request counts as unanswered from here on, and mostUnanswered_ keeps the highest
            // count reached.
            std::lock_guard<std::mutex> lock(mutex_);
            seen_.push_back(request);
            ++unanswered_;
            mostUnanswered_ = std::max(mostUnanswered_, unanswered_);
            requestSeen_.notify_all();
        }
    }

    // Routes use the path without its query; isHeld looks at the full target.
    std::string path = request.path.substr(0, request.path.find('?'));
    if (path == "/gate" || isHeld(request.path)) {
        std::unique_lock<std::mutex> lock(mutex_);
        // The request is already counted as unanswered, so requests held here show up in
        // mostUnansweredAtOnce.
        gateOpened_.wait(lock, [this] { return gateOpen_; });
    }
    // Copied under the lock, so a setScript call made meanwhile doesn't change this connection's
    // script.
    Script script;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = scripts_.find(path);
        if (it != scripts_.end()) {
            script = it->second;
        }
    }
    if (script && headerEnd != std::string::npos) {
        Wire wire(
            [&](const std::string& bytes) {
                if (stopping_) {
                    return false;
                }
                if (ssl != nullptr) {
                    return bytes.empty() ||
                           SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size())) > 0;
                }
                size_t sent = 0;
                while (sent < bytes.size()) {
                    ssize_t done =
                        send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                    if (done <= 0) {
                        return false;
                    }
                    sent += static_cast<size_t>(done);
                }
                return true;
            },
            [&] {
                while (readSome(buffer, sizeof buffer) > 0) {
                }
            });
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Counted as answered before the script runs, because the script writes the whole
            // answer itself.
            --unanswered_;
        }
        script(wire, request);
        if (ssl != nullptr) {
            SSL_shutdown(ssl);
            SSL_free(ssl);
        }
        close(socket);
        return;
    }
    std::string status = "200 OK";
    std::string extra;
    std::string body;
    std::string fixed;
    bool hasFixed = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = fixedBodies_.find(path);
        hasFixed = it != fixedBodies_.end();
        if (hasFixed) {
            fixed = it->second;
        }
    }
    // A fixed body takes precedence over the built-in paths, /hello included.
    if (hasFixed) {
        body = fixed;
    } else if (path == "/hello") {
        extra = "X-Test: yes\r\n";
        body = "hello";
    } else if (path == "/echo") {
        // Missing headers come out empty, because operator[] inserts them. Values keep their
        // leading space: "X-Mode: fast" gives "mode=[ fast]".
        body = "mode=[" + request.headers["x-mode"] + "] accept=[" + request.headers["accept"] +
               "] cookie=[" + request.headers["cookie"] + "] body=[" + request.body + "]";
    } else if (path == "/cookie") {
        extra = "Set-Cookie: session=abc; Path=/\r\n";
        body = "cookie set";
    } else if (path == "/file" || path == "/gate") {
        int from = 0;
        std::string range = request.headers["range"];
        size_t equals = range.find("bytes=");
        if (equals != std::string::npos) {
            // "Range: bytes=400-" gives from 400, status 206, "Content-Range: bytes 400-999/1000"
            // and a 600-byte body; std::stoi stops at the '-'.
            from = std::stoi(range.substr(equals + 6));
            status = "206 Partial Content";
            extra = "Content-Range: bytes " + std::to_string(from) + "-" +
                    std::to_string(kFileSize - 1) + "/" + std::to_string(kFileSize) + "\r\n";
        }
        extra += std::string("ETag: ") + kFileTag + "\r\n";
        body = fileContent(from);
    } else if (path == "/silent") {
        // Reads until the client closes or the server stops, and never writes an answer.
        while (readSome(buffer, sizeof buffer) > 0) {
        }
    } else {
        status = "404 Not Found";
        body = "nope";
    }
    if (headerEnd != std::string::npos) {
        // Counted before the answer goes out: the client can only start another request once
        // it has this one's answer, so its own count of running requests is never lower.
        std::lock_guard<std::mutex> lock(mutex_);
        --unanswered_;
    }
    if (path != "/silent") {
        // Connection: close matches the one-request-per-connection rule; Content-Length is the
        // exact body size.
        writeAll("HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
                 "\r\nConnection: close\r\n" + extra + "\r\n" + body);
    }
    if (ssl != nullptr) {
        SSL_shutdown(ssl);
        SSL_free(ssl);
    }
    close(socket);
}

void TestServer::setFixedBody(const std::string& path, const std::string& body)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Keyed by the path without its query, the same way serve looks it up.
    fixedBodies_[path] = body;
}

void TestServer::setScript(const std::string& path, Script script)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Keyed by the path without its query, the same way serve looks it up.
    scripts_[path] = std::move(script);
}

int closedPort()
{
    // Binds a socket to port 0 to learn a free port, then closes it, so nothing listens there
    // unless another socket takes the port later.
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    return ntohs(address.sin_port);
}

bool runProgram(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        // The pointers point into arguments' strings, so they stay valid only while arguments
        // lives.
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    // posix_spawnp searches PATH for argv[0]; if the spawn itself fails, the result is false.
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal doesn't count as having exited, so it also gives false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace nettest
