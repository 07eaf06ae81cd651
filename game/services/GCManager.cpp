/*
 * Forwards the portable achievement calls to the platform store. A report always asks for a
 * complete (100 percent) achievement with its banner, and the screen request passes onClosed
 * through unchanged.
 */
#include "game/services/GCManager.h"
#include "engine/foundation/Lasting.h"

#include "game/services/GCManager_ios.h"

#include <utility>

namespace {

constexpr double kComplete = 100.0;  // percent

}  // namespace

GCManager* GCManager::getInstance()
{
    static engine::Lasting<GCManager> instance;
    return instance.get();
}

void GCManager::reportAchievement(const std::string& identifier)
{
    GCManager_ios::getInstance()->saveAndReportAchievement(identifier, kComplete, true);
}

bool GCManager::showAchievements(std::function<void()> onClosed)
{
    return GCManager_ios::getInstance()->showAchievementsViewController(std::move(onClosed));
}
