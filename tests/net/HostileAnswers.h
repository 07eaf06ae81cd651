#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "tests/images/ImageFixtures.h"
#include "tests/net/TestServer.h"

namespace nettest {

// Scripts for a server that lies: each writes one answer, however wrong, on the wire.

// These bytes, then the connection closes.
inline Script answerWith(std::string bytes)
{
    return [bytes](Wire& wire, const SeenRequest&) { wire.write(bytes); };
}

// The head, then the piece again and again until the client gives up.
inline Script endlessAnswer(std::string head, std::string piece)
{
    return [head, piece](Wire& wire, const SeenRequest&) {
        if (!wire.write(head)) {
            return;
        }
        while (wire.write(piece)) {
        }
    };
}

// The head, then nothing until the client goes.
inline Script stallingAnswer(std::string head)
{
    return [head](Wire& wire, const SeenRequest&) {
        wire.write(head);
        wire.waitForClientToGo();
    };
}

// The head, then one byte at a time with a pause between, never ending: fast enough for any
// stall limit, so only a limit on the whole transfer ends it.
inline Script tricklingAnswer(std::string head)
{
    return [head](Wire& wire, const SeenRequest&) {
        if (!wire.write(head)) {
            return;
        }
        while (wire.write("x")) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    };
}

// A status line and headers with Connection: close, ended by the blank line.
inline std::string head(const std::string& status, const std::string& fields = "")
{
    return "HTTP/1.1 " + status + "\r\nConnection: close\r\n" + fields + "\r\n";
}

inline std::string redirectTo(const std::string& location, const std::string& status = "302 Found")
{
    return head(status, "Location: " + location + "\r\nContent-Length: 0\r\n");
}

// The bytes of size zeros, gzip-compressed: a small answer that inflates to a large one.
inline std::string gzipOfZeros(size_t size)
{
    return imagetest::gzipped(std::string(size, '\0'));
}

}  // namespace nettest
