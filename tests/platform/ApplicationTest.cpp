/*
 * Tests Application: it is registered as the shared instance only while it lives, and a language
 * code comes from a locale string. Platform facts follow SimulatedDevice options, only web and
 * mail addresses may be opened, and a failed launch leaves the main loop stopped.
 */
#include "engine/platform/Application.h"
#include "engine/platform/linux/DirectorCaller.h"
#include "engine/platform/linux/SimulatedDevice.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Counts calls to applicationDidFinishLaunching and returns launchResult, so a test can make the
// launch fail.
class TestApplication : public Application {
public:
    bool launchResult = true;
    int launches = 0;
    bool applicationDidFinishLaunching() override
    {
        ++launches;
        return launchResult;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

}  // namespace

TEST(Application, IsTheSharedApplicationWhileItLives)
{
    // No instance exists before or after the scoped app, so registration is tied to its lifetime.
    EXPECT_EQ(nullptr, Application::getInstance());
    {
        TestApplication app;
        EXPECT_EQ(&app, Application::getInstance());
    }
    EXPECT_EQ(nullptr, Application::getInstance());
}

TEST(Application, LanguageCodeComesFromTheLocale)
{
    struct Case {
        const char* locale;
        const char* code;
    };
    // The code is the first two letters before any '_', '.', '@', '-' or ':' ("fil_PH" gives
    // "fi"); "C", "POSIX" and an empty string give "en".
    const Case cases[] = {
        {"pt_BR.UTF-8", "pt"}, {"pt", "pt"}, {"de_DE@euro", "de"},  {"zh-Hans", "zh"}, {"C", "en"},
        {"POSIX", "en"},       {"", "en"},   {"fr_CA:fr:en", "fr"}, {"fil_PH", "fi"}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.code, Application::languageCodeFromLocale(c.locale)) << c.locale;
    }
}

TEST(Application, PlatformFactsFollowTheSimulatedDevice)
{
    TestApplication app;
    // SimulatedDevice options are global, so they are saved and restored around the change; a
    // tablet reports IPAD and the default reports IPHONE.
    const LaunchOptions saved = SimulatedDevice::options();
    LaunchOptions tablet;
    tablet.device = LaunchOptions::DeviceKind::kTablet;
    SimulatedDevice::setOptions(tablet);
    EXPECT_EQ(ApplicationProtocol::Platform::IPAD, app.getTargetPlatform());
    SimulatedDevice::setOptions(LaunchOptions());
    EXPECT_EQ(ApplicationProtocol::Platform::IPHONE, app.getTargetPlatform());
    SimulatedDevice::setOptions(saved);
    EXPECT_EQ(PARVOLUX_VERSION, app.getVersion());
}

TEST(Application, OnlyWebAndMailAddressesOpen)
{
    struct Case {
        const char* url;
        bool openable;
    };
    // Only http or https with a host, and mailto, are allowed, and the scheme's case doesn't
    // matter; spaces, line feeds, a leading dash and other schemes are refused.
    const Case cases[] = {{"https://example.org/support", true},
                          {"HTTP://example.org", true},
                          {"mailto:help@example.org", true},
                          {"https://", false},
                          {"file:///etc/passwd", false},
                          {"javascript:alert(1)", false},
                          {"https://a.org/x y", false},
                          {"https://a.org/\n--help", false},
                          {"-https://a.org", false},
                          {"", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.openable, Application::isOpenableURL(c.url)) << c.url;
    }
    TestApplication app;
    LaunchOptions headless;
    headless.headless = true;
    const LaunchOptions saved = SimulatedDevice::options();
    // In headless mode openURL logs the address. The capture checks that the allowed URL was
    // logged and that the refused one logged "refused" exactly once.
    SimulatedDevice::setOptions(headless);
    testsupport::LogCapture capture;
    EXPECT_TRUE(app.openURL("https://example.org/support"));
    EXPECT_TRUE(capture.contains("https://example.org/support"));
    EXPECT_FALSE(app.openURL("file:///etc/passwd"));
    EXPECT_EQ(1, capture.count("refused"));
    SimulatedDevice::setOptions(saved);
}

TEST(Application, FailedLaunchStartsNoFrameDriver)
{
    TestApplication app;
    app.launchResult = false;
    // run returns 0 even though the launch fails, calls the launch hook once and never starts the
    // main loop; destroy then resets the shared caller.
    EXPECT_EQ(0, app.run());
    EXPECT_EQ(1, app.launches);
    EXPECT_FALSE(DirectorCaller::sharedDirectorCaller()->isMainLoopRunning());
    DirectorCaller::destroy();
}
