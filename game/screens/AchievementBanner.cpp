/*
 * Shows achievement banners one at a time above every scene. announce finds or creates the single
 * banner node, which lives as the director's notification node. It appends the achievement to the
 * node's queue and starts showNext when no panel is up. showNext takes the queue's front, builds
 * its panel with makePanel and runs a slide-in, hold and slide-out sequence. The sequence's last
 * step removes the panel, clears panel_ and calls showNext again, so queued achievements play in
 * the order they arrived. A null panel_ is the only sign that nothing is on screen.
 */
#include "game/screens/AchievementBanner.h"

#include "engine/foundation/ActionInstant.h"
#include "engine/foundation/ActionInterval.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/Log.h"
#include "engine/scene/MoveBy.h"
#include "engine/scene/Sprite.h"
#include "game/data/LocalizeKeys.h"
#include "game/data/LocalizeManager.h"
#include "game/screens/MenuScreen.h"
#include "game/ui/LocalizeLabel.h"

#include <new>

using namespace engine;

namespace {

constexpr float kBannerMedalX = 31;     // the medal's centre from the panel's left edge
constexpr float kBannerTextX = 58;      // the two lines start here
constexpr float kBannerTextRight = 12;  // and end this far from the right edge
constexpr float kBannerCaptionSize = 12;
constexpr float kBannerTitleSize = 17;
const Color3B kBannerCaption(255, 214, 92);
const Color4B kBannerShadow(20, 28, 48, 255);

}  // namespace

AchievementBanner* AchievementBanner::getInstance()
{
    // The cast yields null both when there is no notification node and when the node there is of
    // another type.
    return dynamic_cast<AchievementBanner*>(Director::getInstance()->getNotificationNode());
}

AchievementBanner* AchievementBanner::createInstance()
{
    Director* director = Director::getInstance();
    // When another node already holds the slot, this answers getInstance's null, and announce logs
    // and drops the achievement.
    if (director->getNotificationNode() != nullptr) {
        return getInstance();
    }
    auto* banner = new (std::nothrow) AchievementBanner();
    if (banner == nullptr || !banner->init()) {
        delete banner;
        return nullptr;
    }
    banner->autorelease();
    // Nothing enters the notification node for it: it runs its actions once entered.
    banner->onEnter();
    director->setNotificationNode(banner);
    return banner;
}

void AchievementBanner::announce(achievements::Achievement achievement)
{
    AchievementBanner* banner = createInstance();
    if (banner == nullptr) {
        log("AchievementBanner: the notification node is taken");
        return;
    }
    // The achievement is queued first. While a banner is up it just waits, and the finishing
    // callback of the current panel picks it up.
    banner->waiting_.push_back(achievement);
    if (banner->panel_ == nullptr) {
        banner->showNext();
    }
}

void AchievementBanner::showNext()
{
    if (waiting_.empty()) {
        return;
    }
    const achievements::Achievement achievement = waiting_.front();
    waiting_.pop_front();
    panel_ = makePanel(achievement);
    addChild(panel_, 0, kPanelTag);
    log("AchievementBanner: %s", achievements::identifier(achievement).c_str());

    const Size win = Director::getInstance()->getWinSize();
    const float height = panel_->getContentSize().height;
    // The panel starts with its bottom edge at the window's top and stops kTopGap below it.
    // Example: window 480 high, panel 60 high: above is y 510, shown is 480 - 4 - 30 = 446.
    const Vec2 above(win.width / 2, win.height + height / 2);
    const Vec2 shown(win.width / 2, win.height - kTopGap - height / 2);
    panel_->setPosition(above);
    panel_->runAction(
        Sequence::create(MoveTo::create(kSlideSeconds, shown), DelayTime::create(kShowSeconds),
                         MoveTo::create(kSlideSeconds, above), CallFunc::create([this] {
                             Node* done = panel_;
                             // panel_ is cleared before showNext. An empty queue then leaves it
                             // null, so the next announce starts a banner itself; otherwise
                             // showNext sets it to the new panel.
                             panel_ = nullptr;
                             done->removeFromParentAndCleanup(true);
                             showNext();
                         }),
                         nullptr));
}

Node* AchievementBanner::makePanel(achievements::Achievement achievement) const
{
    Node* panel = menuscreen::sprite(kPanelFrame);
    if (panel == nullptr) {
        panel = Node::create();
    }
    panel->setAnchorPoint(Vec2(0.5f, 0.5f));
    const Size size = panel->getContentSize();
    // The panel's art leaves room for its shadow below the face: centre the contents on the face.
    const float middle = size.height / 2 + 1.5f;
    if (Sprite* medal = menuscreen::sprite("achievement_earned")) {
        medal->setPosition(Vec2(kBannerMedalX, middle));
        panel->addChild(medal);
    }
    // Room for both lines. Example: a panel 300 wide leaves 300 - 58 - 12 = 230 points.
    const float width = size.width - kBannerTextX - kBannerTextRight;
    const std::string caption = LocalizeManager::getInstance()->getString(
        localizekeys::kAchievementUnlocked, "Achievement unlocked");
    if (LocalizeLabel* top = LocalizeLabel::create(caption, true, Size(), TextHAlignment::LEFT,
                                                   TextVAlignment::CENTER, kBannerCaptionSize)) {
        // The caption sits on a bottom-left anchor just above the centre line, and the title hangs
        // from it on a top-left anchor, so the two lines share the face's middle.
        top->setAnchorPoint(Vec2(0, 0));
        top->setColor(kBannerCaption);
        top->setFitWidth(width);
        top->setPosition(Vec2(kBannerTextX, middle + 1));
        panel->addChild(top);
    }
    if (LocalizeLabel* title =
            LocalizeLabel::create(achievements::title(achievement), true, Size(),
                                  TextHAlignment::LEFT, TextVAlignment::CENTER, kBannerTitleSize)) {
        title->setAnchorPoint(Vec2(0, 1));
        title->setColor(Color3B::WHITE);
        title->enableShadow(kBannerShadow, Size(1, -1), 0);
        title->setFitWidth(width);
        title->setPosition(Vec2(kBannerTextX, middle));
        panel->addChild(title);
    }
    return panel;
}
