/*
 * Drives the title screen layer. init adds the title. initMenus builds the button menu once,
 * decides whether the policy must be accepted again, whether the settings alert and tooltip show,
 * and whether the starter pack counts as opened. On the first entry it also runs checkVersion.
 * onEnterTransitionDidFinish then has the parent MultiplexMenu build every other screen, slides
 * the buttons in, and hooks the daily reward to RetentionManager events. Once the slide ends,
 * enableInput brings up the policy dialog or the save notice, and dialogDidDismiss routes the
 * policy and exit answers. State is shared through Config preferences and AppGlobals flags, and
 * exitAlertShown_ blocks every main button while the quit question is up.
 */
#include "game/screens/MainMenu.h"

#include "engine/foundation/ActionInstant.h"
#include "engine/foundation/ActionInterval.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/Log.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/MoveBy.h"
#include "engine/scene/Sprite.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/DataFiles.h"
#include "game/data/LocalizeKeys.h"
#include "game/data/LocalizeManager.h"
#include "game/data/LocalizeStringId.h"
#include "game/data/NotificationManager.h"
#include "game/data/Pack.h"
#include "game/data/PlayMode.h"
#include "game/data/PlayerProfile.h"
#include "game/data/RewardManager.h"
#include "game/data/Statistics.h"
#include "game/data/SummaryText.h"
#include "game/screens/DailyRewardDialog.h"
#include "game/screens/MenuEffects.h"
#include "game/screens/MenuIndex.h"
#include "game/screens/MenuReports.h"
#include "game/screens/MenuScene.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/PolicyDialog.h"
#include "game/services/GCManager.h"
#include "game/ui/AlertView.h"
#include "game/ui/MenuButton.h"

#include <new>
#include <vector>

using namespace engine;

namespace {

constexpr const char* kScreenEvent = "Main Menu Screen";
constexpr const char* kSelectEvent = "Main Menu Select";
// These are Config preference keys, read and written as ints: kAcceptPolicy and kThemeAlert count
// as set only at 1, while kOpenStarterPack counts as set when it is nonzero.
constexpr const char* kAcceptPolicy = "config_accept_policy";
constexpr const char* kThemeAlert = "config_theme_alert";
constexpr const char* kCloseNotify = "config_close_notify";
constexpr const char* kOpenStarterPack = "config_open_starter_pack";
// Each name is both registered as a listener key with RetentionManager and passed to
// retentionDidUpdate, which ignores any other event.
constexpr const char* kRewardActivated = "DailyRewardActivated";
constexpr const char* kRewardDeactivated = "DailyRewardDeactivated";
constexpr const char* kTooltipText = "Tap here for sound and themes,\nlook at statistics, or contact support.";
constexpr const char* kGameName = "Parvolux";
constexpr float kButtonSpacing = 40;   // points between Play and Puzzles
constexpr float kSettingsY = -160;     // points below the window centre
constexpr float kCornerX = 50;         // the corner buttons' distance from the side
constexpr float kCornerY = 35;         // and from the top
constexpr float kTitleTop = 60;        // the title's top below the window's top

// The shared Config may be null, so the two helpers below read 0 and drop writes when it is
// missing.
Config* config()
{
    return AppGlobals::getInstance()->config;
}

int preference(const char* key)
{
    Config* c = config();
    return c != nullptr ? c->getPreference(key) : 0;
}

void setPreference(const char* key, int value)
{
    if (Config* c = config()) {
        c->setPreference(key, value);
    }
}

// Returns null when the normal or selected frame is missing. A missing disabled frame only leaves
// that state without a sprite.
MenuItemSprite* spriteItem(const char* normal, const char* selected, const char* disabled,
                           const MenuItem::Callback& callback)
{
    Sprite* n = menuscreen::sprite(normal);
    Sprite* s = menuscreen::sprite(selected);
    Sprite* d = disabled != nullptr ? menuscreen::sprite(disabled) : nullptr;
    if (n == nullptr || s == nullptr) {
        return nullptr;
    }
    return MenuItemSprite::create(n, s, d, callback);
}

// Counts the puzzles of a pack whose record in the mode is nonzero. For example, records 0, 12, 0,
// 7 give 2, and a pack count of 0 gives 0.
int countRecordedPuzzles(int pack, int mode)
{
    AppGlobals* globals = AppGlobals::getInstance();
    const int count = globals->getPuzzleCount(pack);
    int recorded = 0;
    for (int puzzle = 0; puzzle < count; ++puzzle) {
        if (globals->getPuzzleRecord(puzzle, pack, mode) != 0) {
            ++recorded;
        }
    }
    return recorded;
}

}  // namespace

