#include <gtest/gtest.h>

#include "engine/network/CookieStore.h"

using engine::network::CookieEntry;
using engine::network::CookieStore;

namespace {

constexpr int64_t kNow = 1700000000;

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
    for (const MatchCase& c : kMatchCases) {
        SCOPED_TRACE(c.name);
        CookieStore store("unused");
        store.storeCookie(c.entry);
        EXPECT_EQ(store.findCookieForUrl(c.url, kNow) != nullptr, c.matches);
    }
}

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
    ASSERT_TRUE(
        CookieStore::parseSetCookie("id=42; Domain=.example.org; Path=/app; Secure; Max-Age=60",
                                    "https://www.example.org/x", kNow, entry));
    EXPECT_EQ(entry.domain, "example.org");
    EXPECT_EQ(entry.path, "/app");
    EXPECT_TRUE(entry.secure);
    EXPECT_EQ(entry.expires, std::to_string(kNow + 60));
    EXPECT_EQ(entry.name + "=" + entry.value, "id=42");

    ASSERT_TRUE(CookieStore::parseSetCookie("a=b; Expires=Wed, 21 Oct 2015 07:28:00 GMT",
                                            "http://example.org/dir/page", kNow, entry));
    EXPECT_EQ(entry.expires, "1445412480");
    EXPECT_EQ(entry.path, "/dir");

    EXPECT_FALSE(CookieStore::parseSetCookie("novalue", "http://example.org/", kNow, entry));
    EXPECT_FALSE(
        CookieStore::parseSetCookie("a=b; Domain=other.test", "http://example.org/", kNow, entry));
}

}  // namespace
