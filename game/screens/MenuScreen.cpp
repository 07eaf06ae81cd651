/*
 * Helpers every menu screen shares: the last step of init, the click sound, the window size,
 * sprite lookup with logging, the tablet check and a tag-based show and hide.
 */
#include "game/screens/MenuScreen.h"

#include "engine/foundation/Director.h"
#include "engine/foundation/Log.h"
#include "engine/scene/Sprite.h"
#include "game/data/AppGlobals.h"
#include "game/ui/MenuLayer.h"
#include "game/ui/UiEnvironment.h"

using namespace engine;

namespace menuscreen {

bool finishInit(MenuLayer* screen)
{
    screen->setKeyboardEnabled(true);
    // x is set to the visible width, so the screen's left edge starts at the right edge of the
    // view.
    screen->setPosition(Vec2(Director::getInstance()->getVisibleSize().width, 0));
    screen->setSlideCounter(-1);
    // Always true, so it can end an init's && chain.
    return true;
}

void click()
{
    AppGlobals::getInstance()->playSoundEffect(kClickSound);
}

float winWidth()
{
    return Director::getInstance()->getWinSize().width;
}

float winHeight()
{
    return Director::getInstance()->getWinSize().height;
}

Sprite* sprite(const std::string& frameName)
{
    Sprite* made = Sprite::createWithSpriteFrameName(frameName);
    // The null still reaches the caller, which must check it.
    if (made == nullptr) {
        log("menuscreen::sprite: no sprite frame %s", frameName.c_str());
    }
    return made;
}

bool isTablet()
{
    return uienv::isTablet();
}

void showChild(Node* parent, int tag, bool visible)
{
    if (parent == nullptr) {
        return;
    }
    if (Node* child = parent->getChildByTag(tag)) {
        child->setVisible(visible);
    }
}

}  // namespace menuscreen
