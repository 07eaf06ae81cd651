#pragma once

#include "engine/foundation/Lasting.h"


#include <functional>
#include <string>

// Achievements as the play code reports them ("com.morvantic.parvolo.<name>"). On this
// platform the game service is a local store (see GCManager_ios). Main thread only.
class GCManager {
public:
    static constexpr const char* kIdentifierPrefix = "com.morvantic.parvolo.";

    static GCManager* getInstance();

    // The local store needs no sign-in.
    bool isSignedIn() const { return true; }
    void signIn() {}
    // Stores the achievement at 100 percent with its banner; one already stored is left alone.
    void reportAchievement(const std::string& identifier);
    // Lays the achievements screen over the running scene; onClosed runs once the player has
    // closed it. False, and onClosed never runs, when there is no scene to show it on.
    bool showAchievements(std::function<void()> onClosed = nullptr);

private:
    friend class engine::Lasting<GCManager>;
    GCManager() = default;
};
