#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
namespace network {

// One cookie, as a line of a Netscape cookie file.
struct CookieEntry {
    std::string domain;
    bool tailmatch = false;  // also sent to the domain's subdomains
    std::string path;
    bool secure = false;  // sent over https only
    std::string name;
    std::string value;
    std::string expires;  // seconds since 1970 in decimal; "0" for a session cookie
};

// Cookies kept per domain (at most one each) and written to a cookie file. Not thread-safe:
// the HTTP client guards it with its cookie lock.
class CookieStore {
public:
    explicit CookieStore(std::string cookieFilename);

    // The first entry that may be sent with a request for the URL at the time (seconds since
    // 1970): its domain matches the URL's host, its path the URL's path, it is not secure
    // unless the URL is https, and it has not expired. Null when none.
    const CookieEntry* findCookieForUrl(const std::string& url, int64_t now) const;
    // Replaces the entry of an equal domain, or appends.
    void storeCookie(const CookieEntry& entry);
    bool saveToFile() const;

    // Reads a Set-Cookie value received for the URL; false when it holds no name=value pair.
    static bool parseSetCookie(const std::string& headerValue, const std::string& url, int64_t now,
                               CookieEntry& out);

    const std::vector<CookieEntry>& entries() const { return entries_; }
    const std::string& cookieFilename() const { return cookieFilename_; }

private:
    std::string cookieFilename_;
    std::vector<CookieEntry> entries_;
};

}  // namespace network
}  // namespace engine
