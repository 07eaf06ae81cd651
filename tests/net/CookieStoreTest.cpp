/*
 * Checks CookieStore on three fronts: matching stored cookies against URLs, reading Set-Cookie
 * lines, and the round trip through a cookie file. Every check passes kNow as the current time, so
 * expiry never depends on the real clock. Most stores are given the name "unused" and never save
 * or load. Parsed entries are often stored and then asked for, so the parse result and the
 * matching rules are checked together. Only the file test saves, appends raw lines to the file and
 * loads it into a second store.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "engine/network/CookieStore.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RowNames.h"
#include "tests/support/TempDir.h"

using engine::network::CookieEntry;
using engine::network::CookieStore;

namespace {

// The fixed "now" handed to each call. An expires of "1600000000" lies before it and counts as
// expired, "1800000000" lies after it and still matches, and "0" matches as no expiry at all.
constexpr int64_t kNow = 1700000000;

// Name and value are always "n" and "v", so a header built from a cookie made here reads "n=v";
// httpOnly keeps its default.
CookieEntry cookie(const std::string& domain, bool tailmatch, const std::string& path, bool secure,
                   const std::string& expires)
{
    CookieEntry entry;
    entry.domain = domain;
    entry.tailmatch = tailmatch;
    entry.path = path;
    entry.secure = secure;
    entry.name = "n";
    entry.value = "v";
    entry.expires = expires;
    return entry;
}

struct MatchCase {
    const char* name;
    CookieEntry entry;
    const char* url;
    bool matches;
};

// Each row holds one cookie and one URL. "host in path only" shows the host is taken from the
// URL's authority, not found anywhere in the text. "suffix that is no subdomain" shows tailmatch
// needs a dot boundary, so example.org does not cover badexample.org. "path that only shares
// letters" shows /docs covers /docs/a but not /docsets.
const MatchCase kMatchCases[] = {
    {"same host", cookie("example.org", false, "/", false, "0"), "http://example.org/a", true},
    {"host in path only", cookie("example.org", false, "/", false, "0"),
     "http://evil.test/example.org", false},
    {"subdomain with tailmatch", cookie("example.org", true, "/", false, "0"),
     "http://www.example.org/", true},
    {"subdomain without tailmatch", cookie("example.org", false, "/", false, "0"),
     "http://www.example.org/", false},
    {"suffix that is no subdomain", cookie("example.org", true, "/", false, "0"),
     "http://badexample.org/", false},
    {"port and case", cookie("Example.ORG", false, "/", false, "0"), "http://EXAMPLE.org:8080/",
     true},
    {"path prefix", cookie("example.org", false, "/docs", false, "0"),
     "http://example.org/docs/a?x=1", true},
    {"path that only shares letters", cookie("example.org", false, "/docs", false, "0"),
     "http://example.org/docsets", false},
    {"secure over http", cookie("example.org", false, "/", true, "0"), "http://example.org/",
     false},
    {"secure over https", cookie("example.org", false, "/", true, "0"), "https://example.org/",
     true},
    {"expired", cookie("example.org", false, "/", false, "1600000000"), "http://example.org/",
     false},
    {"not yet expired", cookie("example.org", false, "/", false, "1800000000"),
     "http://example.org/", true},
    {"empty domain", cookie("", true, "/", false, "0"), "http://example.org/", false},
};

TEST(CookieStore, MatchesOnHostPathSecureFlagAndExpiry)
{
    // Each row gets a fresh store, so a cookie from an earlier row cannot make a later one match;
    // SCOPED_TRACE puts the row's name into any failure.
    for (const MatchCase& c : kMatchCases) {
        SCOPED_TRACE(c.name);
        CookieStore store("unused");
        store.storeCookie(c.entry);
        EXPECT_EQ(store.findCookieForUrl(c.url, kNow) != nullptr, c.matches);
    }
}

// A second cookie for example.org takes the first one's place rather than adding a third entry:
// two entries remain, and index 0, where the first was, now holds the name "other".
TEST(CookieStore, OneEntryPerDomain)
{
    CookieStore store("unused");
    CookieEntry first = cookie("example.org", false, "/", false, "0");
    CookieEntry second = first;
    second.name = "other";
    store.storeCookie(first);
    store.storeCookie(cookie("example.net", false, "/", false, "0"));
    store.storeCookie(second);
    ASSERT_EQ(store.entries().size(), 2u);
    EXPECT_EQ(store.entries()[0].name, "other");
}

TEST(CookieStore, SetCookieValuesAreRead)
{
    CookieEntry entry;
    // The leading dot of Domain is dropped, and Max-Age 60 is added to kNow, giving "1700000060".
    ASSERT_TRUE(
        CookieStore::parseSetCookie("id=42; Domain=.example.org; Path=/app; Secure; Max-Age=60",
                                    "https://www.example.org/x", kNow, entry));
    EXPECT_EQ(entry.domain, "example.org");
    EXPECT_EQ(entry.path, "/app");
    EXPECT_TRUE(entry.secure);
    EXPECT_EQ(entry.expires, std::to_string(kNow + 60));
    EXPECT_EQ(entry.name + "=" + entry.value, "id=42");

    // The same entry is parsed into again and its path becomes "/dir", so a parse overwrites what
    // an earlier one left. Without a Path the default is the URL's folder: "/dir/page" gives
    // "/dir".
    ASSERT_TRUE(CookieStore::parseSetCookie("a=b; Expires=Wed, 21 Oct 2015 07:28:00 GMT",
                                            "http://example.org/dir/page", kNow, entry));
    EXPECT_EQ(entry.expires, "1445412480");
    EXPECT_EQ(entry.path, "/dir");

    // A line with no "=" is refused, and so is a Domain that does not cover the request host.
    EXPECT_FALSE(CookieStore::parseSetCookie("novalue", "http://example.org/", kNow, entry));
    EXPECT_FALSE(
        CookieStore::parseSetCookie("a=b; Domain=other.test", "http://example.org/", kNow, entry));
}

// Set-Cookie lines as RFC 6265 reads them, row by row: where the cookie may go (its host
// alone, or a domain above it that is nobody's public suffix), when it ends, and what is
// refused whole. "-" for a cookie refused.
struct SetCookieRow {
    const char* name;
    const char* line;
    const char* url;        // where it came from
    const char* stored;     // "domain tailmatch path secure httponly expires", or "-"
    const char* sentTo;     // a URL it goes to ("" none to check)
    const char* notSentTo;  // a URL it does not go to ("" none to check)
};

const SetCookieRow kSetCookieRows[] = {
    {"without a domain it is its host's alone", "a=1", "http://www.example.org/",
     "www.example.org FALSE / FALSE FALSE 0", "http://www.example.org/x",
     "http://sub.www.example.org/"},
    {"a domain above the host reaches the hosts below it", "a=1; Domain=example.org",
     "http://www.example.org/", "example.org TRUE / FALSE FALSE 0", "http://other.example.org/",
     "http://example.net/"},
    {"a public suffix as domain is refused", "a=1; Domain=co.uk", "http://www.example.co.uk/", "-",
     "", ""},
    {"a top-level domain as domain is refused", "a=1; Domain=.org", "http://example.org/", "-", "",
     ""},
    {"a private public suffix as domain is refused", "a=1; Domain=github.io",
     "https://someone.github.io/", "-", "", ""},
    {"a public suffix that is the host itself stays with the host", "a=1; Domain=github.io",
     "https://github.io/", "github.io FALSE / FALSE FALSE 0", "https://github.io/",
     "https://someone.github.io/"},
    {"another site's domain is refused", "a=1; Domain=example.net", "http://example.org/", "-", "",
     ""},
    {"a domain that merely ends like the host is refused", "a=1; Domain=ample.org",
     "http://example.org/", "-", "", ""},
    {"an address takes no other domain", "a=1; Domain=0.0.1", "http://127.0.0.1/", "-", "", ""},
    {"an address as its own domain is its alone", "a=1; Domain=127.0.0.1", "http://127.0.0.1/",
     "127.0.0.1 FALSE / FALSE FALSE 0", "http://127.0.0.1:8080/", "http://1127.0.0.1/"},
    {"a domain in capitals with a dot is read", "a=1; DOMAIN=.Example.ORG",
     "http://www.example.org/", "example.org TRUE / FALSE FALSE 0", "http://example.org/", ""},
    {"the default path is the URL's folder", "a=1", "http://example.org/docs/page",
     "example.org FALSE /docs FALSE FALSE 0", "http://example.org/docs/other",
     "http://example.org/other"},
    {"a path not starting with a slash is the default", "a=1; Path=docs", "http://example.org/x/y",
     "example.org FALSE /x FALSE FALSE 0", "", ""},
    {"secure goes over https only", "a=1; Secure", "https://example.org/",
     "example.org FALSE / TRUE FALSE 0", "https://example.org/", "http://example.org/"},
    {"HttpOnly is kept as said", "a=1; HttpOnly", "http://example.org/",
     "example.org FALSE / FALSE TRUE 0", "http://example.org/", ""},
    {"max-age counts from now", "a=1; Max-Age=60", "http://example.org/",
     "example.org FALSE / FALSE FALSE 1700000060", "http://example.org/", ""},
    {"max-age wins over expires whatever the order",
     "a=1; Expires=Wed, 21 Oct 2015 07:28:00 GMT; Max-Age=60", "http://example.org/",
     "example.org FALSE / FALSE FALSE 1700000060", "", ""},
    {"a max-age of zero has expired", "a=1; Max-Age=0", "http://example.org/",
     "example.org FALSE / FALSE FALSE 1", "", "http://example.org/"},
    {"a negative max-age has expired", "a=1; Max-Age=-5", "http://example.org/",
     "example.org FALSE / FALSE FALSE 1", "", "http://example.org/"},
    {"a max-age that is no number is left unread", "a=1; Max-Age=soon", "http://example.org/",
     "example.org FALSE / FALSE FALSE 0", "http://example.org/", ""},
    {"a max-age at the edge of 64 bits lasts until the latest expiry",
     "a=1; Max-Age=9223372036854775807", "http://example.org/",
     "example.org FALSE / FALSE FALSE 253402300799", "http://example.org/", ""},
    {"a max-age past 64 bits lasts until the latest expiry",
     "a=1; Max-Age=99999999999999999999999999", "http://example.org/",
     "example.org FALSE / FALSE FALSE 253402300799", "http://example.org/", ""},
    {"an expiry in the old form is read", "a=1; Expires=Sunday, 06-Nov-94 08:49:37 GMT",
     "http://example.org/", "example.org FALSE / FALSE FALSE 784111777", "", "http://example.org/"},
    {"an expiry in the C form is read", "a=1; Expires=Sun Nov  6 08:49:37 1994",
     "http://example.org/", "example.org FALSE / FALSE FALSE 784111777", "", ""},
    {"an expiry at the end of the year 9999 is read", "a=1; Expires=Fri, 31 Dec 9999 23:59:59 GMT",
     "http://example.org/", "example.org FALSE / FALSE FALSE 253402300799", "http://example.org/",
     ""},
    {"an expiry with a five-digit year is left unread",
     "a=1; Expires=Fri, 01 Jan 99999 00:00:00 GMT", "http://example.org/",
     "example.org FALSE / FALSE FALSE 0", "", ""},
    {"an expiry that is no date is left unread", "a=1; Expires=tomorrow", "http://example.org/",
     "example.org FALSE / FALSE FALSE 0", "", ""},
    {"an expiry on a day no month has is left unread", "a=1; Expires=Sat, 31 Feb 2026 00:00:00 GMT",
     "http://example.org/", "example.org FALSE / FALSE FALSE 0", "", ""},
    {"a line without a value is refused", "novalue", "http://example.org/", "-", "", ""},
    {"a line without a name is refused", "=value", "http://example.org/", "-", "", ""},
    {"a value with a control character is refused", "a=1\t2", "http://example.org/", "-", "", ""},
    {"a name with a control character is refused", "a\x01b=1", "http://example.org/", "-", "", ""},
    {"a cookie over 4096 bytes is refused", nullptr, "http://example.org/", "-", "", ""},
};

class SetCookieLines : public testing::TestWithParam<SetCookieRow> {};

// Lays an entry out in the stored column's format, e.g. "example.org TRUE / FALSE FALSE 0":
// domain, tailmatch, path, secure, HttpOnly, expires.
std::string describe(const CookieEntry& e)
{
    return e.domain + (e.tailmatch ? " TRUE " : " FALSE ") + e.path +
           (e.secure ? " TRUE" : " FALSE") + (e.httpOnly ? " TRUE " : " FALSE ") + e.expires;
}

TEST_P(SetCookieLines, AreReadAsRfc6265Says)
{
    const SetCookieRow& row = GetParam();
    // The oversized row has no literal. Its line is built here as "a=" plus 5000 bytes, 5002 bytes
    // in all, past the 4096 limit.
    const std::string line = row.line != nullptr ? row.line : "a=" + std::string(5000, 'v');
    CookieEntry entry;
    const bool stored = CookieStore::parseSetCookie(line, row.url, kNow, entry);
    // A refused line must show as "-". So a row expecting storage fails when parsing refuses, and
    // a row expecting "-" fails when parsing accepts.
    EXPECT_EQ(stored ? describe(entry) : "-", row.stored);
    if (!stored) {
        return;
    }
    // The parsed entry is stored and asked for a header. "a=1" must come back alone, which shows
    // the stored fields decide where the cookie goes.
    CookieStore store("unused");
    store.storeCookie(entry);
    // An empty URL column skips that check.
    if (*row.sentTo != '\0') {
        EXPECT_EQ(store.cookieHeaderForUrl(row.sentTo, kNow), "a=1");
    }
    if (*row.notSentTo != '\0') {
        EXPECT_EQ(store.cookieHeaderForUrl(row.notSentTo, kNow), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SetCookieLines, testing::ValuesIn(kSetCookieRows),
                         testsupport::RowNamesFromDescriptions());

// Every cookie that belongs to the address goes, not only the first.
TEST(CookieStore, EveryMatchingCookieIsSent)
{
    CookieStore store("unused");
    CookieEntry own = cookie("www.example.org", false, "/", false, "0");
    CookieEntry parent = cookie("example.org", true, "/", false, "0");
    parent.name = "p";
    store.storeCookie(own);
    store.storeCookie(parent);
    EXPECT_EQ(store.cookieHeaderForUrl("http://www.example.org/", kNow), "n=v; p=v");
    // own has no tailmatch, so the bare parent host gets only p.
    EXPECT_EQ(store.cookieHeaderForUrl("http://example.org/", kNow), "p=v");
}

// The cookie file a store writes, read back by the next store; what the file may not hold is
// dropped line by line, and a file that is no file or too large is refused whole, with a line.
TEST(CookieStore, TheCookieFileIsReadBack)
{
    testsupport::TempDir dir;
    CookieStore first(dir.file("cookies.txt"));
    CookieEntry kept = cookie("example.org", true, "/app", true, "0");
    kept.httpOnly = true;
    first.storeCookie(kept);
    // Its expiry "1000" lies before the current time, and it is not among the two entries read
    // back.
    first.storeCookie(cookie("old.example.net", false, "/", false, "1000"));
    ASSERT_TRUE(first.saveToFile());
    {
        // Raw lines in the file's tab-separated layout: domain, tailmatch flag, path, secure flag,
        // expiry, name, value. Each line is broken in one way except the last, which ends in
        // "\r\n" and has a domain in mixed case. Only that last line may survive, with its domain
        // lowercased.
        std::ofstream more(dir.file("cookies.txt"), std::ios::app);
        more << ".co.uk\tTRUE\t/\tFALSE\t0\tsuffix\tv\n"      // a public suffix
             << "example.com\tMAYBE\t/\tFALSE\t0\tflag\tv\n"  // a flag that is none
             << "example.com\tFALSE\t/\tFALSE\t-1\tneg\tv\n"  // a time that is none
             << "example.com\tFALSE\t/\tFALSE\t99999999999999999999\tbig\tv\n"
             << "example.com\tFALSE\t/\tFALSE\t0\tshort\n"  // six fields
             << "cr.example.com\tFALSE\t/\tFALSE\t0\tcr\ta\rb\n"  // a split header
             << "ctl.example.com\tFALSE\t/\tFALSE\t0\tc\ta\x01b\n"  // a control character
             << "Example.COM\tFALSE\t/\tFALSE\t0\tgood\tv\r\n";
    }
    CookieStore second(dir.file("cookies.txt"));
    ASSERT_TRUE(second.loadFromFile());
    // Of everything written, only kept and the last appended line remain.
    ASSERT_EQ(second.entries().size(), 2u);
    // Secure and HttpOnly both survive the file, shown by the two TRUEs after the path.
    EXPECT_EQ(describe(second.entries()[0]), "example.org TRUE /app TRUE TRUE 0");
    EXPECT_EQ(second.entries()[1].domain, "example.com");
    EXPECT_EQ(second.entries()[1].name, "good");

    // One byte over kMaxFileBytes, so the size check alone refuses it.
    std::ofstream(dir.file("big.txt")) << std::string(CookieStore::kMaxFileBytes + 1, '#');
    // A named pipe exists at the path but is no regular file.
    ASSERT_EQ(0, mkfifo(dir.file("pipe.txt").c_str(), 0600));
    for (const char* name : {"big.txt", "pipe.txt"}) {
        testsupport::LogCapture capture;
        CookieStore refused(dir.file(name));
        // The store holds a cookie before the refused load; only the false result and the log line
        // are checked.
        refused.storeCookie(kept);
        EXPECT_FALSE(refused.loadFromFile()) << name;
        // Exactly one log line naming loadFromFile for each refused file.
        EXPECT_EQ(capture.count("CookieStore::loadFromFile"), 1) << name;
    }
}

}  // namespace
