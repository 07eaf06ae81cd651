// Whether the machine is online, as the game tells it from the kernel's routing tables: the
// parser over tables a kernel writes and over text no kernel writes, and the reader of the
// tables' files.

#include "game/data/DeviceServices.h"
#include "game/data/RouteTable.h"
#include "tests/support/RowNames.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kIpv4Header =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
constexpr std::string_view kIpv6Default =
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
    "fd000000000000000000000000000001 00000400 00000005 00000000 00000003     eth0\n";

struct RouteRow {
    const char* name;
    std::string_view ipv4;  // after the header line
    std::string_view ipv6;
    bool online;
};

const RouteRow kRouteRows[] = {
    {"an IPv4 default route", "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n", "",
     true},
    {"an IPv4 default route through loopback", "lo\t00000000\t00000000\t0001\n", "", false},
    {"an IPv4 route to one network only", "eth0\t000200C0\t00000000\t0001\n", "", false},
    {"an IPv4 line with one field", "eth0\n", "", false},
    {"an IPv4 default route with CRLF line ends", "eth0\t00000000\t010200C0\t0003\r\n", "", true},
    {"an IPv4 default route without a line end", "eth0 00000000", "", true},
    {"a NUL inside the destination", std::string_view("eth0\t00000000\0\t010200C0\n", 24), "",
     false},
    {"an IPv6 default route", "", kIpv6Default, true},
    {"an IPv6 default route through loopback", "",
     "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
     "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n",
     false},
    {"an IPv6 default route without its interface", "",
     "00000000000000000000000000000000 00 00000000000000000000000000000000 00\n", false},
    {"an IPv6 route to one network only", "",
     "fe800000000000000000000000000000 40 00000000000000000000000000000000 00 "
     "00000000000000000000000000000000 00000100 00000002 00000000 00000001     eth0\n",
     false},
    {"no tables", "", "", false},
    {"lines of nothing but blanks", "\n \n\t\t\n", "\n\n \r\n", false},
};

class RouteTableRows : public testing::TestWithParam<RouteRow> {};

TEST_P(RouteTableRows, TellsADefaultRouteFromEverythingElse)
{
    const RouteRow& row = GetParam();
    const std::string ipv4 = std::string(kIpv4Header) + std::string(row.ipv4);
    EXPECT_EQ(row.online, routetable::hasDefaultRoute(ipv4, row.ipv6));
    // The header line is never taken for a route.
    EXPECT_FALSE(routetable::hasDefaultRoute(row.ipv4.substr(0, row.ipv4.find('\n')), ""));
}

INSTANTIATE_TEST_SUITE_P(Rows, RouteTableRows, testing::ValuesIn(kRouteRows),
                         testsupport::RowNamesFromDescriptions());

// A route past a line far longer than any a kernel writes is still found; the text is read in
// place.
TEST(RouteTable, ALineOfAnyLengthIsPassedOver)
{
    std::string ipv4(kIpv4Header);
    ipv4 += std::string(size_t{8} << 20, 'x') + "\n";
    ipv4 += "eth0\t00000000\t010200C0\t0003\n";
    EXPECT_TRUE(routetable::hasDefaultRoute(ipv4, ""));
}

TEST(RouteTable, TheTablesAreReadFromTheirFiles)
{
    testsupport::TempDir folder;
    std::ofstream(folder.file("route")) << kIpv4Header << "eth0\t00000000\t010200C0\t0003\n";
    std::ofstream(folder.file("ipv6_route")) << kIpv6Default;
    std::ofstream(folder.file("empty")) << "";
    EXPECT_TRUE(hasDefaultRouteIn(folder.file("route"), folder.file("missing")));
    EXPECT_TRUE(hasDefaultRouteIn(folder.file("missing"), folder.file("ipv6_route")));
    EXPECT_FALSE(hasDefaultRouteIn(folder.file("empty"), folder.file("missing")));
}

}  // namespace
