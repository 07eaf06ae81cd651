/*
 * Builds the menu scene: a background stretched to the window, with a multiplex of all fourteen
 * screens in MenuIndex order added above it. On the first arrival, buildNextAhead builds the
 * screens behind the main menu one a frame while the scene fades in; on later arrivals,
 * initAllMenus builds them all at once. initAllMenus also finishes whatever the frame-by-frame
 * build has left, from its current index down. A static initializer hands the menu scene maker and
 * the achievement presenters to the lower layers.
 */
#include "game/screens/MenuScene.h"

#include "engine/foundation/Director.h"
#include "engine/foundation/Log.h"
#include "engine/scene/Sprite.h"
#include "game/data/AppGlobals.h"
#include "game/play/Achievements.h"
#include "game/play/LeavePlay.h"
#include "game/screens/AchievementBanner.h"
#include "game/screens/AchievementsMenu.h"
#include "game/screens/AdvancedSettingsMenu.h"
#include "game/screens/LanguageMenu.h"
#include "game/screens/MainMenu.h"
#include "game/screens/MenuIndex.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/PlayModeMenu.h"
#include "game/screens/PuzzleMenu.h"
#include "game/screens/PuzzlePackMenu.h"
#include "game/screens/PuzzleSubpackMenu.h"
#include "game/screens/SettingsMenu.h"
#include "game/screens/StatisticsMenu.h"
#include "game/screens/ThemesMenu.h"
#include "game/screens/TutorialMenu.h"
#include "game/services/GCManager_ios.h"
#include "game/ui/MenuLayer.h"

#include <new>

using namespace engine;

MultiplexMenu* MultiplexMenu::create(const Vector<Layer*>& layers)
{
    // A nothrow new returns null instead of throwing; a failed init deletes the half-made object.
    auto* multiplex = new (std::nothrow) MultiplexMenu();
    if (multiplex != nullptr && multiplex->initWithArray(layers)) {
        multiplex->autorelease();
        return multiplex;
    }
    delete multiplex;
    return nullptr;
}

void MultiplexMenu::initAllMenus()
{
    const Vector<Layer*>& layers = getLayers();
    // While a build ahead is running, nextAhead_ is the next unbuilt screen, so the loop starts
    // there: with nextAhead_ at 5 it builds 5 down to 0. After the build ahead runs to its end,
    // nextAhead_ rests at 0, leaving only the main menu. At -1, every screen from the last is
    // visited.
    const int first = nextAhead_ >= 0 ? nextAhead_ : static_cast<int>(layers.size()) - 1;
    // Stopping the scheduled step first means no later frame repeats work this loop does.
    stopBuildingAhead();
    for (int i = first; i >= 0; --i) {
        if (auto* menu = dynamic_cast<MenuLayer*>(layers.at(i))) {
            menu->initMenus();
        }
    }
}

void MultiplexMenu::buildAhead()
{
    // With 14 screens this starts at 13; a list holding only the main menu schedules nothing.
    nextAhead_ = static_cast<int>(getLayers().size()) - 1;
    if (nextAhead_ > kScreenMain) {
        // An interval of 0 runs the step every frame.
        schedule(static_cast<SchedulerSelector>(&MultiplexMenu::buildNextAhead), 0.0f);
    }
}

void MultiplexMenu::buildNextAhead(float /*dt*/)
{
    // Builds one screen per call and moves down. Reaching index 0 unschedules the step but leaves
    // nextAhead_ at 0, so initAllMenus then builds only the main menu.
    if (nextAhead_ > kScreenMain) {
        if (MenuLayer* menu = getMenu(nextAhead_)) {
            menu->initMenus();
        }
        --nextAhead_;
    }
    if (nextAhead_ <= kScreenMain) {
        unschedule(static_cast<SchedulerSelector>(&MultiplexMenu::buildNextAhead));
    }
}

void MultiplexMenu::stopBuildingAhead()
{
    // -1 tells initAllMenus that no build ahead is pending.
    nextAhead_ = -1;
    unschedule(static_cast<SchedulerSelector>(&MultiplexMenu::buildNextAhead));
}

void MultiplexMenu::resetSlideCounter(int index)
{
    if (MenuLayer* menu = getMenu(index)) {
        menu->setSlideCounter(0);
    }
}

MenuLayer* MultiplexMenu::getMenu(int index) const
{
    const Vector<Layer*>& layers = getLayers();
    // Out-of-range indexes, and layers that are not MenuLayer, give null.
    if (index < 0 || index >= static_cast<int>(layers.size())) {
        return nullptr;
    }
    return dynamic_cast<MenuLayer*>(layers.at(index));
}

