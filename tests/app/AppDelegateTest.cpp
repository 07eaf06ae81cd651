/*
 * Tests the game's application object in three ways. Its resolution policy is chosen from the
 * window shape. A headless run of 60 frames turns repeated minimise and restore events into one
 * background and one foreground call. artchoice then picks the art folder that the GPU's texture
 * limit can hold. CountingAppDelegate wraps the real delegate, counting lifecycle calls and
 * recording whether the director is valid right after each one. It queues the window events itself
 * from a per-frame callback on the scheduler.
 */
#include "game/app/AppDelegate.h"
#include "game/app/ArtChoice.h"

#include "engine/foundation/Director.h"
#include "engine/foundation/Scheduler.h"
#include "game/data/AppGlobals.h"
#include "tests/support/TempDir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::ResolutionPolicy;
using engine::Size;

namespace {

// The game's own application object, counting what the window tells it.
class CountingAppDelegate : public AppDelegate {
public:
    int backgrounds = 0;
    int foregrounds = 0;
    // These start opposite to the expected results, so the final checks show that the handlers
    // really ran.
    bool animatingInBackground = true;
    int frames = 0;

    bool applicationDidFinishLaunching() override
    {
        if (!AppDelegate::applicationDidFinishLaunching()) {
            return false;
        }
        // Counted on the scheduler: the event dispatcher rests while a transition runs.
        engine::Director::getInstance()->getScheduler()->schedulePerFrame(
            [this](float) {
                // Minimised twice and restored twice: one background, one foreground.
                if (++frames == 20) {
                    // On frame 20 four window events are queued; the test expects the duplicates
                    // to yield one background and one foreground call.
                    for (Uint8 kind : {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_MINIMIZED,
                                       SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_RESTORED}) {
                        SDL_Event event{};
                        event.type = SDL_WINDOWEVENT;
                        event.window.event = kind;
                        SDL_PushEvent(&event);
                    }
                }
            },
            this, 0, false);
        return true;
    }
    void applicationDidEnterBackground() override
    {
        ++backgrounds;
        AppDelegate::applicationDidEnterBackground();
        // Validity is read right after the base handler, so it reflects what that handler did to
        // the director.
        animatingInBackground = engine::Director::getInstance()->isValid();
    }
    void applicationWillEnterForeground() override
    {
        ++foregrounds;
        AppDelegate::applicationWillEnterForeground();
        animatingAfterForeground = engine::Director::getInstance()->isValid();
    }
    bool animatingAfterForeground = false;
};

}  // namespace

TEST(AppDelegate, ResolutionPolicyFollowsTheScreenShape)
{
    struct Case {
        const char* what;
        Size window;
        bool tablet;
        ResolutionPolicy policy;
    };
    // Non-tablets switch between ratios 1.334 (427 / 320) and 1.35 (432 / 320): squarer windows
    // such as 1024 / 768 get FIXED_HEIGHT, taller ones such as 960 / 640 = 1.5 get FIXED_WIDTH,
    // and a tablet stays FIXED_HEIGHT even at ratio 2.
    const Case cases[] = {
        {"phone", Size(640, 960), false, ResolutionPolicy::FIXED_WIDTH},
        {"tall phone", Size(320, 568), false, ResolutionPolicy::FIXED_WIDTH},
        {"tablet", Size(768, 1024), true, ResolutionPolicy::FIXED_HEIGHT},
        {"tablet shape on a phone", Size(768, 1024), false, ResolutionPolicy::FIXED_HEIGHT},
        {"ratio 1.334", Size(320, 427), false, ResolutionPolicy::FIXED_HEIGHT},
        {"ratio 1.35", Size(320, 432), false, ResolutionPolicy::FIXED_WIDTH},
        {"a tall tablet window", Size(1000, 2000), true, ResolutionPolicy::FIXED_HEIGHT},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.policy, AppDelegate::policyForWindow(c.window, c.tablet)) << c.what;
    }
}

