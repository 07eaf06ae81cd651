/*
 * Starts play from the menus by wrapping the new scene in a fade and handing it to the director.
 */
#include "game/screens/MenuNavigation.h"

#include "engine/foundation/Director.h"
#include "engine/scene/TransitionFade.h"
#include "game/play/Game.h"
#include "game/play/IngameTutorial.h"

using namespace engine;

namespace menunav {

namespace {

// A null scene or a failed transition leaves the running menu scene in place.
void fadeTo(Scene* scene)
{
    if (scene == nullptr) {
        return;
    }
    if (TransitionScene* fade = TransitionFade::create(kFadeSeconds, scene)) {
        Director::getInstance()->replaceScene(fade);
    }
}

}  // namespace

void startGame()
{
    fadeTo(Game::createScene());
}

void startTutorial()
{
    fadeTo(IngameTutorial::createScene());
}

}  // namespace menunav
