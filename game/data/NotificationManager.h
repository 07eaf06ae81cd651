#pragma once

#include <string>

// The daily reminder: one local notification, a day after the last daily check. The player's
// choice and a count of reminders scheduled live in "userdef.ncfg"; the permission is a user
// default of this platform and the single pending reminder a property list in the documents
// folder. Nothing here waits for anything. Main thread only.
class NotificationManager {
public:
    static constexpr int kCountLimit = 3650;
    static constexpr int kShortestDelay = 30;  // seconds, for a schedule of 0 hours or less
    static constexpr const char* kCategory = "com.morvantic.parvolo.notification.local";
    static constexpr const char* kRequestIdentifier = "com.morvantic.notification.request";
    static constexpr const char* kPendingFile = "notification.plist";
    static constexpr const char* kPermissionKey = "NotificationAuthorization";
    static constexpr int kTextCount = 9;

    static NotificationManager* getInstance();
    // Drops the loaded state (a new data folder).
    static void reset();

    void load();
    void save();
    bool isEnabled() const { return enabled_; }
    int getCount() const { return count_; }
    void setEnabled(bool on);
    void cancel();
    void schedule(int hours);
    void incrementCount();

    bool isNotificationAllowed();
    void requestNotificationAuthorization();
    void scheduleLocalNotification(int hours);
    void removePendingNotification();

    // The pending reminder's file and the texts it picks from (0 the default).
    static std::string pendingPath();
    static const char* text(int index);

private:
    NotificationManager() = default;

    bool enabled_ = false;
    int count_ = 0;
};