TEST(AppDelegate, MinimiseAndRestoreArePaired)
{
    testsupport::TempDir data;
    CountingAppDelegate app;
    // The bundle directory comes from a build-time macro, and the data directory is a fresh
    // temporary one.
    const std::string bundle = PARVOLUX_TEST_BUNDLE_DIR;
    std::vector<const char*> args = {"parvolux",  "--headless", "--frames",
                                     "60",        "--bundle",   bundle.c_str(),
                                     "--data-dir", data.path().c_str()};
    // A clean headless run of 60 frames must return 0.
    EXPECT_EQ(0, app.run(static_cast<int>(args.size()), args.data()));
    EXPECT_EQ(1, app.backgrounds);
    EXPECT_EQ(1, app.foregrounds);
    EXPECT_FALSE(app.animatingInBackground);
    EXPECT_TRUE(app.animatingAfterForeground);
    // The frames went on after the restore, to the end of the run.
    EXPECT_GT(app.frames, 50);
    // The globals the run created are shut down before the test ends.
    AppGlobals::getInstance()->shutdown();
}

// The art shown is the device's own when the GL context holds its largest texture, else the
// phone's smaller art, else none; a folder with no image is passed over.
TEST(ArtChoice, TheFirstSetTheGPUHolds)
{
    // The tablet art needs 2832, the phone art 1486, and any other folder reports 0, meaning it
    // has no image.
    const auto sides = [](const std::string& folder) {
        return folder == AppDelegate::kTabletArt ? 2832 : folder == AppDelegate::kPhoneArt ? 1486
                                                                                           : 0;
    };
    struct Case {
        bool tablet;
        int limit;
        const char* folder;  // null: nothing fits
        float scale;
        int needs;
    };
    // A limit equal to the side fits (2832, 1486) but one less does not (1485); when nothing fits,
    // needs reports 1486, the smallest art. A limit of 0 is expected to take the device's own art.
    const Case cases[] = {
        {true, 4096, AppDelegate::kTabletArt, AppDelegate::kTabletContentScale, 2832},
        {true, 2832, AppDelegate::kTabletArt, AppDelegate::kTabletContentScale, 2832},
        {true, 2048, AppDelegate::kPhoneArt, AppDelegate::kPhoneContentScale, 1486},
        {true, 1024, nullptr, 0, 1486},
        {false, 16384, AppDelegate::kPhoneArt, AppDelegate::kPhoneContentScale, 1486},
        {false, 1486, AppDelegate::kPhoneArt, AppDelegate::kPhoneContentScale, 1486},
        {false, 1485, nullptr, 0, 1486},
        {true, 0, AppDelegate::kTabletArt, AppDelegate::kTabletContentScale, 2832},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.tablet ? "tablet" : "phone") << " at " << c.limit);
        const artchoice::Choice choice =
            artchoice::choose(artchoice::candidatesFor(c.tablet), c.limit, sides);
        EXPECT_EQ(c.folder != nullptr, choice.fits);
        EXPECT_EQ(c.needs, choice.needs);
        if (c.folder != nullptr) {
            EXPECT_EQ(c.folder, choice.art.folder);
            EXPECT_EQ(c.scale, choice.art.contentScale);
        } else {
            // The refusal text must contain both the limit and the 1486 that the smallest art
            // needs.
            const std::string line = artchoice::refusal(choice, c.limit);
            EXPECT_NE(std::string::npos, line.find("at most " + std::to_string(c.limit))) << line;
            EXPECT_NE(std::string::npos, line.find("needs 1486")) << line;
        }
    }
    // A bundle without the tablet's art: the phone's stands in; without any: the device's own.
    const auto phoneOnly = [](const std::string& folder) {
        return folder == AppDelegate::kPhoneArt ? 1486 : 0;
    };
    EXPECT_EQ(AppDelegate::kPhoneArt,
              artchoice::choose(artchoice::candidatesFor(true), 4096, phoneOnly).art.folder);
    // When every folder reports 0, choose still reports a fit and falls back to the device's own
    // art.
    const artchoice::Choice none =
        artchoice::choose(artchoice::candidatesFor(true), 1024, [](const std::string&) { return 0; });
    EXPECT_TRUE(none.fits);
    EXPECT_EQ(AppDelegate::kTabletArt, none.art.folder);
}
