#pragma once

#include "engine/platform/ApplicationProtocol.h"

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

    void setAnimationInterval(float interval) override;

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
};

}  // namespace engine