// A failed allocation or init yields null, and a failed init deletes the half-built menu.
MainMenu* MainMenu::create()
{
    auto* menu = new (std::nothrow) MainMenu();
    if (menu != nullptr && menu->init()) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

bool MainMenu::init()
{
    if (!Layer::init() || !menuscreen::finishInit(this)) {
        return false;
    }
    setPosition(Vec2());
    if (Sprite* title = menuscreen::sprite("title")) {
        title->setAnchorPoint(Vec2(0.5f, 1));
        // The title hangs by its top centre, for example at y 580 in a window 640 high.
        title->setPosition(Vec2(menuscreen::winWidth() / 2, menuscreen::winHeight() - kTitleTop));
        addChild(title);
    }
    return true;
}

void MainMenu::initMenus()
{
    // The buttons are built once even if the menu is entered again, while MenuLayer::initMenus
    // below runs on every call.
    if (!areMenusBuilt()) {
        AppGlobals* globals = AppGlobals::getInstance();
        LocalizeManager* texts = LocalizeManager::getInstance();
        const float w = menuscreen::winWidth();
        const float h = menuscreen::winHeight();

        // Any builder can return null when a frame is missing, and such an item is just left out
        // of the menu.
        MenuButton* play = MenuButton::create(
            "btn_lightwood", "btn_lightwood_selected", "btn_lightwood_disabled",
            texts->getString(kMenuPlay, "Play"), [this](Ref* s) { playButtonDidPress(s); });
        MenuButton* puzzles = MenuButton::create(
            "btn_lightwood", "btn_lightwood_selected", "btn_lightwood_disabled",
            texts->getString(kMenuPuzzles, "Puzzles"), [this](Ref* s) { puzzlesButtonDidPress(s); });
        MenuItemSprite* settings = spriteItem("btn_option", "btn_option_selected", nullptr,
                                              [this](Ref* s) { settingsButtonDidPress(s); });
        languageItem_ = spriteItem("icon_language", "icon_language_selected", nullptr,
                                   [this](Ref* s) { quickLangButtonDidPress(s); });
        MenuItemSprite* achievements = spriteItem("btn_achivement", "btn_achivement_selected", nullptr,
                                                  [this](Ref* s) { gameCenterButtonDidPress(s); });

        // Positions are relative to the menu, which sits at mid-height. Play is at its centre,
        // Puzzles is 40 below, settings is 160 below, language is 50 from the right and 35 from
        // the top, and achievements is 1.6 of its own widths right of centre on the settings row.
        Vector<MenuItem*> items;
        if (play != nullptr) {
            play->setCaptionStringIndex(kMenuPlay);
            play->setTag(kPlayTag);
            play->setPosition(Vec2(0, 0));
            // The badge is made now but hidden, and updateBadges decides its visibility after the
            // transition.
            play->addNewBadge();
            play->setBadgeVisible(false);
            items.pushBack(play);
        }
        if (puzzles != nullptr) {
            puzzles->setCaptionStringIndex(kMenuPuzzles);
            puzzles->setTag(kPuzzlesTag);
            puzzles->setPosition(Vec2(0, -kButtonSpacing));
            puzzles->addNewBadge();
            puzzles->setBadgeVisible(false);
            items.pushBack(puzzles);
        }
        if (settings != nullptr) {
            settings->setTag(kSettingsTag);
            settings->setPosition(Vec2(0, kSettingsY));
            items.pushBack(settings);
        }
        if (languageItem_ != nullptr) {
            languageItem_->setPosition(Vec2(w / 2 - kCornerX, h / 2 - kCornerY));
            items.pushBack(languageItem_);
        }
        if (achievements != nullptr) {
            achievements->setPosition(
                Vec2(1.6f * achievements->getContentSize().width, kSettingsY));
            items.pushBack(achievements);
        }
        Menu* buttons = Menu::createWithArray(items);
        // On the first entry the menu starts one window width to the right, off screen, and
        // slideInFromRight moves it to the centre. A width of 480 puts it at 720 instead of 240.
        const float x = globals->firstMenuEntry ? w * 1.5f : w * 0.5f;
        buttons->setPosition(Vec2(x, h * 0.5f));
        addChild(buttons, 1, kButtonMenuTag);
        setMainMenu(buttons);

        createDailyRewardButton();

        // The acceptance is read before the reset below, so this entry can still show the settings
        // alert, while enableInput reads the reset value and brings the dialog.
        const int accepted = preference(kAcceptPolicy);
        // Saved data from before the current policy must accept it again, once: after the
        // version check has stored this version, an app version that is itself older than the
        // policy does not ask again on every return to the menus.
        if (globals->savedVersion < kPolicyVersion &&
            globals->savedVersion < globals->getVersionNumber()) {
            setPreference(kAcceptPolicy, 0);
        }
        // This is taken before checkVersion stores the current version, which would hide a fresh
        // install. onEnterTransitionDidFinish gives such a player the first reward.
        freshInstall_ = globals->savedVersion == 0;
        setPreference(kCloseNotify, 0);
        // Only a player who had already accepted sees the settings alert here. Otherwise
        // dialogDidDismiss shows it after acceptance.
        if (accepted == 1 && preference(kThemeAlert) != 1) {
            showSettingsAlert();
            if (!globals->menuTooltipDismissed) {
                showTooltip();
            }
        }
        // An update over existing data marks the starter pack as opened, which updateBadges turns
        // into hidden badges.
        if (globals->savedVersion < globals->getVersionNumber() && !freshInstall_) {
            setPreference(kOpenStarterPack, 1);
        }
        // checkVersion may store the new version, so it must follow the comparisons above that
        // still read the saved one.
        if (globals->firstMenuEntry) {
            checkVersion();
        }
    }
    MenuLayer::initMenus();
}

// The reward item lives in its own menu at the window centre so it can be enabled apart from the
// buttons. offset places it 50 from the left and 35 from the top, and the rays behind it at z -1
// take the same point in layer coordinates.
void MainMenu::createDailyRewardButton()
{
    const float w = menuscreen::winWidth();
    const float h = menuscreen::winHeight();
    dailyRewardItem_ = spriteItem("icon_daily_reward", "icon_daily_reward_selected",
                                  "icon_daily_reward_selected",
                                  [this](Ref* s) { dailyRewardButtonDidPress(s); });
    if (dailyRewardItem_ == nullptr) {
        return;
    }
    const Vec2 offset(kCornerX - w / 2, h / 2 - kCornerY);
    dailyRewardItem_->setPosition(offset);
    rayEffect_ = menuscreen::sprite(menueffects::kRayFrame);
    if (rayEffect_ != nullptr) {
        rayEffect_->setPosition(Vec2(w / 2, h / 2) + offset);
        addChild(rayEffect_, -1);
    }
    // The trailing null ends the item list.
    dailyRewardMenu_ = Menu::create(dailyRewardItem_, nullptr);
    dailyRewardMenu_->setPosition(Vec2(w / 2, h / 2));
    addChild(dailyRewardMenu_, 0);
}

void MainMenu::onEnter()
{
    // The counter is reset before MenuLayer::onEnter, and the first-arrival slide raises it.
    setSlideCounter(1);
    MenuLayer::onEnter();
    menureport::screenEntered(kScreenEvent);
}

void MainMenu::onEnterTransitionDidFinish()
{
    Node::onEnterTransitionDidFinish();
    RewardManager::getInstance()->isBonusWindowOpen();

    AppGlobals* globals = AppGlobals::getInstance();
    if (globals->firstMenuEntry) {
        // Every other screen is built here, once, on the first arrival. With another parent only a
        // log line is written, and the buttons stay off screen.
        auto* multiplex = dynamic_cast<MultiplexMenu*>(getParent());
        if (multiplex == nullptr) {
            log("imagesLoaded - Unexpected multiplex menu state!");
        } else {
            multiplex->initAllMenus();
            slideInFromRight();
            NotificationManager* notifications = NotificationManager::getInstance();
            // Setting the current enabled state again re-applies it.
            notifications->setEnabled(notifications->isEnabled());
        }
    }

    RetentionManager* retention = RetentionManager::getInstance();
    // A fresh install gets the first reward and the activated look without asking
    // RetentionManager. Otherwise a pending reward of at least 1 picks the activated look.
    if (freshInstall_) {
        retention->setFirstReward();
        retentionDidUpdate(kRewardActivated);
        freshInstall_ = false;
    } else {
        retentionDidUpdate(retention->getPendingReward() >= 1 ? kRewardActivated
                                                               : kRewardDeactivated);
    }
    // Listeners are added on each entry and removed in onExit, so each entry pairs with one
    // removal.
    retention->addListener(this, kRewardActivated);
    retention->addListener(this, kRewardDeactivated);
    retention->checkRetention();
    updateBadges();
}

// Before the starter pack is marked opened both badges show. After that, Play has none and Puzzles
// keeps one only while there are new puzzles.
void MainMenu::updateBadges()
{
    Node* buttons = getChildByTag(kButtonMenuTag);
    if (buttons == nullptr) {
        return;
    }
    const bool started = preference(kOpenStarterPack) != 0;
    if (auto* play = dynamic_cast<MenuButton*>(buttons->getChildByTag(kPlayTag))) {
        play->setBadgeVisible(!started);
    }
    if (auto* puzzles = dynamic_cast<MenuButton*>(buttons->getChildByTag(kPuzzlesTag))) {
        puzzles->setBadgeVisible(!started || AppGlobals::getInstance()->hasNewPuzzles());
    }
}

void MainMenu::onExit()
{
    Node::onExit();
    RetentionManager* retention = RetentionManager::getInstance();
    retention->removeListener(this, kRewardActivated);
    retention->removeListener(this, kRewardDeactivated);
    removeAlertViews();
}

// Both menus follow the layer, so the reward button and the main buttons take touches only while
// it is active.
void MainMenu::setActive(bool active)
{
    MenuLayer::setActive(active);
    if (dailyRewardMenu_ != nullptr) {
        dailyRewardMenu_->setEnabled(active);
    }
    if (Menu* buttons = getMainMenu()) {
        buttons->setEnabled(active);
    }
}

void MainMenu::disableInput()
{
    MenuLayer::disableInput();
}

void MainMenu::slideInFromRight()
{
    AppGlobals* globals = AppGlobals::getInstance();
    // Later arrivals use the layer's own slide.
    if (!globals->firstMenuEntry) {
        MenuLayer::slideInFromRight();
        return;
    }
    // The first arrival: the layer stays, only its buttons come in from the right.
    globals->firstMenuEntry = false;
    // Input stays off until the MoveTo ends, and then the CallFunc runs enableInput with its
    // policy and save checks.
    MenuLayer::disableInput();
    if (Node* buttons = getChildByTag(kButtonMenuTag)) {
        buttons->runAction(Sequence::create(
            MoveTo::create(kSlideSeconds, Vec2(menuscreen::winWidth() * 0.5f, buttons->getPositionY())),
            CallFunc::create([this] { enableInput(); }), nullptr));
    } else {
        enableInput();
    }
    // This path raises the slide counter itself.
    setSlideCounter(getSlideCounter() + 1);
}

// The policy is checked each time input returns, so the dialog keeps coming back until it is
// accepted.
void MainMenu::enableInput()
{
    MenuLayer::enableInput();
    if (preference(kAcceptPolicy) != 1) {
        showPolicyDialog();
    } else {
        // The slide is over and the buttons answer touches from this frame on: the moment a
        // start is measured to.
        log("%s", kTakesInputLine);
    }
    tellIfProgressCannotBeSaved();
}

namespace {

// What the notice says for each record that could not be saved: the title, the message (with
// the folder for its %s) and the word of the log line.
struct SaveNotice {
    const char* titleKey;
    const char* title;
    const char* messageKey;
    const char* message;
    const char* what;
};

// kProgress, and any value the switch does not match, gets the progress wording.
SaveNotice saveNoticeFor(datafiles::Record record)
{
    switch (record) {
    case datafiles::Record::kStatistics:
        return {localizekeys::kStatisticsSaveFailedTitle, "Statistics not saved",
                localizekeys::kStatisticsSaveFailed,
                "Your statistics can't be saved because the game can't write to this "
                "folder:\n%s",
                "statistics"};
    case datafiles::Record::kSettings:
        return {localizekeys::kSettingsSaveFailedTitle, "Settings not saved",
                localizekeys::kSettingsSaveFailed,
                "Your settings can't be saved because the game can't write to this folder:\n%s",
                "settings"};
    case datafiles::Record::kProgress:
        break;
    }
    return {localizekeys::kSaveFailedTitle, "Progress not saved", localizekeys::kSaveFailed,
            "Your progress can't be saved because the game can't write to this folder:\n%s",
            "progress"};
}

}  // namespace

void MainMenu::tellIfProgressCannotBeSaved()
{
    const datafiles::Unsaved unsaved = datafiles::takeUnsaved();
    // An empty folder means no write has failed.
    if (unsaved.folder.empty()) {
        return;
    }
    // A path has no spaces to wrap at: each "/" is a place the line may break.
    std::string breakable;
    // A zero-width space follows each slash, so "/a/b" becomes "/", space, "a/", space, "b" and
    // can wrap after any slash.
    for (char c : unsaved.folder) {
        breakable += c;
        if (c == '/') {
            breakable += "\u200B";
        }
    }
    const SaveNotice notice = saveNoticeFor(unsaved.record);
    LocalizeManager* texts = LocalizeManager::getInstance();
    // The folder fills the %s of the message, and the English text is passed as its default.
    const std::string message = summarytext::format(
        texts->getString(notice.messageKey, notice.message), {summarytext::text(breakable)});
    log("Told the player that %s cannot be saved: %s", notice.what, message.c_str());
    // This alert has a single OK button, and dialogDidDismiss has no branch for
    // kSaveProblemAlertTag, so closing it changes nothing.
    AlertView::create(this, kSaveProblemAlertTag, this,
                      texts->getString(notice.titleKey, notice.title), message,
                      texts->getString(kDlgOk, "OK"), "", "");
}

// The menu goes inactive first so no button works under the dialog, and only dialogDidDismiss
// makes it active again.
void MainMenu::showPolicyDialog()
{
    setActive(false);
    PolicyDialog::create(this, kPolicyDialogTag, this);
}

bool MainMenu::pressButton(const char* buttonName)
{
    // While the quit question is up every main button is ignored, with no click or report.
    if (exitAlertShown_) {
        return false;
    }
    menuscreen::click();
    menureport::button(kSelectEvent, buttonName);
    return true;
}

void MainMenu::goTo(int menuIndex)
{
    // The layer slides out to the left first, and the new screen is switched in only when the
    // slide ends.
    slideOutToLeftThen([this, menuIndex] { switchToMenu(menuIndex); });
}

void MainMenu::playButtonDidPress(Ref*)
{
    if (pressButton("Play Button")) {
        goTo(kScreenPlayMode);
    }
}

void MainMenu::puzzlesButtonDidPress(Ref*)
{
    if (pressButton("Puzzles Button")) {
        goTo(kScreenPuzzlesMode);
    }
}

void MainMenu::settingsButtonDidPress(Ref*)
{
    if (!pressButton("Settings Button")) {
        return;
    }
    // Opening settings before the theme alert was seen counts as seeing it: the mark and the
    // tooltip go, and kThemeAlert becomes 1.
    if (preference(kThemeAlert) != 1) {
        clearSettingsAlert();
    }
    goTo(kScreenSettings);
}

void MainMenu::quickLangButtonDidPress(Ref*)
{
    if (pressButton("Language Button")) {
        goTo(kScreenLanguage);
    }
}

void MainMenu::gameCenterButtonDidPress(Ref*)
{
    if (exitAlertShown_) {
        return;
    }
    // Until achievementsDidClose clears it, this flag makes onKeyBack swallow one back key instead
    // of asking to quit.
    ignoreNextBackKey_ = true;
    pressButton("Game Center Button");
    removeAlertViews();
    // The screen is modal: the menu takes no input under it. It handles its own back key and
    // back button, so none is left over for this menu to swallow when it closes.
    setActive(false);
    // When showAchievements returns false, the close handler runs at once, so input never stays
    // off without a screen open.
    if (!GCManager::getInstance()->showAchievements(
            life_.guard(std::function<void()>([this] { achievementsDidClose(); })))) {
        achievementsDidClose();
    }
}

void MainMenu::achievementsDidClose()
{
    ignoreNextBackKey_ = false;
    setActive(true);
}

void MainMenu::dailyRewardButtonDidPress(Ref*)
{
    if (pressButton("Daily Reward Button")) {
        // The dialog opens on the current reward index inside the main-menu panel frame.
        DailyRewardDialog::create(this, RetentionManager::getInstance()->getRewardIndex(),
                                  DailyRewardDialog::kMainMenuPanelFrame);
    }
}

void MainMenu::onKeyBack()
{
    // The first back key after achievements opened only clears the flag, and further back keys do
    // nothing while the question is shown.
    if (ignoreNextBackKey_) {
        ignoreNextBackKey_ = false;
        return;
    }
    if (exitAlertShown_) {
        return;
    }
    setActive(false);
    showExitConfirmation("");
    exitAlertShown_ = true;
}

std::string MainMenu::exitQuestion(const std::string& text, const std::string& separator)
{
    // A language that names the game before its verb cannot end on the name: its text is
    // the whole question, and appending the name would name the game twice.
    if (text.find(kGameName) != std::string::npos) {
        return text;
    }
    return text + separator + kGameName + "?";
}

// The separator is empty from the back key and a single space when the policy dialog asks to quit.
void MainMenu::showExitConfirmation(const std::string& separator)
{
    LocalizeManager* texts = LocalizeManager::getInstance();
    const std::string message =
        exitQuestion(texts->getString(kDlgExitConfirm, "Are you sure you want to exit "), separator);
    AlertView::create(this, kExitAlertTag, this, "", message, texts->getString(kDlgYes, "Yes"),
                      texts->getString(kDlgNo, "No"), "");
}

void MainMenu::dialogDidDismiss(int tag, int result)
{
    // For the policy dialog, result 0 stores acceptance and shows the settings alert as initMenus
    // would, and result 3 asks to quit. Any other result leaves the menu inactive, as
    // showPolicyDialog left it.
    if (tag == kPolicyDialogTag) {
        if (result == 0) {
            setPreference(kAcceptPolicy, 1);
            setActive(true);
            if (preference(kThemeAlert) != 1) {
                showSettingsAlert();
                if (!AppGlobals::getInstance()->menuTooltipDismissed) {
                    showTooltip();
                }
            }
        } else if (result == 3) {
            showExitConfirmation(" ");
        }
        return;
    }
    // For the exit alert, result 0 quits and result 1 returns to the menu, or to the policy dialog
    // while it is not accepted. The flag clears for any result.
    if (tag == kExitAlertTag) {
        exitAlertShown_ = false;
        if (result == 0) {
            Director::getInstance()->end();
        } else if (result == 1) {
            if (preference(kAcceptPolicy) == 1) {
                setActive(true);
            } else {
                showPolicyDialog();
            }
        }
    }
}

void MainMenu::retentionDidUpdate(const std::string& event)
{
    if (event != kRewardActivated && event != kRewardDeactivated) {
        return;
    }
    // Actions are stopped and rotation reset on both paths so the effects never stack.
    for (Node* node : std::vector<Node*>{dailyRewardItem_, rayEffect_}) {
        if (node != nullptr) {
            node->stopAllActions();
            node->setRotation(0);
        }
    }
    // Activated restarts the rays and the wiggle and shows both. Deactivated hides only the rays,
    // at opacity 150, and leaves the button shown.
    if (event == kRewardActivated) {
        menueffects::turnRays(rayEffect_);
        menueffects::wiggle(dailyRewardItem_);
        if (rayEffect_ != nullptr) {
            rayEffect_->setVisible(true);
        }
        if (dailyRewardItem_ != nullptr) {
            dailyRewardItem_->setVisible(true);
        }
    } else if (rayEffect_ != nullptr) {
        rayEffect_->setOpacity(150);
        rayEffect_->setVisible(false);
    }
}

void MainMenu::removeAlertViews()
{
    // Alerts are gathered first and removed afterwards, because removing a child while looping
    // over getChildren would change the list under the loop.
    std::vector<Node*> alerts;
    for (Node* child : getChildren()) {
        if (dynamic_cast<AlertView*>(child) != nullptr) {
            alerts.push_back(child);
        }
    }
    for (Node* alert : alerts) {
        removeChild(alert, true);
    }
}

void MainMenu::showSettingsAlert()
{
    if (Node* buttons = getChildByTag(kButtonMenuTag)) {
        menueffects::showAlertMark(buttons->getChildByTag(kSettingsTag), kSettingsAlertTag);
    }
}

void MainMenu::showTooltip()
{
    auto* buttons = dynamic_cast<Menu*>(getChildByTag(kButtonMenuTag));
    if (buttons == nullptr) {
        return;
    }
    // The text size is 10 on tablets and 11 otherwise. Both of the tooltip's callbacks end in
    // hideTooltip, which marks it dismissed in AppGlobals.
    menueffects::showTooltip(
        buttons, buttons->getChildByTag(kSettingsTag), kTooltipTag, localizekeys::kSettingsTooltip,
        kTooltipText, menuscreen::isTablet() ? 10 : 11, [this] { tooltipButtonDidPress(nullptr); },
        [this] { hideTooltip(); });
}

void MainMenu::hideTooltip()
{
    menueffects::hideTooltip(dynamic_cast<Menu*>(getChildByTag(kButtonMenuTag)), kTooltipTag);
    AppGlobals::getInstance()->menuTooltipDismissed = true;
}

void MainMenu::tooltipButtonDidPress(Ref*)
{
    menuscreen::click();
    hideTooltip();
}

void MainMenu::clearSettingsAlert()
{
    if (Node* buttons = getChildByTag(kButtonMenuTag)) {
        menueffects::hideAlertMark(buttons->getChildByTag(kSettingsTag), kSettingsAlertTag);
    }
    // Storing 1 stops the alert from showing again from initMenus or from the policy dialog.
    setPreference(kThemeAlert, 1);
    hideTooltip();
}

void MainMenu::checkVersion()
{
    AppGlobals* globals = AppGlobals::getInstance();
    const uint32_t current = static_cast<uint32_t>(globals->getVersionNumber());
    // Versions pack four parts into one int and are compared unsigned. A saved 0x01030500 is above
    // kResetVersion, so it skips the reset, but it is below kHintCapVersion, so more than 5 hint
    // points drop to 5.
    const uint32_t previous = static_cast<uint32_t>(globals->savedVersion);
    log("Parvolux current version: %08x", current);
    log("Parvolux previous version: %08x", previous);
    const bool oldSaves =
        globals->isWritableFileExist("challenge.mvs") || globals->isWritableFileExist("relax.mvs");
    log("Parvolux old save files exists: %s", oldSaves ? "Yes" : "No");

    if (previous < current) {
        repairOriginalCounters();
        // Data from 1 up to kResetVersion, or any old .mvs save, clears all statistics, shows the
        // update alert and stores the version, and the hint cap is skipped. A saved 0 is excluded
        // here.
        if ((previous >= 1 && previous <= static_cast<uint32_t>(kResetVersion)) || oldSaves) {
            if (globals->statistics != nullptr) {
                globals->statistics->resetAll();
            }
            LocalizeManager* texts = LocalizeManager::getInstance();
            AlertView::create(
                this, kUpdateAlertTag, this, texts->getString(kDlgUpdate, "Update"),
                texts->getString(kDlgUpdateDesc,
                                 "There is a previous version of the game detected. Saved data "
                                 "have to be updated. Please wait while the updating is in "
                                 "progress. This will only happen once."),
                texts->getString(kDlgOk, "OK"), "", "");
            globals->updateSavedVersion();
            return;
        }
        if (previous < static_cast<uint32_t>(kHintCapVersion)) {
            if (PlayerProfile* profile = globals->getCurrentProfile()) {
                if (profile->getHintPoints() > kHintCap) {
                    profile->setHintPoints(kHintCap);
                }
            }
        }
        globals->updateSavedVersion();
    }
    // previous still holds the value read above, so a saved version of 0 clears statistics even
    // after the version was stored, counters just repaired included.
    if (previous == 0 && globals->statistics != nullptr) {
        globals->statistics->resetAll();
    }
}

void MainMenu::repairOriginalCounters()
{
    Statistics* statistics = AppGlobals::getInstance()->statistics;
    if (statistics == nullptr) {
        return;
    }
    static constexpr const char* kCounters[] = {"relax.original.count", "challenge.original.count"};
    // Each counter is filled only while it reads 0, from the recorded original-pack puzzles.
    // kCounters is indexed by mode, so the loop's modes must be 0 and 1.
    for (int mode = kPlayModeRelax; mode <= kPlayModeChallenge; ++mode) {
        if (statistics->getValue(kCounters[mode]) == 0) {
            statistics->setValue(kCounters[mode], countRecordedPuzzles(kPackOriginal, mode));
            if (mode == kPlayModeRelax) {
                log("cal");
            }
        }
    }
}
