#include "game/data/DeviceServices.h"

#include "engine/foundation/Log.h"
#include "engine/platform/FileUtils.h"
#include "game/data/AppGlobals.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

constexpr const char* kIpv4Routes = "/proc/net/route";
constexpr const char* kIpv6Routes = "/proc/net/ipv6_route";
constexpr const char* kLoopback = "lo";
constexpr const char* kAnyIpv4 = "00000000";
constexpr const char* kAnyIpv6 = "00000000000000000000000000000000";

std::string contentOf(const char* path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

bool hasDefaultRoute(const std::string& ipv4Table, const std::string& ipv6Table)
{
    // IPv4: "Iface Destination Gateway Flags ..." after a header line.
    std::istringstream v4(ipv4Table);
    std::string line;
    std::getline(v4, line);
    while (std::getline(v4, line)) {
        std::istringstream fields(line);
        std::string iface, destination;
        if (fields >> iface >> destination && destination == kAnyIpv4 && iface != kLoopback) {
            return true;
        }
    }
    // IPv6: destination, prefix length, source, prefix, next hop, metric, refs, use, flags, iface.
    std::istringstream v6(ipv6Table);
    while (std::getline(v6, line)) {
        std::istringstream fields(line);
        std::string destination, prefix, skip, iface;
        if (!(fields >> destination >> prefix)) {
            continue;
        }
        for (int i = 0; i < 7 && fields >> skip; ++i) {
        }
        fields >> iface;
        if (destination == kAnyIpv6 && prefix == "00" && !iface.empty() && iface != kLoopback) {
            return true;
        }
    }
    return false;
}

void setWritablePaths(AppGlobals* globals)
{
    if (globals == nullptr) {
        return;
    }
    globals->writablePath =
        engine::FileUtils::withTrailingSlash(engine::FileUtils::getInstance()->getWritablePath());
    globals->writablePathCopy = globals->writablePath;
}

bool isInternetReachable()
{
    return hasDefaultRoute(contentOf(kIpv4Routes), contentOf(kIpv6Routes));
}

bool checkInternetConnection()
{
    const bool reachable = isInternetReachable();
    if (!reachable) {
        engine::log("No Internet Connection: Please make sure your device has internet "
                    "connectivity.");
    }
    return reachable;
}

bool isSystemVersionBelow10_3()
{
    return false;
}

int getSafeAreaTopInset()
{
    return 0;
}

void requestStoreReview()
{
    engine::log("requestStoreReview: no rating prompt on this platform");
}
