/*
 * Runs each startup test on a simulated device whose writable folders lie under a temporary data
 * folder, and lets a test start the game there again. SetUp keeps the launch options before
 * startOn changes them, so that TearDown can restore them. startOn and TearDown drop every
 * service's state once no statistics save runs, then shut the globals down. Tests drive frames
 * themselves through runUntil.
 */
#include "tests/app/StartupFixture.h"

#include "engine/foundation/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/PlatformFolders.h"
#include "engine/platform/linux/SimulatedDevice.h"
#include "game/data/AppGlobals.h"
#include "game/data/DataFiles.h"
#include "game/data/NotificationManager.h"
#include "game/data/RetentionManager.h"
#include "game/data/RewardManager.h"
#include "game/data/SecurePrefs.h"
#include "game/data/Statistics.h"
#include "game/data/StorageManager.h"
#include "game/data/StorageManager_ios.h"
#include "game/services/RemoteConfigManager_ios.h"

#include <chrono>
#include <thread>

namespace startuptest {

std::string bundleDirectory()
{
    return PARVOLUX_TEST_BUNDLE_DIR;
}

void StartupFixture::resetServices()
{
    // The file worker still holds a running save's storage: it ends before the storage goes.
    runUntil([] { return !StorageManager_ios::getInstance()->isSaveInProgress(); });
    RewardManager::reset();
    RetentionManager::reset();
    RetentionManager::setClock(nullptr);
    Statistics::setClock(nullptr);
    NotificationManager::reset();
    StorageManager::reset();
    StorageManager_ios::destroyInstance();
    RemoteConfigManager_ios::reset();
    datafiles::resetWriteFailures();
}

void StartupFixture::SetUp()
{
    DirectorFixture::SetUp();
    // Kept before startOn changes them, so TearDown can put the device back as it was.
    savedOptions = engine::SimulatedDevice::options();
    engine::FileUtils::getInstance()->setSearchPaths({bundleDirectory()});
    startOn(data.path());
}

void StartupFixture::startOn(const std::string& dataDir)
{
    resetServices();
    AppGlobals::getInstance()->shutdown();
    // Built from the options saved in SetUp, so each start sets only the data folder and the
    // headless flag, and keeps nothing an earlier start set.
    engine::LaunchOptions options = savedOptions;
    options.dataDir = dataDir;
    options.headless = true;
    engine::SimulatedDevice::setOptions(options);
    engine::PlatformFolders::makeFolder(documents());
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // The documents folder is made first so it exists when it becomes the writable path; purging
    // drops file lookups made against the previous folder.
    files->setWritablePath(documents());
    files->purgeCachedEntries();
    SecurePrefs::getInstance().reload();
    boot();
}

void StartupFixture::TearDown()
{
    // Same order as startOn: the services go first, once no save runs, then the globals.
    resetServices();
    AppGlobals::getInstance()->shutdown();
    engine::SimulatedDevice::setOptions(savedOptions);
    DirectorFixture::TearDown();
}

void StartupFixture::boot()
{
    AppGlobals::getInstance()->runBootSequence();
}

bool StartupFixture::runUntil(const std::function<bool()>& done)
{
    // Once a test has ended the director nothing runs frames: what is left stays as it is.
    const auto running = [this] { return engine::Director::getInstanceIfExists() == director; };
    // Ends early if the director has been replaced or ended; the result is then whatever done says
    // at that point. The 2 ms pause gives worker threads time between frames.
    while (!done() && running()) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

std::string StartupFixture::documents() const
{
    return engine::PlatformFolders::documents();
}

std::string StartupFixture::cloudDocuments() const
{
    return engine::PlatformFolders::cloud() + "Documents/";
}

}  // namespace startuptest
