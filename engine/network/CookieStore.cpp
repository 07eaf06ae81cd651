/*
 * Keeps HTTP cookies in memory, takes them from Set-Cookie headers, gives them back for request
 * URLs, and saves and loads them as a tab-separated Netscape-style file. parseSetCookie and
 * parseCookieFile are the two ways in; both refuse control characters, oversized pairs and domains
 * a server could not claim, checked against the public suffix list. findCookieForUrl and
 * cookieHeaderForUrl match each entry's domain, path, secure flag and expiry against a URL split
 * by splitCookieUrl. Expiry is kept as decimal seconds text, with 0 meaning no expiry.
 */
#include "engine/network/CookieStore.h"

#include <libpsl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "engine/foundation/Log.h"
#include "engine/network/HttpAnswerParts.h"

namespace engine {
namespace network {

namespace {

struct CookieUrl {
    bool https = false;
    std::string host;  // lower case, without port
    std::string path;  // "/" at least, without query or fragment
};

std::string cookieLower(std::string text)
{
    // Folds ASCII A-Z only, so other bytes, UTF-8 included, stay as they are and the result does
    // not depend on the locale.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return text;
}

std::string cookieTrim(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return std::string();
    }
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool hasControlCharacter(const std::string& text)
{
    // Bytes below 0x20 and DEL; tab counts as well, so a value with a tab, which would split a
    // cookie file line, is refused.
    return std::any_of(text.begin(), text.end(),
                       [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

CookieUrl splitCookieUrl(const std::string& url)
{
    CookieUrl parts;
    size_t scheme = url.find("://");
    size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    parts.https = cookieLower(url.substr(0, scheme == std::string::npos ? 0 : scheme)) == "https";
    size_t pathStart = url.find_first_of("/?#", hostStart);
    std::string authority = url.substr(
        hostStart, pathStart == std::string::npos ? std::string::npos : pathStart - hostStart);
    size_t at = authority.rfind('@');
    if (at != std::string::npos) {
        authority = authority.substr(at + 1);
    }
    // A bracketed IPv6 host keeps its brackets and loses only the port after "]", so its colons
    // are not taken for a port separator.
    if (!authority.empty() && authority[0] == '[') {
        size_t close = authority.find(']');
        parts.host =
            cookieLower(authority.substr(0, close == std::string::npos ? close : close + 1));
    } else {
        parts.host = cookieLower(authority.substr(0, authority.find(':')));
    }
    if (pathStart != std::string::npos && url[pathStart] == '/') {
        size_t end = url.find_first_of("?#", pathStart);
        parts.path = url.substr(pathStart, end == std::string::npos ? end : end - pathStart);
    }
    if (parts.path.empty()) {
        parts.path = "/";
    }
    return parts;
}

// An address rather than a name: no domain above it exists, so it matches itself only.
bool isIpAddress(const std::string& host)
{
    if (!host.empty() && host[0] == '[') {
        return true;
    }
    return !host.empty() && host.find_first_not_of("0123456789.") == std::string::npos;
}

// Names as hosts have them: letters, digits, "-", "_" and dots, no empty label.
bool isPlainDomain(const std::string& domain)
{
    if (domain.empty() || domain.front() == '.' || domain.back() == '.' ||
        domain.find("..") != std::string::npos) {
        return false;
    }
    return domain.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-_.") == std::string::npos;
}

// The list of public suffixes Debian ships (the publicsuffix package's, or the one built into
// libpsl when that file is missing), loaded once and shared by every thread.
const psl_ctx_t* publicSuffixes()
{
    static const psl_ctx_t* list = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        list = psl_latest(nullptr);
        if (list == nullptr) {
            list = psl_builtin();
        }
    });
    return list;
}

bool isPublicSuffix(const std::string& domain)
{
    const psl_ctx_t* list = publicSuffixes();
    // Without any list nothing above a host is trusted as a registrable domain.
    return list == nullptr || psl_is_public_suffix2(list, domain.c_str(), PSL_TYPE_ANY) != 0;
}

bool cookieDomainMatches(const CookieEntry& entry, const std::string& host)
{
    // An entry a caller stored may have its domain in capitals or with a leading dot.
    std::string domain = cookieLower(entry.domain);
    if (!domain.empty() && domain[0] == '.') {
        domain.erase(0, 1);
    }
    if (domain.empty()) {
        return false;
    }
    if (host == domain) {
        return true;
    }
    return entry.tailmatch && !isIpAddress(host) && host.size() > domain.size() &&
           host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
           host[host.size() - domain.size() - 1] == '.';
}

bool cookiePathMatches(const std::string& cookiePath, const std::string& requestPath)
{
    if (cookiePath.empty() || cookiePath == requestPath) {
        return true;
    }
    if (requestPath.compare(0, cookiePath.size(), cookiePath) != 0) {
        return false;
    }
    // Prefix match on a segment boundary: cookie path "/docs" matches "/docs/x" but not "/docsx",
    // while "/docs/" matches "/docs/x" through its own trailing slash.
    return cookiePath.back() == '/' || requestPath[cookiePath.size()] == '/';
}

bool isCookieDelimiter(unsigned char c)
{
    // Delimiters are tab and these punctuation ranges; digits, ":", letters, other control bytes
    // and bytes from 0x7F up belong to tokens.
    return c == 0x09 || (c >= 0x20 && c <= 0x2F) || (c >= 0x3B && c <= 0x40) ||
           (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
}

// Days from 1970-01-01 to the date (proleptic Gregorian), for years 1601 to 9999 only.
int64_t daysFromCivil(int64_t year, int64_t month, int64_t day)
{
    // Counts years from March so the leap day falls at a year's end: month 3 gives dayOfYear day -
    // 1, month 1 gives 306 + day - 1. 146097 is the days in 400 Gregorian years, and 719468 moves
    // day zero of that count to the Unix epoch.
    year -= month <= 2 ? 1 : 0;
    const int64_t era = year / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// Leading digits of a token, at most maxDigits of them and at least minDigits.
bool leadingNumber(const std::string& token, size_t minDigits, size_t maxDigits, int* value,
                   size_t* used)
{
    size_t count = 0;
    int parsed = 0;
    while (count < token.size() && token[count] >= '0' && token[count] <= '9') {
        // A run longer than maxDigits fails the whole token rather than yielding its first digits:
        // with maxDigits 2, "123" is no day. Non-digits after the run are allowed, and used
        // reports where they begin.
        if (count == maxDigits) {
            return false;
        }
        parsed = parsed * 10 + (token[count] - '0');
        ++count;
    }
    if (count < minDigits) {
        return false;
    }
    *value = parsed;
    *used = count;
    return true;
}

bool timeOfDay(const std::string& token, int* hour, int* minute, int* second)
{
    // Three numbers of one or two digits joined by ":", as "9:05:30"; anything after the seconds
    // is ignored.
    int parts[3];
    size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        size_t used = 0;
        if (!leadingNumber(token.substr(at), 1, 2, &parts[i], &used)) {
            return false;
        }
        at += used;
        if (i < 2) {
            if (at >= token.size() || token[at] != ':') {
                return false;
            }
            ++at;
        }
    }
    *hour = parts[0];
    *minute = parts[1];
    *second = parts[2];
    return true;
}

}  // namespace

CookieStore::CookieStore(std::string cookieFilename) : cookieFilename_(std::move(cookieFilename)) {}

bool CookieStore::parseCookieDate(const std::string& text, int64_t* seconds)
{
    static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec"};
    bool foundTime = false;
    bool foundDay = false;
    bool foundMonth = false;
    bool foundYear = false;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int day = 0;
    int month = 0;
    int year = 0;
    size_t at = 0;
    // Each token is tried as a time, then a day, a month name, then a year, and each field keeps
    // the first token that fits: a one- or two-digit number seen before any day becomes the day,
    // while "2021" is too long for a day and falls through to the year.
    while (at < text.size()) {
        while (at < text.size() && isCookieDelimiter(static_cast<unsigned char>(text[at]))) {
            ++at;
        }
        size_t end = at;
        while (end < text.size() && !isCookieDelimiter(static_cast<unsigned char>(text[end]))) {
            ++end;
        }
        if (end == at) {
            break;
        }
        const std::string token = text.substr(at, end - at);
        at = end;
        int value = 0;
        size_t used = 0;
        if (!foundTime && timeOfDay(token, &hour, &minute, &second)) {
            foundTime = true;
        } else if (!foundDay && leadingNumber(token, 1, 2, &value, &used)) {
            foundDay = true;
            day = value;
        } else if (!foundMonth && token.size() >= 3 &&
                   std::find(std::begin(kMonths), std::end(kMonths),
                             cookieLower(token.substr(0, 3))) != std::end(kMonths)) {
            foundMonth = true;
            month = static_cast<int>(std::find(std::begin(kMonths), std::end(kMonths),
                                               cookieLower(token.substr(0, 3))) -
                                     std::begin(kMonths)) +
                    1;
        } else if (!foundYear && leadingNumber(token, 2, 4, &value, &used)) {
            foundYear = true;
            year = value;
        }
    }
    // Two-digit years: 70 to 99 land in the 1900s and 0 to 69 in the 2000s, so 21 becomes 2021.
    if (foundYear && year >= 70 && year <= 99) {
        year += 1900;
    } else if (foundYear && year >= 0 && year <= 69) {
        year += 2000;
    }
    // Years before 1601 are refused; the month needs no bound because it comes only from the name
    // table.
    if (!foundTime || !foundDay || !foundMonth || !foundYear || day < 1 || day > 31 ||
        year < 1601 || hour > 23 || minute > 59 || second > 59) {
        return false;
    }
    static const int kDaysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // Month 2 first allows day 29, then the leap rule takes it away: 1900 is divisible by 100 but
    // not 400, so day 29 of month 2 in 1900 is refused.
    if (day > kDaysInMonth[month - 1] || (month == 2 && day == 29 && !leap)) {
        return false;
    }
    *seconds = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    return true;
}

// A cookie goes only where a browser would send it: to its own host (with tailmatch also the
// hosts below it), on its path, over https when it is secure, and until it expires. Finding
// the domain anywhere in the URL's text would hand a session to every address that merely
// contains it, over plain http too; for the same reason an entry without a domain matches
// nothing.
const CookieEntry* CookieStore::findCookieForUrl(const std::string& url, int64_t now) const
{
    CookieUrl parts = splitCookieUrl(url);
    // The first matching entry in stored order wins; an entry whose expiry text does not parse is
    // passed over.
    for (const CookieEntry& entry : entries_) {
        int64_t expires = 0;
        if (!parseDecimal(entry.expires, kMaxExpiry, &expires)) {
            continue;
        }
        if (cookieDomainMatches(entry, parts.host) && cookiePathMatches(entry.path, parts.path) &&
            (!entry.secure || parts.https) && (expires == 0 || expires > now)) {
            return &entry;
        }
    }
    return nullptr;
}

std::string CookieStore::cookieHeaderForUrl(const std::string& url, int64_t now) const
{
    CookieUrl parts = splitCookieUrl(url);
    std::string header;
    for (const CookieEntry& entry : entries_) {
        int64_t expires = 0;
        if (parseDecimal(entry.expires, kMaxExpiry, &expires) &&
            cookieDomainMatches(entry, parts.host) && cookiePathMatches(entry.path, parts.path) &&
            (!entry.secure || parts.https) && (expires == 0 || expires > now)) {
            // Matching pairs are joined in stored order, as "a=1; b=2"; no match gives an empty
            // header.
            header += (header.empty() ? "" : "; ") + entry.name + "=" + entry.value;
        }
    }
    return header;
}

void CookieStore::storeCookie(const CookieEntry& entry)
{
    // Entries are keyed by their exact domain text: a new cookie for the same domain replaces the
    // old one in its place, whatever its name.
    for (CookieEntry& existing : entries_) {
        if (existing.domain == entry.domain) {
            existing = entry;
            return;
        }
    }
    // When full, the oldest entry at the front is dropped before the new one is added.
    if (entries_.size() >= kMaxEntries) {
        entries_.erase(entries_.begin());
    }
    entries_.push_back(entry);
}

bool CookieStore::saveToFile() const
{
    FILE* file = std::fopen(cookieFilename_.c_str(), "w");
    if (file == nullptr) {
        log("CookieStore::saveToFile: cannot write %s", cookieFilename_.c_str());
        return false;
    }
    std::fputs(
        "# Netscape HTTP Cookie File\n"
        "# https://curl.se/docs/http-cookies.html\n"
        "# This file was generated by the Parvolux engine! Edit at your own risk.\n"
        "# Test write.\n\n",
        file);
    // Seven tab-separated fields in the order parseCookieFile reads them, with HttpOnly carried as
    // a line prefix.
    for (const CookieEntry& e : entries_) {
        std::fprintf(file, "%s%s\t%s\t%s\t%s\t%s\t%s\t%s\n", e.httpOnly ? "#HttpOnly_" : "",
                     e.domain.c_str(), e.tailmatch ? "TRUE" : "FALSE", e.path.c_str(),
                     e.secure ? "TRUE" : "FALSE", e.expires.c_str(), e.name.c_str(),
                     e.value.c_str());
    }
    // fclose flushes the buffer, so a write error found only then still fails the save.
    return std::fclose(file) == 0;
}

bool CookieStore::loadFromFile()
{
    struct stat info;
    if (stat(cookieFilename_.c_str(), &info) != 0) {
        return true;  // no file yet: nothing kept from before
    }
    // The size is checked before reading, so an oversized or special file is never read into
    // memory.
    if (!S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<uint64_t>(info.st_size) > kMaxFileBytes) {
        log("CookieStore::loadFromFile: refused %s: %s", cookieFilename_.c_str(),
            S_ISREG(info.st_mode) ? "over the cookie file's limit" : "not a regular file");
        return false;
    }
    FILE* file = std::fopen(cookieFilename_.c_str(), "rb");
    if (file == nullptr) {
        log("CookieStore::loadFromFile: cannot read %s", cookieFilename_.c_str());
        return false;
    }
    // One byte more than the limit, so a file that grew since it was measured is seen.
    std::string text(kMaxFileBytes + 1, '\0');
    size_t got = std::fread(&text[0], 1, text.size(), file);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed || got > kMaxFileBytes) {
        log("CookieStore::loadFromFile: refused %s: %s", cookieFilename_.c_str(),
            failed ? "cannot be read" : "over the cookie file's limit");
        return false;
    }
    text.resize(got);
    entries_ = parseCookieFile(text, static_cast<int64_t>(std::time(nullptr)));
    return true;
}

std::vector<CookieEntry> CookieStore::parseCookieFile(const std::string& text, int64_t now)
{
    std::vector<CookieEntry> entries;
    static const std::string kHttpOnly = "#HttpOnly_";
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        CookieEntry entry;
        // The HttpOnly prefix is removed before the comment check, so such a line is a cookie, not
        // a comment.
        if (line.compare(0, kHttpOnly.size(), kHttpOnly) == 0) {
            entry.httpOnly = true;
            line.erase(0, kHttpOnly.size());
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::vector<std::string> fields;
        size_t at = 0;
        for (;;) {
            size_t tab = line.find('\t', at);
            fields.push_back(line.substr(at, tab == std::string::npos ? tab : tab - at));
            // Splitting stops at an eighth field, so a line with many tabs is rejected without
            // splitting all of it.
            if (tab == std::string::npos || fields.size() > 7) {
                break;
            }
            at = tab + 1;
        }
        if (fields.size() != 7) {
            continue;
        }
        // Fields: 0 domain, 1 tailmatch, 2 path, 3 secure, 4 expiry, 5 name, 6 value; the domain
        // is lower-cased and loses a leading dot, as cookieDomainMatches does.
        std::string domain = cookieLower(fields[0]);
        if (!domain.empty() && domain[0] == '.') {
            domain.erase(0, 1);
        }
        int64_t expires = 0;
        const bool flagsRead = (fields[1] == "TRUE" || fields[1] == "FALSE") &&
                               (fields[3] == "TRUE" || fields[3] == "FALSE");
        // A line is skipped whole when a flag is not TRUE or FALSE, the expiry does not parse or
        // has passed, the name is empty, the pair is too long, the name, value or path holds a
        // control byte, the domain is neither an address nor a plain name, or the path does not
        // start with "/".
        if (!flagsRead || !parseDecimal(fields[4], kMaxExpiry, &expires) ||
            (expires != 0 && expires <= now) || fields[5].empty() ||
            fields[5].size() + fields[6].size() > kMaxCookieBytes ||
            hasControlCharacter(fields[5]) || hasControlCharacter(fields[6]) ||
            hasControlCharacter(fields[2]) ||
            (domain.empty() || (!isIpAddress(domain) && !isPlainDomain(domain))) ||
            fields[2].empty() || fields[2][0] != '/') {
            continue;
        }
        entry.domain = domain;
        entry.tailmatch = fields[1] == "TRUE";
        // What no server could have set is not taken from the file either.
        if (entry.tailmatch && (isIpAddress(domain) || isPublicSuffix(domain))) {
            continue;
        }
        entry.path = fields[2];
        entry.secure = fields[3] == "TRUE";
        entry.expires = std::to_string(expires);
        entry.name = fields[5];
        entry.value = fields[6];
        auto same = std::find_if(entries.begin(), entries.end(),
                                 [&](const CookieEntry& e) { return e.domain == entry.domain; });
        // A later line for the same domain replaces the earlier one; once kMaxEntries domains are
        // held, further new domains are ignored rather than evicting the first ones.
        if (same != entries.end()) {
            *same = entry;
        } else if (entries.size() < kMaxEntries) {
            entries.push_back(entry);
        }
    }
    return entries;
}

bool CookieStore::parseSetCookie(const std::string& headerValue, const std::string& url,
                                 int64_t now, CookieEntry& out)
{
    CookieUrl parts = splitCookieUrl(url);
    if (parts.host.empty()) {
        return false;
    }
    std::vector<std::string> fields;
    size_t start = 0;
    // With <= a header ending in ";" yields a trailing empty field, which matches no attribute.
    while (start <= headerValue.size()) {
        size_t end = headerValue.find(';', start);
        fields.push_back(
            cookieTrim(headerValue.substr(start, end == std::string::npos ? end : end - start)));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    size_t equals = fields.empty() ? std::string::npos : fields[0].find('=');
    if (equals == std::string::npos) {
        return false;
    }
    CookieEntry entry;
    entry.name = cookieTrim(fields[0].substr(0, equals));
    entry.value = cookieTrim(fields[0].substr(equals + 1));
    // A name or value a cookie file or a Cookie header could not carry whole is refused.
    if (entry.name.empty() || entry.name.size() + entry.value.size() > kMaxCookieBytes ||
        hasControlCharacter(entry.name) || hasControlCharacter(entry.value)) {
        return false;
    }
    // The default path is the request path up to its last "/": "/a/b/c" gives "/a/b", while "/a"
    // and "/" give "/".
    size_t lastSlash = parts.path.rfind('/');
    entry.path =
        lastSlash == 0 || lastSlash == std::string::npos ? "/" : parts.path.substr(0, lastSlash);
    // A session cookie until Max-Age or Expires sets a time.
    entry.expires = "0";
    std::string domainAttribute;
    bool haveMaxAge = false;
    for (size_t i = 1; i < fields.size(); ++i) {
        size_t eq = fields[i].find('=');
        std::string key = cookieLower(cookieTrim(fields[i].substr(0, eq)));
        std::string value =
            eq == std::string::npos ? std::string() : cookieTrim(fields[i].substr(eq + 1));
        if (key == "domain" && !value.empty()) {
            // A later Domain attribute overrides an earlier one.
            domainAttribute = cookieLower(value[0] == '.' ? value.substr(1) : value);
        } else if (key == "path" && !value.empty() && value[0] == '/' &&
                   !hasControlCharacter(value)) {
            entry.path = value;
        } else if (key == "secure") {
            entry.secure = true;
        } else if (key == "httponly") {
            entry.httpOnly = true;
        } else if (key == "max-age" && !value.empty()) {
            // Digits with an optional "-" in front; anything else leaves the attribute unread.
            const bool negative = value[0] == '-';
            const std::string digits = negative ? value.substr(1) : value;
            if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) {
                continue;
            }
            int64_t seconds = 0;
            // An age past the latest expiry (or too long to read) lasts until that expiry.
            if (!parseDecimal(digits, kMaxExpiry, &seconds)) {
                seconds = kMaxExpiry;
            }
            // "1" rather than "0": 0 would mean no expiry, while 1 is a time long past.
            if (negative || seconds == 0) {
                entry.expires = "1";  // already expired
            } else {
                entry.expires = std::to_string(
                    now >= 0 && seconds < kMaxExpiry - now ? now + seconds : kMaxExpiry);
            }
            haveMaxAge = true;
        } else if (key == "expires" && !haveMaxAge) {
            int64_t when = 0;
            if (parseCookieDate(value, &when)) {
                // A date at or before the epoch becomes 1 so it still reads as expired, not as a
                // session cookie; a date that does not parse leaves the expiry as it was.
                entry.expires = std::to_string(when <= 0 ? 1 : std::min(when, kMaxExpiry));
            }
        }
    }
    if (domainAttribute.empty()) {
        entry.domain = parts.host;
        entry.tailmatch = false;  // host-only
    } else {
        // A Domain other than the host must be a plain name and the host must not be an address,
        // so an IP host may name only itself.
        if (domainAttribute != parts.host &&
            (!isPlainDomain(domainAttribute) || isIpAddress(parts.host))) {
            return false;
        }
        if (isPublicSuffix(domainAttribute)) {
            // A public suffix is nobody's domain: only the host that is one may set a cookie
            // for it, and then for itself alone.
            if (domainAttribute != parts.host) {
                return false;
            }
            entry.domain = parts.host;
            entry.tailmatch = false;
        } else {
            entry.domain = domainAttribute;
            // Tailmatch for names only; an IP host gets here only when the attribute is that same
            // host.
            entry.tailmatch = !isIpAddress(parts.host);
            // A server may set cookies for its own domain and the domains above it, never for
            // others.
            if (!cookieDomainMatches(entry, parts.host)) {
                return false;
            }
        }
    }
    out = entry;
    return true;
}

}  // namespace network
}  // namespace engine
