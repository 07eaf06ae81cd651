/*
 * Tests the iOS-side achievement store and support manager on the simulated device, headless, with
 * every writable folder under a fresh temporary one. The fixture resets the achievement store
 * before and after each test, so stored achievements come only from the file each test writes in
 * that folder.
 */
#include "engine/platform/FileUtils.h"
#include "engine/platform/linux/SimulatedDevice.h"
#include "game/services/GCManager.h"
#include "game/services/GCManager_ios.h"
#include "game/services/SupportsManager_ios.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// Runs with every writable folder under a fresh temporary one, headless.
class DataFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = engine::SimulatedDevice::options();
        engine::LaunchOptions options = saved_;
        options.dataDir = data_.path();
        // Headless: no window.
        options.headless = true;
        engine::SimulatedDevice::setOptions(options);
        GCManager_ios::reset();
    }
    void TearDown() override
    {
        GCManager_ios::reset();
        engine::SimulatedDevice::setOptions(saved_);
    }

    testsupport::TempDir data_;
    engine::LaunchOptions saved_;
};

// Reads the whole file. A file that cannot be opened gives an empty string.
std::string contentOf(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

using GameCenter = DataFolder;
using Support = DataFolder;

TEST_F(GameCenter, AnAchievementIsStoredAndAnnouncedOnce)
{
    const std::string first = std::string(GCManager::kIdentifierPrefix) + "great_start";
    const std::string second = std::string(GCManager::kIdentifierPrefix) + "on_a_row";
    testsupport::LogCapture capture;
    GCManager::getInstance()->reportAchievement(first);
    GCManager::getInstance()->reportAchievement(first);
    GCManager::getInstance()->reportAchievement(second);
    // Reporting the same identifier twice logs it only once.
    EXPECT_EQ(1, capture.count("Achievement unlocked: " + first));
    EXPECT_EQ(1, capture.count("Achievement unlocked: " + second));
    // The store holds one identifier per line in the order reported, with no repeat.
    EXPECT_EQ(first + "\n" + second + "\n", contentOf(GCManager_ios::storePath()));

    // A new run reads the store: nothing is announced again.
    GCManager_ios::reset();
    capture.clear();
    GCManager::getInstance()->reportAchievement(first);
    EXPECT_EQ(0, capture.count("Achievement unlocked"));
    EXPECT_EQ(2u, GCManager_ios::getInstance()->getAchievements().size());

    // Without a scene there is nothing to lay the screen over: nothing is shown, and the
    // caller is told so rather than waiting for a close that never comes.
    bool closed = false;
    EXPECT_FALSE(GCManager::getInstance()->showAchievements([&closed] { closed = true; }));
    EXPECT_FALSE(closed);
}

TEST_F(GameCenter, IdentifiersThatWouldBreakTheStoreAreRefused)
{
    GCManager_ios* store = GCManager_ios::getInstance();
    testsupport::LogCapture capture;
    EXPECT_FALSE(store->saveAndReportAchievement("", 100.0, true));
    // One identifier per line is the store's format: an empty one would leave a blank line, and
    // one with a newline would read back as two.
    EXPECT_FALSE(store->saveAndReportAchievement("a\nb", 100.0, true));
    EXPECT_EQ(2, capture.count("refused"));
    // Only complete achievements are kept.
    EXPECT_FALSE(store->saveAndReportAchievement("half", 50.0, true));
    EXPECT_TRUE(store->getAchievements().empty());
}

TEST_F(Support, FaqOpensOnlyOnAPlainHost)
{
    SupportsManager_ios* support = SupportsManager_ios::getInstance();
    struct Case {
        const char* domain;
        bool installed;
    };
    // Only a bare host name installs. A path or query, a space or a leading hyphen is refused.
    const Case cases[] = {{"help.example.org", true},
                          {"", false},
                          {"evil.org/x?", false},
                          {"a b.org", false},
                          {"-x.org", false}};
    for (const Case& c : cases) {
        // Each install replaces the one before, so a refused domain leaves the manager not
        // installed even after a good one.
        support->install("morvantic_platform_1", c.domain);
        EXPECT_EQ(c.installed, support->isInstalled()) << c.domain;
    }
    support->install("morvantic_platform_1", "help.example.org");
    // The https scheme, the domain and a fixed query.
    EXPECT_EQ("https://help.example.org/faq?fullPrivacy=1&userType=vip", support->faqUrl());
}
