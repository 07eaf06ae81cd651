#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
namespace network {

// One cookie, as a line of a Netscape cookie file.
struct CookieEntry {
    std::string domain;      // lower case, without a leading dot
    bool tailmatch = false;  // also sent to the domain's subdomains; false: host-only
    std::string path;
    bool secure = false;  // sent over https only
    std::string name;
    std::string value;
    std::string expires;    // seconds since 1970 in decimal; "0" for a session cookie
    bool httpOnly = false;  // kept as the server said (this client has no scripts to hide from)
};

// Cookies kept per domain (at most one each) and written to a cookie file, read as RFC 6265
// reads them: a server sets cookies for its own host (host-only) or a domain above it that is
// no public suffix (the list Debian ships, through libpsl), and a cookie goes only to the hosts
// and paths it belongs to. Not thread-safe: the HTTP client guards it with its cookie lock.
//
// Bounds: a cookie's name and value take at most kMaxCookieBytes together, the store keeps at
// most kMaxEntries (the oldest goes first), and the cookie file is read only up to
// kMaxFileBytes; a larger file is refused whole, with one line.
class CookieStore {
public:
    static constexpr size_t kMaxCookieBytes = 4096;
    static constexpr size_t kMaxEntries = 300;
    static constexpr size_t kMaxFileBytes = 256 * 1024;
    // The latest expiry kept: the end of the year 9999.
    static constexpr int64_t kMaxExpiry = 253402300799;

    explicit CookieStore(std::string cookieFilename);

    // The first entry that may be sent with a request for the URL at the time (seconds since
    // 1970): its domain matches the URL's host, its path the URL's path, it is not secure
    // unless the URL is https, and it has not expired. Null when none.
    const CookieEntry* findCookieForUrl(const std::string& url, int64_t now) const;
    // Every such entry as a Cookie header value ("a=1; b=2"); empty when none.
    std::string cookieHeaderForUrl(const std::string& url, int64_t now) const;
    // Replaces the entry of an equal domain, or appends.
    void storeCookie(const CookieEntry& entry);
    bool saveToFile() const;
    // Reads the cookie file, when there is one, in place of what the store holds; expired
    // lines and lines a server could not have set are dropped. False (one line logged) when the
    // file is there but is not a regular file, is over kMaxFileBytes or cannot be read.
    bool loadFromFile();

    // Reads a Set-Cookie value received for the URL at the time; false when it is refused.
    static bool parseSetCookie(const std::string& headerValue, const std::string& url, int64_t now,
                               CookieEntry& out);
    // Reads the text of a cookie file; the entries kept at the time, at most kMaxEntries.
    static std::vector<CookieEntry> parseCookieFile(const std::string& text, int64_t now);
    // An RFC 6265 cookie date ("Wed, 21 Oct 2015 07:28:00 GMT" and the forms servers send) as
    // seconds since 1970; false when it is none.
    static bool parseCookieDate(const std::string& text, int64_t* seconds);

    const std::vector<CookieEntry>& entries() const { return entries_; }
    const std::string& cookieFilename() const { return cookieFilename_; }

private:
    std::string cookieFilename_;
    std::vector<CookieEntry> entries_;
};

}  // namespace network
}  // namespace engine
