/*
 * Builds the first screen and drives start-up. init lays out a white layer, the logo, the
 * localized notice and a tagged loading bar. onEnter starts the bar on the sheet list.
 * imagesLoaded runs the boot sequence and, when data sync is on, waits for the cloud statistics.
 * goToMenu then fades to the menus, once.
 */
#include "game/app/Splash.h"

#include "engine/foundation/Director.h"
#include "engine/foundation/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TransitionFade.h"
#include "game/data/AppGlobals.h"
#include "game/data/LocalizeManager.h"
#include "game/data/StorageManager.h"
#include "game/screens/MenuScene.h"
#include "game/services/AnalyticsManager.h"
#include "game/ui/LoadingBar.h"

#include <new>

using engine::Director;
using engine::Vec2;

engine::Scene* Splash::createScene()
{
    engine::Scene* scene = engine::Scene::create();
    Splash* splash = Splash::create();
    if (scene == nullptr || splash == nullptr) {
        return nullptr;
    }
    scene->addChild(splash);
    return scene;
}

Splash* Splash::create()
{
    // nothrow new makes a failed allocation a null return; a failed init deletes the object before
    // it is ever autoreleased.
    auto* splash = new (std::nothrow) Splash();
    if (splash != nullptr && splash->init()) {
        splash->autorelease();
        return splash;
    }
    delete splash;
    return nullptr;
}

std::vector<std::string> Splash::getSheetList()
{
    return {"common-0.plist", "common-1.plist", "common-2.plist", "common-3.plist",
            "common-4.plist", "common-5.plist", "common-6.plist"};
}

bool Splash::init()
{
    if (!engine::Layer::init()) {
        return false;
    }
    setTag(kTag);
    const engine::Size window = Director::getInstance()->getWinSize();
    addChild(engine::LayerColor::create(engine::Color4B(255, 255, 255, 255)));

    // The art only decorates; a missing file leaves the screen white, never stuck.
    if (engine::Sprite* logo = engine::Sprite::create(kLogoFile)) {
        logo->setPosition(Vec2(window.width / 2.0f, window.height / 2.0f));
        addChild(logo, 0);
    } else {
        engine::log("Splash::init: no %s", kLogoFile);
    }
    const std::string notice = LocalizeManager::getInstance()->getString(kNoticeKey,
                                                                          kNoticeFallback);
    if (engine::Label* label =
            engine::Label::createWithSystemFont(notice, "Helvetica", kNoticeFontSize)) {
        label->setPosition(Vec2(window.width / 2.0f, kNoticeY));
        label->setColor(engine::Color3B(0, 0, 0));
        addChild(label, 1);
    }
    LoadingBar* bar = LoadingBar::create();
    if (bar == nullptr) {
        // Only the bar's callback leads on to the menus, so without a bar the splash would never
        // leave and is refused instead.
        return false;
    }
    bar->setPosition(Vec2(window.width / 2.0f, kBarY));
    // The tag is how onEnter finds the bar again.
    addChild(bar, 1, kLoadingBarTag);
    return true;
}

void Splash::onEnter()
{
    PVLayer::onEnter();
    AnalyticsManager::getInstance()->logEventWithoutParameters("Splash Screen");
    auto* bar = dynamic_cast<LoadingBar*>(getChildByTag(kLoadingBarTag));
    if (bar != nullptr) {
        bar->startLoading(getSheetList(), [this] { imagesLoaded(); });
    }
}

void Splash::imagesLoaded()
{
    AppGlobals* globals = AppGlobals::getInstance();
    globals->runBootSequence();
    if (!globals->isDataSyncEnabled()) {
        goToMenu();
        return;
    }
    // The storage always answers (on the main thread); the splash waits for it.
    retain();
    StorageManager::getInstance()->loadStatistics([this](int /*result*/) {
        goToMenu();
        // goToMenu runs first, while the extra reference still keeps this alive.
        release();
    });
}

void Splash::goToMenu()
{
    // Any second call returns here. leaving_ is set even when the menus cannot be made, so that
    // failure is not retried.
    if (leaving_) {
        return;
    }
    leaving_ = true;
    engine::Scene* next = MenuScene::create();
    if (next == nullptr) {
        engine::log("Splash::goToMenu: cannot make the menus");
        return;
    }
    Director::getInstance()->replaceScene(engine::TransitionFade::create(kFadeSeconds, next));
}
