#include "tests/data/GameDataFixture.h"

#include "engine/platform/PlatformFolders.h"
#include "game/data/AppGlobals.h"
#include "game/data/AppGroupCopy.h"
#include "game/data/Config.h"
#include "game/data/PlayMode.h"
#include "game/data/PlayerProfile.h"

#include <fstream>
#include <iterator>

using gamedatatest::GameDataFixture;

namespace {


}  // namespace

using LegacyTest = GameDataFixture;

TEST_F(LegacyTest, GameSaveImport)
{
    struct SaveCase {
        const char* what;
        std::vector<unsigned char> bytes;
        bool imported;
        int mode, relaxPack, relaxPuzzle, challengePack, challengePuzzle;
    };
    // Values 3 + 2p and 4 + 2p are the relax and challenge puzzles of pack p.
    std::vector<int64_t> full = {1, 2, 5};
    for (int64_t i = 3; i < 15; ++i) {
        full.push_back(10 + i);
    }
    std::vector<int64_t> limits = {0, 0, 0, 599, 600};
    std::vector<int64_t> hostile = {7, 0xFFFFFFFFu, 6, 1, 2};
    const SaveCase cases[] = {
        {"full", gamedatatest::littleEndian32(full), true, 1, 2, 17, 5, 24},
        {"puzzle limits", gamedatatest::littleEndian32(limits), true, 0, 0, 599, 0, 0},
        {"header only", gamedatatest::littleEndian32({1, 3, 4}), true, 1, 3, 0, 4, 0},
        {"out of range", gamedatatest::littleEndian32(hostile), true, 0, 0, 0, 0, 0},
        {"too short", gamedatatest::littleEndian32({1, 2}), false, 0, 5, 0, 5, 0},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.what);
        AppGlobals::getInstance()->shutdown();
        for (const std::string& name : filesStartingWith("")) {
            if (name != "." && name != "..") {
                std::remove(writable(name).c_str());
            }
        }
        writeFile("game.sav", c.bytes);
        boot();
        EXPECT_EQ(fileExists("game.sav.pvk130"), c.imported);
        EXPECT_FALSE(fileExists("game.sav"));
        PlayerProfile* profile = AppGlobals::getInstance()->getCurrentProfile();
        EXPECT_EQ(profile->getMode(), c.mode);
        EXPECT_EQ(profile->getPackOfMode(kPlayModeRelax), c.relaxPack);
        EXPECT_EQ(profile->getPuzzleOfMode(kPlayModeRelax), c.relaxPuzzle);
        EXPECT_EQ(profile->getPackOfMode(kPlayModeChallenge), c.challengePack);
        EXPECT_EQ(profile->getPuzzleOfMode(kPlayModeChallenge), c.challengePuzzle);
        if (!c.imported) {
            EXPECT_EQ(filesStartingWith("game.sav.damaged-").size(), 1u);
        }
    }
}

TEST_F(LegacyTest, FailedImportKeepsTheFileForTheNextStart)
{
    boot();
    AppGlobals* globals = AppGlobals::getInstance();
    // No row to update: the import fails, so the file keeps its name for the next start.
    execute("DELETE FROM profiles");
    execute("DELETE FROM config");
    const std::vector<unsigned char> save = gamedatatest::littleEndian32({1, 2, 3});
    writeFile("game.sav", save);
    writeFile("game.cfg", {0, 1, 0, 2});
    log.clear();
    EXPECT_FALSE(globals->importLegacyGameSave());
    EXPECT_FALSE(globals->importLegacyGameConfig());
    EXPECT_TRUE(log.contains("Error: failed to update the profiles database."));
    EXPECT_TRUE(log.contains("Error: failed to update the config database."));
    EXPECT_EQ(readFile("game.sav"), save);
    EXPECT_TRUE(fileExists("game.cfg"));
    EXPECT_FALSE(fileExists("game.sav.pvk130"));
}

TEST_F(LegacyTest, GameConfigImport)
{
    struct ConfigCase {
        std::vector<unsigned char> bytes;
        int music, sound, theme;
    };
    const ConfigCase cases[] = {
        {{0, 1, 9, 3}, 0, 1, 3},
        {{1, 0, 9}, 1, 0, 0},
        {{0}, 0, 0, 0},
    };
    for (const ConfigCase& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        AppGlobals::getInstance()->shutdown();
        std::remove(writable("users.db").c_str());
        std::remove(writable("game.cfg.pvk130").c_str());
        writeFile("game.cfg", c.bytes);
        boot();
        EXPECT_TRUE(fileExists("game.cfg.pvk130"));
        EXPECT_FALSE(fileExists("game.cfg"));
        EXPECT_TRUE(log.contains("game.cfg backup"));
        Config* config = AppGlobals::getInstance()->config;
        EXPECT_EQ(config->music, c.music);
        EXPECT_EQ(config->sound, c.sound);
        EXPECT_EQ(config->themeId, c.theme);
    }
}

TEST_F(LegacyTest, VersionFile)
{
    boot();
    AppGlobals* globals = AppGlobals::getInstance();
    EXPECT_EQ(globals->savedVersion, 0);
    writeFile("version.dat", {0x00, 0x06, 0x03, 0x01});
    globals->readSavedVersion();
    EXPECT_EQ(globals->savedVersion, 0x1030600);
    // The bundle carries the build's version.
    const int32_t current = AppGlobals::packVersion(PARVOLUX_VERSION);
    ASSERT_EQ(globals->getAppVersion(), PARVOLUX_VERSION);
    ASSERT_EQ(globals->getVersionNumber(), current);
    ASSERT_GT(current, 0x2000000);  // above what builds without the version wrote
    EXPECT_TRUE(globals->updateSavedVersion());
    EXPECT_EQ(readFile("version.dat"), gamedatatest::littleEndian32({current}));
    EXPECT_FALSE(globals->updateSavedVersion());
    writeFile("version.dat", {0x07});
    globals->readSavedVersion();
    EXPECT_EQ(globals->savedVersion, 7);

    // A write that fails is reported; the saved version still moves on.
    globals->savedVersion = 1;
    std::remove(writable("version.dat").c_str());
    {
        gamedatatest::FileSizeLimit limit(2);
        EXPECT_TRUE(globals->updateSavedVersion());
    }
    EXPECT_TRUE(log.contains("cannot write"));
    EXPECT_FALSE(fileExists("version.dat"));
    EXPECT_EQ(globals->savedVersion, current);
}

TEST_F(LegacyTest, AppGroupCopies)
{
    boot();
    AppGlobals::getInstance()->setPuzzleRecord(0, 0, kPlayModeChallenge, 5);
    const std::string group = engine::PlatformFolders::appGroup();
    testsupport::TempDir unused;
    ASSERT_TRUE(engine::PlatformFolders::makeFolder(group + "full"));
    EXPECT_TRUE(AppGroupCopy::rewriteSaveFile("challenge00.mvs", "Parvolux"));
    std::ifstream copy(group + "full/challenge00.mvs", std::ios::binary);
    const std::vector<unsigned char> copied{std::istreambuf_iterator<char>(copy), {}};
    EXPECT_EQ(copied, readFile("challenge00.mvs"));
    EXPECT_FALSE(AppGroupCopy::rewriteSaveFile("relax03.mvs", "Parvolux"));
    EXPECT_TRUE(log.contains("relax03.mvs"));
}
