#include "game/play/PlayServices.h"

#include "engine/foundation/Log.h"

// The storage and notification services arrive with the platform layer; until they are part
// of the build these calls only log what they would have done.
#if __has_include("game/app/StorageManager.h")
#include "game/app/StorageManager.h"
#define PLAY_HAS_STORAGE 1
#endif
#if __has_include("game/app/NotificationManager.h")
#include "game/app/NotificationManager.h"
#define PLAY_HAS_NOTIFICATIONS 1
#endif

namespace playservices {

void loadStatistics()
{
#ifdef PLAY_HAS_STORAGE
    StorageManager::getInstance()->loadStatistics(nullptr);
#else
    engine::log("playservices::loadStatistics: no statistics storage in this build");
#endif
}

void saveStatistics(const std::function<void(int)>& done)
{
#ifdef PLAY_HAS_STORAGE
    StorageManager::getInstance()->saveStatistics(0, done);
#else
    (void)done;
    engine::log("playservices::saveStatistics: no statistics storage in this build");
#endif
}

bool notificationsEnabled()
{
#ifdef PLAY_HAS_NOTIFICATIONS
    return NotificationManager::getInstance()->isEnabled();
#else
    return false;
#endif
}

void setNotificationsEnabled(bool on)
{
#ifdef PLAY_HAS_NOTIFICATIONS
    NotificationManager::getInstance()->setEnabled(on);
#else
    engine::log("playservices::setNotificationsEnabled(%d): no notifications in this build",
                on ? 1 : 0);
#endif
}

}  // namespace playservices
