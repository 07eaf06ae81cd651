/*
 * Checks where the platform folder lookups place the writable folders on the desktop build. With a
 * data directory set through SimulatedDevice launch options, every folder sits under it. A
 * relative data directory given on the command line is resolved against the working folder at
 * parse time. With no data directory, the XDG variables decide. Each test works in its own mkdtemp
 * folder under /tmp and removes it with rm -rf at the end, and options are reset to defaults once
 * the paths are read so later tests see none.
 */
#include "engine/platform/FileUtils.h"
#include "engine/platform/PlatformFolders.h"
#include "engine/platform/linux/SimulatedDevice.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

using namespace engine;

namespace {

// A failed stat, such as for a path that does not exist, gives false rather than an error, so this
// can test both before and after makeFolder.
bool isFolder(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// mkdtemp replaces the six X's in the local array with a unique suffix and creates the folder; the
// result is copied into the returned string before the array goes out of scope.
std::string temporaryFolder()
{
    char pattern[] = "/tmp/parvolux-folders-XXXXXX";
    return mkdtemp(pattern);
}

}  // namespace

TEST(PlatformFolders, DataDirHoldsEveryWritableFolder)
{
    const std::string root = temporaryFolder();
    LaunchOptions options;
    options.dataDir = root + "/nested";
    SimulatedDevice::setOptions(options);
    struct Case {
        std::string path;
        const char* expected;
    };
    // All six paths are read while the nested data directory is in effect; the options are reset
    // on the next statement, before any assertion can stop the test.
    const Case cases[] = {{PlatformFolders::documents(), "/nested/Documents/"},
                          {PlatformFolders::cloud(), "/nested/Cloud/"},
                          {PlatformFolders::appGroup(), "/nested/AppGroup/"},
                          {PlatformFolders::caches(), "/nested/Caches/"},
                          {PlatformFolders::config(), "/nested/Config/"},
                          {PlatformFolders::logs(), "/nested/Logs/"}};
    SimulatedDevice::setOptions(LaunchOptions());
    for (const Case& c : cases) {
        EXPECT_EQ(root + c.expected, c.path);
        // The lookups return paths ending in '/' and do not create them; the nested parent folder
        // itself does not exist yet either.
        EXPECT_FALSE(isFolder(c.path)) << c.path;  // made only when written to
        EXPECT_TRUE(PlatformFolders::makeFolder(c.path));
        EXPECT_TRUE(isFolder(c.path)) << c.path;
    }
    // Runs the shell on the mkdtemp path, which holds no spaces, so no quoting is needed.
    std::system(("rm -rf " + root).c_str());
}

// Started with "--data-dir save" from some folder: the saved files are found again by the file
// layer (which takes a relative name for one in the bundle), so a second start keeps the game.
TEST(PlatformFolders, RelativeDataDirIsFoundAgain)
{
    const std::string root = temporaryFolder();
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    // The relative "save" must resolve against root, so the working folder changes only around
    // parse and is restored before parsed is asserted; a failed parse therefore never leaves the
    // process inside the temporary folder.
    ASSERT_EQ(0, chdir(root.c_str()));
    const char* argv[] = {"parvolux", "--data-dir", "save"};
    LaunchOptions options;
    const bool parsed = LaunchOptions::parse(3, argv, &options, nullptr);
    ASSERT_EQ(0, chdir(previous));
    ASSERT_TRUE(parsed);
    SimulatedDevice::setOptions(options);
    const std::string documents = PlatformFolders::documents();
    SimulatedDevice::setOptions(LaunchOptions());
    // Stops here when it fails: nothing is written outside the temporary folder.
    ASSERT_EQ(root + "/save/Documents/", documents);
    ASSERT_TRUE(PlatformFolders::makeFolder(documents));
    std::system(("touch " + documents + "users.db").c_str());
    EXPECT_TRUE(FileUtils::getInstance()->isFileExist(documents + "users.db"));
    std::system(("rm -rf " + root).c_str());
}

TEST(PlatformFolders, DesktopFoldersFollowTheXdgVariables)
{
    const std::string root = temporaryFolder();
    const char* savedHome = std::getenv("HOME");
    const std::string home = savedHome != nullptr ? savedHome : "";
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    // A relative value is not used: caches falls back to HOME plus ".cache", as the expectation on
    // caches below shows.
    setenv("XDG_CACHE_HOME", "relative/ignored", 1);
    setenv("XDG_STATE_HOME", (root + "/state").c_str(), 1);
    setenv("HOME", (root + "/home").c_str(), 1);
    EXPECT_EQ(root + "/config/parvolux/", PlatformFolders::config());
    EXPECT_EQ(root + "/state/parvolux/", PlatformFolders::logs());
    EXPECT_EQ(root + "/data/parvolux/Documents/", PlatformFolders::documents());
    EXPECT_EQ(root + "/home/.cache/parvolux/", PlatformFolders::caches());
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CACHE_HOME");
    unsetenv("XDG_STATE_HOME");
    // HOME is restored, though one that was unset before is now set to the empty string.
    setenv("HOME", home.c_str(), 1);
    std::system(("rm -rf " + root).c_str());
}
