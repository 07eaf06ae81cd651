/*
 * Schedules one reminder at a time by writing it as a property list at pendingPath. The player's
 * switch and the count of scheduled reminders live in the secure user settings. getInstance loads
 * both on first use, and setEnabled and schedule change them and save at once. The permission flag
 * is a separate platform user default set by requestNotificationAuthorization. schedule deletes
 * the pending file before writing a new one.
 */
#include "game/data/NotificationManager.h"

#include "engine/foundation/Log.h"
#include "engine/foundation/Value.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/PlatformFolders.h"
#include "engine/platform/UserDefault.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/SecureConfig.h"

#include <cstdio>
#include <ctime>
#include <random>

namespace {

constexpr int kSecondsPerHour = 3600;

// Reminder texts; each scheduled reminder picks one at random, and text() maps an out-of-range
// index to the first.
const char* const kTexts[NotificationManager::kTextCount] = {
    "Your daily puzzle break is ready. Come and slide a few blocks! \xF0\x9F\x9A\xA7",
    "Sitting \xF0\x9F\xAA\x91 and waiting? \xE2\x8C\x9B How about a short session of moving "
    "blocks around?",
    "Aren't you too tense? \xF0\x9F\x97\xBF Come and get some rest on our Relax Mode",
    "Don't miss your chance to get 3 stars! \xE2\xAD\x90 \xE2\xAD\x90 \xE2\xAD\x90",
    "Collect or use them instantly \xE2\x9D\x93 Daily Login for free hints!",
    "Snack for a hungry stomach \xF0\x9F\x8D\xAD Parvolux for a Hungry Brain \xF0\x9F\xA4\x94",
    "Feeling cloudy? \xE2\x98\x81\xEF\xB8\x8F Move the blocks around to keep you thinking "
    "\xF0\x9F\x8C\xAC\xEF\xB8\x8F",
    "Honk Honk! \xF0\x9F\x9A\x97 If it's too chaotic. Get into our woody gameplay and relax "
    "\xF0\x9F\x8C\xB3",
    "Why waiting? \xF0\x9F\x9A\xA5 Endless hours of exciting challenges await!",
};

// A function-local static, so getInstance and reset share the one pointer.
NotificationManager*& instance()
{
    static NotificationManager* manager = nullptr;
    return manager;
}

// Null when no config is loaded: load then reads the reminder as off with a count of 0, and save
// writes nothing.
SecureConfig* userDefaults()
{
    Config* config = AppGlobals::getInstance()->config;
    return config != nullptr ? config->userDefaults : nullptr;
}

}  // namespace

NotificationManager* NotificationManager::getInstance()
{
    if (instance() == nullptr) {
        instance() = new NotificationManager();
        instance()->load();
    }
    return instance();
}

void NotificationManager::reset()
{
    delete instance();
    instance() = nullptr;
}

const char* NotificationManager::text(int index)
{
    return index >= 0 && index < kTextCount ? kTexts[index] : kTexts[0];
}

std::string NotificationManager::pendingPath()
{
    return engine::PlatformFolders::documents() + kPendingFile;
}

void NotificationManager::load()
{
    SecureConfig* settings = userDefaults();
    enabled_ = settings != nullptr && settings->getBoolAt(Config::kNotificationsOn, false);
    count_ = settings != nullptr ? settings->getIntAt(Config::kNotificationCount, 0) : 0;
    engine::log("NotificationManager old == %d", enabled_ ? 1 : 0);
}

void NotificationManager::save()
{
    SecureConfig* settings = userDefaults();
    if (settings == nullptr) {
        return;
    }
    settings->setBoolAt(Config::kNotificationsOn, enabled_);
    settings->setIntAt(Config::kNotificationCount, count_);
    settings->save();
}

void NotificationManager::setEnabled(bool on)
{
    const bool wasOn = enabled_;
    enabled_ = on;
    // Switching on grants the permission and restarts the count at 0 before the save.
    if (on) {
        requestNotificationAuthorization();
        count_ = 0;
    }
    save();
    if (!on) {
        removePendingNotification();
        return;
    }
    // Only a change from off to on schedules a reminder, 24 hours out; switching on while already
    // on leaves any pending reminder as it is.
    if (!wasOn) {
        schedule(24);
    }
}

void NotificationManager::cancel()
{
    removePendingNotification();
}

void NotificationManager::schedule(int hours)
{
    // Without permission, or with the reminder off, nothing is scheduled or counted, and an
    // existing pending file stays.
    if (!isNotificationAllowed() || !enabled_) {
        return;
    }
    removePendingNotification();
    scheduleLocalNotification(hours);
    incrementCount();
}

void NotificationManager::incrementCount()
{
    const int old = count_;
    count_ = old + 1;
    // The old count is compared. With count_ at 3650 the new value 3651 is past the limit, so
    // setEnabled(false) saves it and deletes the reminder just written; any lower count only
    // saves.
    if (old < kCountLimit) {
        save();
    } else {
        setEnabled(false);
    }
    engine::log("increase_notifyCount = %d", count_);
}

bool NotificationManager::isNotificationAllowed()
{
    const bool allowed = engine::UserDefault::getInstance()->getBoolForKey(kPermissionKey, false);
    engine::log("Notification setting is %d", allowed ? 1 : 0);
    return allowed;
}

void NotificationManager::requestNotificationAuthorization()
{
    // The desktop has no permission prompt: switching the reminder on is the player's consent.
    engine::UserDefault::getInstance()->setBoolForKey(kPermissionKey, true);
    engine::log("request authorization succeeded!");
}

void NotificationManager::scheduleLocalNotification(int hours)
{
    static std::mt19937 random{std::random_device{}()};
    const int pick = std::uniform_int_distribution<int>(0, kTextCount - 1)(random);
    // Example: 24 hours give 86400 seconds; 0 or a negative value gives kShortestDelay, 30
    // seconds.
    const int64_t delay = hours <= 0 ? kShortestDelay : static_cast<int64_t>(hours) * kSecondsPerHour;
    engine::ValueMap request;
    request["identifier"] = engine::Value(kRequestIdentifier);
    request["category"] = engine::Value(kCategory);
    request["body"] = engine::Value(text(pick));
    request["sound"] = engine::Value("default");
    // The desktop has no icon badge; the reminder carries the count it would show.
    request["badge"] = engine::Value(1);
    request["delay"] = engine::Value(static_cast<double>(delay));
    request["fireDate"] = engine::Value(static_cast<double>(std::time(nullptr) + delay));
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // The file is written only when the documents folder exists or can be made; a failure is not
    // reported to the caller.
    if (engine::PlatformFolders::makeFolder(engine::PlatformFolders::documents()) &&
        files->writeValueMapToFile(request, pendingPath())) {
        engine::log("add NotificationRequest succeeded!");
    }
}

void NotificationManager::removePendingNotification()
{
    // The result is ignored, so removing a reminder that was never written has no effect.
    std::remove(pendingPath().c_str());
}
