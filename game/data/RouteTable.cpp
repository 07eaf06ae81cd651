#include "game/data/RouteTable.h"

#include <algorithm>
#include <cstddef>

namespace routetable {

namespace {

constexpr std::string_view kLoopback = "lo";
constexpr std::string_view kAnyIpv4 = "00000000";
constexpr std::string_view kAnyIpv6 = "00000000000000000000000000000000";
constexpr std::string_view kWhiteSpace = " \t\v\f\r";
// The interface is the tenth field of an IPv6 line: destination, prefix length, source,
// prefix length, next hop, metric, references, use, flags, interface.
constexpr int kIpv6InterfaceField = 9;

// The next line of text (without its end), taken off its front.
std::string_view takeLine(std::string_view* text)
{
    const size_t end = text->find('\n');
    const std::string_view line = text->substr(0, end);
    text->remove_prefix(end == std::string_view::npos ? text->size() : end + 1);
    return line;
}

// The next field of a line (empty at its end), taken off its front.
std::string_view takeField(std::string_view* line)
{
    const size_t start = line->find_first_not_of(kWhiteSpace);
    if (start == std::string_view::npos) {
        line->remove_prefix(line->size());
        return {};
    }
    line->remove_prefix(start);
    const size_t end = std::min(line->find_first_of(kWhiteSpace), line->size());
    const std::string_view field = line->substr(0, end);
    line->remove_prefix(end);
    return field;
}

bool isIpv4Default(std::string_view line)
{
    const std::string_view iface = takeField(&line);
    const std::string_view destination = takeField(&line);
    return destination == kAnyIpv4 && iface != kLoopback;
}

bool isIpv6Default(std::string_view line)
{
    const std::string_view destination = takeField(&line);
    const std::string_view prefix = takeField(&line);
    std::string_view iface;
    for (int field = 2; field <= kIpv6InterfaceField; ++field) {
        iface = takeField(&line);
    }
    return destination == kAnyIpv6 && prefix == "00" && !iface.empty() && iface != kLoopback;
}

}  // namespace

bool hasDefaultRoute(std::string_view ipv4Table, std::string_view ipv6Table)
{
    takeLine(&ipv4Table);  // "Iface Destination Gateway Flags ..."
    while (!ipv4Table.empty()) {
        if (isIpv4Default(takeLine(&ipv4Table))) {
            return true;
        }
    }
    while (!ipv6Table.empty()) {
        if (isIpv6Default(takeLine(&ipv6Table))) {
            return true;
        }
    }
    return false;
}

}  // namespace routetable
