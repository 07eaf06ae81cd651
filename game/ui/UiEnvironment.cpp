/*
 * Thin bridges from the UI kit to the game's global services and the engine application. Sound,
 * first-entry state, safe-area inset and analytics are forwarded to their owners. The tablet test
 * reads the application's target platform, and frameSprite falls back to an empty node when the
 * frame is missing.
 */
#include "game/ui/UiEnvironment.h"

#include "engine/foundation/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/Sprite.h"
#include "game/data/AppGlobals.h"
#include "game/data/DeviceServices.h"
#include "game/services/AnalyticsManager.h"

namespace uienv {

bool playSoundEffect(const std::string& file)
{
    return AppGlobals::getInstance()->playSoundEffect(file);
}

bool isFirstMenuEntry()
{
    return AppGlobals::getInstance()->firstMenuEntry;
}

int safeAreaTopInset()
{
    return getSafeAreaTopInset();
}

bool isTablet()
{
    engine::Application* application = engine::Application::getInstance();
    // A missing application counts as not a tablet.
    return application != nullptr &&
           application->getTargetPlatform() == engine::Application::Platform::IPAD;
}

void logEvent(const std::string& event, const std::string& parameter, const std::string& value)
{
    // The single parameter is wrapped in braces to form the parameter string the analytics manager
    // receives.
    const std::string parameters = "{" + makeEventParameter(parameter.c_str(), value.c_str()) + "}";
    AnalyticsManager::getInstance()->logEvent(event.c_str(), parameters.c_str());
}

engine::Node* frameSprite(const std::string& frameName)
{
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frameName);
    if (sprite != nullptr) {
        return sprite;
    }
    engine::log("uienv::frameSprite: no sprite frame %s; an empty node stands in",
                frameName.c_str());
    // The empty node has zero size, so callers that centre children on its content size put them
    // at its origin.
    return engine::Node::create();
}

}  // namespace uienv
