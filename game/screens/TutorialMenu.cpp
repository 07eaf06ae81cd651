/*
 * Runs the tutorial screen and its relax-and-challenge chooser, and the credits screen.
 * TutorialMenu places an InGameTutorialModeMenu, built without the fixed-block item, under its
 * navigation bar, with itself as the chooser's delegate. A relax or challenge press clicks,
 * reports, slides the screen out to the left, and only then sets the mode and starts the tutorial.
 * On both screens the back key slides right to the settings.
 */
#include "game/screens/TutorialMenu.h"

#include "game/data/AppGlobals.h"
#include "game/data/LocalizeManager.h"
#include "game/data/LocalizeStringId.h"
#include "game/data/PlayMode.h"
#include "game/data/PlayerProfile.h"
#include "game/screens/MenuIndex.h"
#include "game/screens/MenuNavigation.h"
#include "game/screens/MenuReports.h"
#include "game/screens/MenuScreen.h"

#include <new>

using namespace engine;

namespace {

constexpr const char* kSelectEvent = "Tutorial Mode Select";

}  // namespace

InGameTutorialModeMenu* InGameTutorialModeMenu::create(GameModeMenuDelegate* delegate,
                                                       bool withFixedBlock)
{
    auto* menu = new (std::nothrow) InGameTutorialModeMenu();
    // The object is freed if init fails and returned autoreleased if it succeeds.
    if (menu != nullptr && menu->init(delegate, withFixedBlock)) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

TutorialMenu* TutorialMenu::create()
{
    auto* screen = new (std::nothrow) TutorialMenu();
    if (screen != nullptr && screen->init()) {
        screen->autorelease();
        return screen;
    }
    delete screen;
    return nullptr;
}

bool TutorialMenu::init()
{
    // finishInit runs only after Layer::init succeeds.
    return Layer::init() && menuscreen::finishInit(this);
}

void TutorialMenu::initMenus()
{
    if (!areMenusBuilt()) {
        addNavigationBar(LocalizeManager::getInstance()->getString(kMenuTutorial, "Tutorial"),
                         kMenuTutorial);
        // false leaves out the fixed-block item, so the daily-puzzle press never comes from this
        // chooser.
        if (GameModeMenu* chooser = InGameTutorialModeMenu::create(this, false)) {
            setMainMenu(chooser);
            addChild(chooser);
        }
    }
    MenuLayer::initMenus();
}

void TutorialMenu::onEnter()
{
    MenuLayer::onEnter();
    menureport::screenEntered("Tutorial Mode Select Screen");
}

void TutorialMenu::onKeyBack()
{
    menureport::button(kSelectEvent, "Back Button");
    slideOutToRightThen([this] { switchToMenu(kScreenSettings); });
}

void TutorialMenu::pressMode(const char* buttonName, int mode)
{
    menuscreen::click();
    menureport::button(kSelectEvent, buttonName);
    // mode is captured by value because the lambda runs after the slide ends.
    slideOutToLeftThen([this, mode] { startTutorial(mode); });
}

void TutorialMenu::gameModeMenuRelaxDidPress()
{
    pressMode("Relax Button", kPlayModeRelax);
}

void TutorialMenu::gameModeMenuChallengeDidPress()
{
    pressMode("Challenge Button", kPlayModeChallenge);
}

void TutorialMenu::gameModeMenuDailyPuzzleDidPress()
{
    // The chooser here has no fixed-block item.
}

void TutorialMenu::startTutorial(int mode)
{
    AppGlobals* globals = AppGlobals::getInstance();
    PlayerProfile* profile = globals->getCurrentProfile();
    // Without a profile, neither mode is set and the tutorial doesn't start.
    if (profile == nullptr) {
        return;
    }
    profile->setMode(mode);
    globals->menuPlayMode = mode;
    // The tutorial origin stays as the settings screen set it, so the tutorial ends there.
    menunav::startTutorial();
}

CreditsMenu* CreditsMenu::create()
{
    auto* screen = new (std::nothrow) CreditsMenu();
    if (screen != nullptr && screen->init()) {
        screen->autorelease();
        return screen;
    }
    delete screen;
    return nullptr;
}

bool CreditsMenu::init()
{
    return Layer::init() && menuscreen::finishInit(this);
}

void CreditsMenu::initMenus()
{
    if (!areMenusBuilt()) {
        addNavigationBar(LocalizeManager::getInstance()->getString(kMenuCredits, "Credits"),
                         kMenuCredits);
    }
    MenuLayer::initMenus();
}

void CreditsMenu::onEnter()
{
    MenuLayer::onEnter();
    // Reported with empty parameters.
    menureport::event("Credits Menu", "");
}

void CreditsMenu::onKeyBack()
{
    slideOutToRightThen([this] { switchToMenu(kScreenSettings); });
}
