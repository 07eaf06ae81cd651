/*
 * Thin forwarders to the StorageManager and NotificationManager singletons. loadStatistics passes
 * a null callback, and saveStatistics passes 0 along with the caller's callback.
 */
#include "game/play/PlayServices.h"

#include "game/data/NotificationManager.h"
#include "game/data/StorageManager.h"

namespace playservices {

void loadStatistics()
{
    StorageManager::getInstance()->loadStatistics(nullptr);
}

void saveStatistics(const std::function<void(int)>& done)
{
    StorageManager::getInstance()->saveStatistics(0, done);
}

bool notificationsEnabled()
{
    return NotificationManager::getInstance()->isEnabled();
}

void setNotificationsEnabled(bool on)
{
    NotificationManager::getInstance()->setEnabled(on);
}

}  // namespace playservices
