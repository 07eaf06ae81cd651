#include "game/data/DeviceServices.h"

#include "engine/foundation/Log.h"
#include "engine/platform/FileUtils.h"
#include "game/data/AppGlobals.h"
#include "game/data/DataFiles.h"
#include "game/data/RouteTable.h"

#include <vector>

namespace {

constexpr const char* kIpv4Routes = "/proc/net/route";
constexpr const char* kIpv6Routes = "/proc/net/ipv6_route";

// The table's text, at most kRouteTableLimit bytes of it (the kernel's files say they hold 0
// bytes, so the read itself is held to the bound); empty when it cannot be had.
std::string routeTable(const std::string& path)
{
    std::vector<unsigned char> bytes;
    datafiles::readWholeFile(path, &bytes, kRouteTableLimit);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

bool hasDefaultRouteIn(const std::string& ipv4Path, const std::string& ipv6Path)
{
    return routetable::hasDefaultRoute(routeTable(ipv4Path), routeTable(ipv6Path));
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
    return hasDefaultRouteIn(kIpv4Routes, kIpv6Routes);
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
