#pragma once

#include <cstddef>
#include <string>

class AppGlobals;

// Device facts and services the whole game calls, as this desktop platform answers them.

// Both writable path fields of the globals: the engine's writable folder.
void setWritablePaths(AppGlobals* globals);
// Whether the machine has a default route, IPv4 or IPv6 (no packet is sent to find out).
bool isInternetReachable();
// The same; when unreachable the player is told so.
bool checkInternetConnection();
// Desktop systems are never the old mobile versions the game once had to tell apart.
bool isSystemVersionBelow10_3();
// A desktop window has no notch: 0 points.
int getSafeAreaTopInset();
// The desktop has no store rating prompt; the request is logged.
void requestStoreReview();

// The most of a routing table the reachability check takes into memory: about 30000 routes,
// far more than a desktop has. A table over it is not read (one log line says so) and counts
// as holding no default route; so is anything there but a regular file.
constexpr size_t kRouteTableLimit = size_t{4} << 20;
// Whether the routing tables in these files, in the kernel's text form (those of
// /proc/net/route and /proc/net/ipv6_route), hold a default route through an interface other
// than loopback (routetable::hasDefaultRoute). A missing file holds none.
bool hasDefaultRouteIn(const std::string& ipv4Path, const std::string& ipv6Path);
