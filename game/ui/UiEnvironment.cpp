#include "game/ui/UiEnvironment.h"

#include "engine/foundation/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/Sprite.h"

namespace uienv {

// TO WIRE: AppGlobals::getInstance()->playSoundEffect(file) once the game's global state lands.
bool playSoundEffect(const std::string& file)
{
    (void)file;
    return false;
}

// TO WIRE: AppGlobals' firstMenuEntry flag once the game's global state lands.
bool isFirstMenuEntry()
{
    return false;
}

// TO WIRE: the platform layer's getSafeAreaTopInset once the device services land.
int safeAreaTopInset()
{
    return 0;
}

bool isTablet()
{
    engine::Application* application = engine::Application::getInstance();
    return application != nullptr &&
           application->getTargetPlatform() == engine::Application::Platform::IPAD;
}

// TO WIRE: AnalyticsManager::logEvent with makeEventParameter once analytics lands.
void logEvent(const std::string& event, const std::string& parameter, const std::string& value)
{
    (void)event;
    (void)parameter;
    (void)value;
}

engine::Node* frameSprite(const std::string& frameName)
{
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frameName);
    if (sprite != nullptr) {
        return sprite;
    }
    engine::log("uienv::frameSprite: no sprite frame %s; an empty node stands in",
                frameName.c_str());
    return engine::Node::create();
}

}  // namespace uienv
