#pragma once

#include "engine/foundation/ApplicationProtocol.h"

#include <string>

namespace engine {

// The engine's application singleton. The game derives its delegate from it and provides the
// launch, background and foreground handlers.
class Application : public ApplicationProtocol {
public:
    // The shared application: null before one is made and after it is gone.
    static Application* getInstance();

    // Calls applicationDidFinishLaunching and, when it succeeds, starts the frame driver and runs
    // frames until the program is told to end. Returns the process exit status.
    int run();
    // The whole start-up: reads the launch options (see LaunchOptions), makes the window for the
    // simulated device with the game's context attributes, hands it to the director and runs.
    int run(int argc, const char* const* argv);

    void setAnimationInterval(float interval) override;
    // The reason does not change how frames are driven.
    void setAnimationIntervalForReason(float interval, SetIntervalReason reason) override;

    LanguageType getCurrentLanguage() override;
    const char* getCurrentLanguageCode() override;
    Platform getTargetPlatform() override;
    std::string getVersion() override;
    // Only http, https and mailto addresses, handed to the desktop's opener; logged instead when
    // headless.
    bool openURL(const std::string& url) override;

    virtual void applicationScreenSizeChanged(int width, int height);

    // The language code of a POSIX locale name ("pt_BR.UTF-8" -> "pt"); "en" for C and POSIX.
    static std::string languageCodeFromLocale(const std::string& locale);
    static bool isOpenableURL(const std::string& url);

protected:
    Application();
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
};

}  // namespace engine
