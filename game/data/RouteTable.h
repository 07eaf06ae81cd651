#pragma once

#include <string_view>

// The kernel's routing tables in their text form (/proc/net/route, /proc/net/ipv6_route), as
// the reachability check reads them. The text comes from outside: it is read in place, a line
// and a field at a time, so no line or field of any length is copied.
namespace routetable {

// Whether the tables hold a default route through an interface other than loopback: in the
// IPv4 table (after its header line) a destination of 00000000, in the IPv6 one a destination
// of all zeros with a prefix length of 00. Lines that do not parse are passed over.
bool hasDefaultRoute(std::string_view ipv4Table, std::string_view ipv6Table);

}  // namespace routetable
