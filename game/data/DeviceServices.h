#pragma once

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

// Whether a routing table in the kernel's text form (/proc/net/route or /proc/net/ipv6_route)
// holds a default route through an interface other than loopback.
bool hasDefaultRoute(const std::string& ipv4Table, const std::string& ipv6Table);
