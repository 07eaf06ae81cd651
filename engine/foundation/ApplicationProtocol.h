#pragma once

#include "engine/foundation/LanguageType.h"

#include <string>

namespace engine {

// Why the frame interval changes; the frame driver may treat the director's pause apart.
enum class SetIntervalReason : int {
    BY_GAME = 0,
    BY_ENGINE = 1,
    BY_DIRECTOR_PAUSE = 4,
};

// What the engine asks of and tells the application: the game's launch, background and
// foreground handlers, the frame interval and the platform's facts.
class ApplicationProtocol {
public:
    // Codes of getTargetPlatform.
    enum class Platform { IPHONE = 4, IPAD = 5 };

    // Clears the shared application and destroys the autorelease pools.
    virtual ~ApplicationProtocol();

    // The game's set-up; false stops the start-up.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // Seconds per frame.
    virtual void setAnimationInterval(float interval) = 0;
    virtual void setAnimationIntervalForReason(float interval, SetIntervalReason reason) = 0;
    // The game sets the GL context attributes here, before the view is made.
    virtual void initGLContextAttrs() {}

    virtual LanguageType getCurrentLanguage() = 0;
    // The two-letter ISO 639-1 code of the user's language.
    virtual const char* getCurrentLanguageCode() = 0;
    virtual Platform getTargetPlatform() = 0;
    virtual std::string getVersion() = 0;
    virtual bool openURL(const std::string& url) = 0;
};

}  // namespace engine
