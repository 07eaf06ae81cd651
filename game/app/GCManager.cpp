/*
 * Passes the game's achievement calls on to the platform store; a reported achievement always goes
 * as complete, with its banner.
 */
#include "game/app/GCManager.h"

#include "game/app/GCManager_ios.h"

namespace {

constexpr double kComplete = 100.0;  // percent

}  // namespace

GCManager* GCManager::getInstance()
{
    static GCManager instance;
    return &instance;
}

void GCManager::reportAchievement(const std::string& identifier)
{
    // The store refuses anything below 100 percent, so nothing lower is sent.
    GCManager_ios::getInstance()->saveAndReportAchievement(identifier, kComplete, true);
}

void GCManager::showAchievements()
{
    GCManager_ios::getInstance()->showAchievementsViewController();
}
