#pragma once

#include "engine/scene/Node.h"
#include "game/play/Achievements.h"

#include <deque>

// The banner the game service drops in at the top of the screen when an achievement is earned:
// its medal, "Achievement unlocked" and the achievement's title. It slides in, stays two
// seconds and slides back out, taking no input; achievements earned together follow one
// another. The banners hang from the director's notification node, drawn over every scene, so
// leaving the scene does not cut one short.
class AchievementBanner : public engine::Node {
public:
    static constexpr float kSlideSeconds = 0.3f;
    static constexpr float kShowSeconds = 2.0f;
    static constexpr float kTopGap = 4;  // points between the window's top and the banner
    static constexpr int kPanelTag = 1;
    static constexpr const char* kPanelFrame = "achievement_banner";

    // Queues the achievement's banner; it shows at once when no other banner is up.
    static void announce(achievements::Achievement achievement);
    // The notification node's banner queue; null before the first announcement.
    static AchievementBanner* getInstance();

    // The banner on screen (null between banners) and how many wait behind it.
    engine::Node* getPanel() const { return panel_; }
    size_t getWaitingCount() const { return waiting_.size(); }

protected:
    AchievementBanner() = default;
    ~AchievementBanner() override = default;

private:
    static AchievementBanner* createInstance();
    void showNext();
    engine::Node* makePanel(achievements::Achievement achievement) const;

    std::deque<achievements::Achievement> waiting_;
    engine::Node* panel_ = nullptr;  // weak: a child
};