namespace {

// Play and the game service sit below the menus and can't name them: the menus hand them their
// maker and presenters as the program loads, as a back-end registers its create function.
[[maybe_unused]] const bool menuSceneMakerInstalled = [] {
    leaveplay::setMenuSceneMaker([]() -> engine::Scene* { return MenuScene::create(); });
    GCManager_ios::setPresenters(
        [](const std::string& identifier) {
            achievements::Achievement achievement = achievements::kCount;
            // An identifier that names no achievement shows no banner.
            if (achievements::fromIdentifier(identifier, &achievement)) {
                AchievementBanner::announce(achievement);
            }
        },
        [](std::function<void()> onClosed) {
            // The achievements screen is added to whichever scene is running. False tells the
            // caller that nothing was shown, for example when no scene is running.
            engine::Scene* scene = Director::getInstance()->getRunningScene();
            AchievementsMenu* screen =
                scene != nullptr ? AchievementsMenu::create(std::move(onClosed)) : nullptr;
            if (screen == nullptr) {
                return false;
            }
            scene->addChild(screen, AchievementsMenu::kZOrder);
            return true;
        });
    return true;
}();

}  // namespace

MenuScene* MenuScene::create()
{
    auto* scene = new (std::nothrow) MenuScene();
    if (scene != nullptr && scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

namespace {

// The screens in MenuIndex order; a screen that cannot be made leaves the list short, which
// the scene refuses.
Vector<Layer*> createScreens()
{
    Vector<Layer*> screens;
    // Every screen is created before any check, so a failure at any index returns the empty list
    // after all fourteen creates have run.
    Layer* made[kScreenCount] = {
        MainMenu::create(),
        PlayModeMenu::create(),
        PuzzlesModeMenu::create(),
        PuzzlePackMenu::create(),
        PuzzleSubpackMenu::create(),
        PuzzleMenu::create(kPuzzleMenuSubPack),
        PuzzleMenu::create(kPuzzleMenuFixedBlock),
        SettingsMenu::create(),
        LanguageMenu::create(),
        ThemesMenu::create(),
        CreditsMenu::create(),
        StatisticsMenu::create(),
        TutorialMenu::create(),
        AdvancedSettingsMenu::create(),
    };
    for (int i = 0; i < kScreenCount; ++i) {
        if (made[i] == nullptr) {
            log("MenuScene::init: cannot make screen %d", i);
            return Vector<Layer*>();
        }
        screens.pushBack(made[i]);
    }
    return screens;
}

}  // namespace

bool MenuScene::init()
{
    if (!Scene::init()) {
        return false;
    }
    setTag(kSceneTag);

    const Size win = Director::getInstance()->getWinSize();
    // A missing background frame leaves the scene without a background; the screens are still
    // built.
    if (Sprite* background = menuscreen::sprite(kBackgroundFrame)) {
        background->setPosition(Vec2(win.width / 2, win.height / 2));
        fitBackground(background, win);
        addChild(background, 0);
    }

    Vector<Layer*> screens = createScreens();
    MultiplexMenu* multiplex = MultiplexMenu::create(screens);
    if (multiplex == nullptr) {
        return false;
    }

    AppGlobals* globals = AppGlobals::getInstance();
    // The slide counters set here are 1 for the main and puzzles-mode screens, 0 for the pack list
    // and -1 for the sub-pack list.
    if (globals->startMenu == kScreenPackList) {
        // Back from the pause dialog to the pack list: the screens on the way back to the main
        // menu enter from the left.
        static constexpr int kPresets[][2] = {
            {kScreenMain, 1}, {kScreenPuzzlesMode, 1}, {kScreenPackList, 0}, {kScreenSubPackList, -1}};
        for (const auto& preset : kPresets) {
            if (MenuLayer* menu = multiplex->getMenu(preset[0])) {
                menu->setSlideCounter(preset[1]);
            }
        }
    }
    // Later arrivals build every screen now; the first arrival spreads the work over frames.
    if (!globals->firstMenuEntry) {
        multiplex->initAllMenus();
    } else {
        multiplex->buildAhead();
    }
    // The multiplex already shows layer 0, so the main menu or an out-of-range index causes no
    // switch.
    if (globals->startMenu > kScreenMain && globals->startMenu < kScreenCount) {
        multiplex->switchTo(globals->startMenu);
    }
    addChild(multiplex, 1, kMultiplexTag);
    return true;
}

void MenuScene::fitBackground(Node* background, const Size& window)
{
    const Size content = background->getContentSize();
    // Worked: a 320-wide background in a 480-wide window gets scaleX 1.5. A zero width is skipped,
    // which also avoids dividing by it.
    if (content.width > 0 && content.width < window.width) {
        background->setScaleX(window.width / content.width);
    }
    if (content.height > 0 && content.height < window.height) {
        background->setScaleY(window.height / content.height);
    }
}

MultiplexMenu* MenuScene::getMultiplex() const
{
    // Null when no child has the multiplex tag or that child is of another type.
    return dynamic_cast<MultiplexMenu*>(getChildByTag(kMultiplexTag));
}
