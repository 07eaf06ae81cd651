#pragma once

#include <functional>
#include <set>
#include <string>

// The game service on this platform: achievements kept in a file of the documents folder, one
// identifier per line, each stored once. What the player sees (the banner of a newly stored
// one, the achievements screen) belongs to the screens, which install their presenters.
class GCManager_ios {
public:
    static constexpr const char* kStoreFile = "achievements.txt";

    // Shows the banner of a newly stored identifier over the running scene.
    using BannerPresenter = void (*)(const std::string& identifier);
    // Lays the achievements screen over the running scene; false when it can't.
    using ScreenPresenter = bool (*)(std::function<void()> onClosed);
    static void setPresenters(BannerPresenter banner, ScreenPresenter screen);

    static GCManager_ios* getInstance();
    // Forgets what was read, so the next use reads the store again.
    static void reset();

    // False when the identifier is empty, holds a line break, is stored already or cannot be
    // written. A store that is there but cannot be read (not a regular file, over the file
    // layer's bound, a read that fails) is left as it is: nothing is stored over it until a
    // later read of it succeeds. A new one shows its banner when asked and a scene is running.
    bool saveAndReportAchievement(const std::string& identifier, double percent,
                                  bool showBanner);
    // Lays the achievements screen over the running scene; false without one.
    bool showAchievementsViewController(std::function<void()> onClosed);
    const std::set<std::string>& getAchievements();

    static std::string storePath();

private:
    GCManager_ios() = default;
    void load();

    std::set<std::string> achievements_;
    bool loaded_ = false;
    bool unreadable_ = false;  // the store is there but could not be read
};
