#pragma once

#include <set>
#include <string>

// The game service on this platform: achievements kept in a file of the documents folder, one
// identifier per line, each stored and announced once. The achievements screen is a list in
// the log.
class GCManager_ios {
public:
    static constexpr const char* kStoreFile = "achievements.txt";

    static GCManager_ios* getInstance();
    // Forgets what was read, so the next use reads the store again.
    static void reset();

    // False when the identifier is empty, holds a line break, is stored already or cannot be
    // written. A new one logs its one-line banner when asked.
    bool saveAndReportAchievement(const std::string& identifier, double percent,
                                  bool showBanner);
    void showAchievementsViewController();
    const std::set<std::string>& getAchievements();

    static std::string storePath();

private:
    GCManager_ios() = default;
    void load();

    std::set<std::string> achievements_;
    bool loaded_ = false;
};
