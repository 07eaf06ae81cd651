/*
 * Tests the remote config manager with its iOS-side backend on the simulated device. Defaults come
 * from a property list in a temporary bundle folder, which is the only FileUtils search path. An
 * optional override list in the config folder under a temporary data folder replaces values. Each
 * fetch is answered to both recorders in the order they were registered, the first one after a
 * frame and later ones at once. The fixture swaps device options and search paths in SetUp,
 * restores them in TearDown, and resets the manager at both ends. The last two tests call
 * CrossPromotionManager's weight parsing and show switch directly.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/platform/PlatformFolders.h"
#include "engine/platform/linux/SimulatedDevice.h"
#include "game/services/CrossPromotionManager.h"
#include "game/services/RemoteConfigManager.h"
#include "game/services/RemoteConfigManager_ios.h"
#include "tests/support/DirectorFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

// Writes a property list with Python's plistlib from a Python dict literal.
void writePlist(const std::string& path, const std::string& dict)
{
    // The interpreter comes from a build macro spliced in by string-literal concatenation. Both
    // the dict and the path sit inside single quotes, so neither may contain one.
    const std::string command = PARVOLUX_TEST_PYTHON " -c 'import plistlib,sys\n"
                                "plistlib.dump(" + dict + ", open(sys.argv[1], \"wb\"))' '" +
                                path + "'";
    // A failure is recorded and this helper returns, but the calling test goes on.
    ASSERT_EQ(0, std::system(command.c_str())) << command;
}

// Each recorder writes "name:key=value" to a shared list, so the order across both delegates can
// be checked.
struct Recorder : RemoteConfigManagerDelegate {
    explicit Recorder(std::vector<std::string>* log, std::string name)
        : log_(log), name_(std::move(name))
    {
    }
    void callbackGetDataForKey(const std::string& key, const std::string& value) override
    {
        log_->push_back(name_ + ":" + key + "=" + value);
    }
    // Not owned; it points at the fixture's heard_.
    std::vector<std::string>* log_;
    std::string name_;
};

class RemoteConfig : public testsupport::DirectorFixture {
protected:
    void SetUp() override
    {
        DirectorFixture::SetUp();
        // Kept so TearDown can restore the device exactly as it was.
        saved_ = engine::SimulatedDevice::options();
        engine::LaunchOptions options = saved_;
        options.dataDir = data_.path();
        engine::SimulatedDevice::setOptions(options);
        searchPaths_ = engine::FileUtils::getInstance()->getSearchPaths();
        engine::FileUtils::getInstance()->setSearchPaths({bundle_.path() + "/"});
        // The defaults file is in place before the reset and before the first getInstance after
        // it.
        writePlist(bundle_.file(RemoteConfigManager_ios::kDefaultsFile),
                   "{\"THEMES\": \"Wood,Ice\", \"HINT_BONUS\": \"0\", "
                   "\"CROSSPROMOTION_SHOW\": \"1\"}");
        RemoteConfigManager_ios::reset();
        // Registering first before second fixes the order the tests expect in heard_.
        RemoteConfigManager::getInstance()->addDelegate(&first_);
        RemoteConfigManager::getInstance()->addDelegate(&second_);
    }
    void TearDown() override
    {
        RemoteConfigManager::getInstance()->removeDelegate(&first_);
        RemoteConfigManager::getInstance()->removeDelegate(&second_);
        RemoteConfigManager_ios::reset();
        engine::FileUtils::getInstance()->setSearchPaths(searchPaths_);
        engine::SimulatedDevice::setOptions(saved_);
        DirectorFixture::TearDown();
    }

    void writeOverride(const std::string& dict)
    {
        ASSERT_TRUE(engine::PlatformFolders::makeFolder(engine::PlatformFolders::config()));
        writePlist(RemoteConfigManager_ios::overridePath(), dict);
    }

    testsupport::TempDir bundle_;
    testsupport::TempDir data_;
    engine::LaunchOptions saved_;
    std::vector<std::string> searchPaths_;
    std::vector<std::string> heard_;
    // Declared after heard_, so the pointer they take refers to a list that is already
    // constructed.
    Recorder first_{&heard_, "first"};
    Recorder second_{&heard_, "second"};
};

}  // namespace

TEST_F(RemoteConfig, DefaultsComeFromTheBundle)
{
    RemoteConfigManager* manager = RemoteConfigManager::getInstance();
    EXPECT_EQ("Wood,Ice", manager->getDefaultValue("THEMES"));
    EXPECT_EQ("0", manager->getDefaultValue("HINT_BONUS"));
    // A key missing from the defaults gives an empty string.
    EXPECT_EQ("", manager->getDefaultValue("NO_SUCH_KEY"));
    // Reading defaults calls no delegate.
    EXPECT_TRUE(heard_.empty());
}

TEST_F(RemoteConfig, FetchAnswersOnTheMainThreadInOrderOfRegistration)
{
    RemoteConfigManager::getInstance()->fetchValue("HINT_BONUS");
    // The fetch completes in a frame, never inside the call.
    EXPECT_TRUE(heard_.empty());
    frame();
    // One line per delegate, the first registered first.
    EXPECT_EQ((std::vector<std::string>{"first:HINT_BONUS=0", "second:HINT_BONUS=0"}), heard_);
    // Once fetched, later keys are answered at once.
    heard_.clear();
    RemoteConfigManager::getInstance()->fetchValue("THEMES");
    EXPECT_EQ((std::vector<std::string>{"first:THEMES=Wood,Ice", "second:THEMES=Wood,Ice"}),
              heard_);
}

TEST_F(RemoteConfig, LocalFileOverridesTheDefaults)
{
    // EXTRA is an integer in the list, and it reaches delegates as the text "7".
    writeOverride("{\"HINT_BONUS\": \"true\", \"EXTRA\": 7}");
    RemoteConfigManager::getInstance()->fetchValue("HINT_BONUS");
    frame();
    ASSERT_EQ(2u, heard_.size());
    EXPECT_EQ("first:HINT_BONUS=true", heard_[0]);
    heard_.clear();
    RemoteConfigManager::getInstance()->fetchValue("THEMES");
    RemoteConfigManager::getInstance()->fetchValue("EXTRA");
    // Each fetch adds two lines, first then second. So THEMES is at 0 and 1 and EXTRA at 2 and 3,
    // and THEMES, which the override lacks, falls back to the default.
    EXPECT_EQ("first:THEMES=Wood,Ice", heard_[0]);
    EXPECT_EQ("first:EXTRA=7", heard_[2]);
    // Defaults stay the bundle's.
    EXPECT_EQ("0", RemoteConfigManager::getInstance()->getDefaultValue("HINT_BONUS"));
}

TEST_F(RemoteConfig, UnreadableOverrideIsAFailedFetch)
{
    ASSERT_TRUE(engine::PlatformFolders::makeFolder(engine::PlatformFolders::config()));
    std::ofstream(RemoteConfigManager_ios::overridePath()) << "not a property list";
    testsupport::LogCapture capture;
    RemoteConfigManager::getInstance()->fetchValue("HINT_BONUS");
    frame();
    EXPECT_TRUE(heard_.empty());
    EXPECT_TRUE(capture.contains("Config not fetched"));
    EXPECT_FALSE(RemoteConfigManager_ios::getInstance()->isFetched());
}

// An override that is no file, or larger than a few keys need, is refused before it is
// opened: one line, and the fetch fails as for an unreadable one.
TEST_F(RemoteConfig, AnOverrideThatIsNoFileOrTooLargeIsRefused)
{
    ASSERT_TRUE(engine::PlatformFolders::makeFolder(engine::PlatformFolders::config()));
    const std::string path = RemoteConfigManager_ios::overridePath();
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* said;
    };
    const Case cases[] = {
        {"over its limit",
         [&] {
             // One byte over the limit.
             std::ofstream(path) << std::string(RemoteConfigManager_ios::kMaxOverrideBytes + 1,
                                                ' ');
         },
         "is over its limit"},
        {"a folder", [&] { ASSERT_EQ(0, mkdir(path.c_str(), 0700)); }, "is not a regular file"},
        {"a pipe", [&] { ASSERT_EQ(0, mkfifo(path.c_str(), 0600)); }, "is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's file, folder or pipe; on POSIX, remove also deletes an empty
        // folder.
        std::remove(path.c_str());
        c.make();
        // Reset after the path is made, so the fresh manager sees this case's file. The capture
        // starts after the reset, so only the fetch's lines are counted.
        RemoteConfigManager_ios::reset();
        testsupport::LogCapture capture;
        RemoteConfigManager::getInstance()->fetchValue("HINT_BONUS");
        frame();
        EXPECT_TRUE(heard_.empty());
        EXPECT_EQ(1, capture.count(c.said));
        // The refusal is the only line logged in the whole fetch.
        EXPECT_EQ(1u, capture.lines().size());
        EXPECT_FALSE(RemoteConfigManager_ios::getInstance()->isFetched());
    }
    // The last case leaves a pipe behind; removing it means later tests start with no override.
    std::remove(path.c_str());
}

// Weights from a remote value that lies: what no float holds is left out, and nesting of
// any depth is read without using up the stack.
TEST(CrossPromotionManager, WeightsThatLieAreLeftOut)
{
    CrossPromotionManager* manager = CrossPromotionManager::getInstance();
    manager->parseWeights("{\"PB\": 1}");
    manager->parseWeights("{\"SBK\": 1e300, \"TW\": -1e300, \"NP\": 2}");
    // The second parse replaced the first: 1e300 and -1e300 fit no float, so only NP's 2 remains,
    // and PB's 1 is gone.
    EXPECT_FLOAT_EQ(2.0f, manager->getTotalWeight());
    ASSERT_EQ(1u, manager->getWeights().size());
    EXPECT_FLOAT_EQ(2.0f, manager->getWeights().at(3));
    // 200000 levels of nesting, balanced here and left open below. Neither parse changes the
    // weights, so the total stays 2.
    manager->parseWeights(std::string(200000, '[') + std::string(200000, ']'));
    manager->parseWeights("{\"PB\": " + std::string(200000, '[') + "}");
    EXPECT_FLOAT_EQ(2.0f, manager->getTotalWeight());
}

TEST(CrossPromotionManager, SwitchAndWeights)
{
    CrossPromotionManager* manager = CrossPromotionManager::getInstance();
    // With only these values seen: "1" shows, an empty value leaves it shown, and "true" does not
    // show.
    manager->callbackGetDataForKey(CrossPromotionManager::kShowKey, "1");
    EXPECT_TRUE(manager->isShown());
    manager->callbackGetDataForKey(CrossPromotionManager::kShowKey, "");
    EXPECT_TRUE(manager->isShown());
    manager->callbackGetDataForKey(CrossPromotionManager::kShowKey, "true");
    EXPECT_FALSE(manager->isShown());

    manager->callbackGetDataForKey(CrossPromotionManager::kWeightsKey,
                                   "{\"SBK\": 2, \"TW\": 1.5, \"??\": 4, \"PB\": 3}");
    // An unknown code counts as product 0, which PB cannot replace afterwards.
    EXPECT_FLOAT_EQ(10.5f, manager->getTotalWeight());
    ASSERT_EQ(3u, manager->getWeights().size());
    EXPECT_FLOAT_EQ(4.0f, manager->getWeights().at(0));
    EXPECT_FLOAT_EQ(2.0f, manager->getWeights().at(1));
    // An array instead of an object leaves the weights as they were.
    manager->parseWeights("[1, 2]");
    EXPECT_FLOAT_EQ(10.5f, manager->getTotalWeight());
}
