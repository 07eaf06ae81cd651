#include "tests/data/GameDataFixture.h"

#include "engine/platform/PlatformFolders.h"
#include "game/data/AppGlobals.h"
#include "game/data/AppGroupCopy.h"
#include "game/data/Config.h"
#include "game/data/DeviceServices.h"
#include "game/data/PlayMode.h"
#include "game/data/PlayerProfile.h"

#include "game/data/DataFiles.h"
#include "game/data/RouteTable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <iterator>

using gamedatatest::GameDataFixture;

namespace {

// A pipe whose writer waits for a reader, hands it the bytes and leaves. A reader that opens it
// reads them; when none did, the end opens it itself (without waiting) so the writer can go.
class PipeWithAWriter {
public:
    PipeWithAWriter(std::string path, std::vector<unsigned char> bytes) : path_(std::move(path))
    {
        made_ = mkfifo(path_.c_str(), 0600) == 0;
        if (made_) {
            writer_ = std::thread([path = path_, bytes = std::move(bytes)] {
                const int fd = open(path.c_str(), O_WRONLY);
                if (fd >= 0) {
                    EXPECT_EQ(static_cast<ssize_t>(bytes.size()),
                              write(fd, bytes.data(), bytes.size()));
                    close(fd);
                }
            });
        }
    }
    ~PipeWithAWriter()
    {
        // An open without waiting lets the writer's own open return, if nobody read.
        const int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        if (writer_.joinable()) {
            writer_.join();
        }
        if (fd >= 0) {
            close(fd);
        }
    }
    bool made() const { return made_; }

private:
    std::string path_;
    bool made_ = false;
    std::thread writer_;
};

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
    EXPECT_FALSE(datafiles::hasEntry(writable("game.sav.pvk130")));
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

// The game's readers of files that an older version or another edition left, and of the
// routing tables that tell whether the machine is online, refuse anything but a regular file
// before they open it (a pipe hands over whatever its writer sends, or keeps the start waiting
// for one for ever) and a file larger than they take, each in one log line, taking nothing of
// it and leaving it where it is.
TEST_F(LegacyTest, ReadersTakeOnlyRegularFilesWithinTheirBound)
{
    // What a start gives without any of these files.
    boot();
    PlayerProfile* fresh = AppGlobals::getInstance()->getCurrentProfile();
    const int startPack = fresh->getPackOfMode(kPlayModeRelax);
    const int startHints = fresh->getHintPoints();
    const int startMusic = AppGlobals::getInstance()->config->music;
    AppGlobals::getInstance()->shutdown();
    std::remove(writable("users.db").c_str());
    std::remove(writable("profiles.ncfg").c_str());

    const std::string group = engine::PlatformFolders::appGroup() + "full/";
    const std::string routeText = "Iface\tDestination\tGateway\tFlags\n"
                                  "eth0\t00000000\t010200C0\t0003\n";
    const std::vector<unsigned char> routeTableWithADefaultRoute(routeText.begin(),
                                                                 routeText.end());
    ASSERT_TRUE(routetable::hasDefaultRoute(routeText, ""));
    bool online = false;
    struct ReaderCase {
        const char* file;
        size_t limit;
        std::vector<unsigned char> bytes;  // what it would give if it were read
        std::function<void()> before;      // what runs before the file is there
        std::function<void()> read;
        std::function<void()> tookNothing;
    };
    const ReaderCase readers[] = {
        {"game.sav", datafiles::kLegacyFileLimit,
         gamedatatest::littleEndian32({1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), [] {},
         [&] { boot(); },
         [&] {
             EXPECT_EQ(startPack,
                       AppGlobals::getInstance()->getCurrentProfile()->getPackOfMode(kPlayModeRelax));
             EXPECT_FALSE(datafiles::hasEntry(writable("game.sav.pvk130")));
         }},
        {"game.cfg", datafiles::kLegacyFileLimit,
         {static_cast<unsigned char>(startMusic == 0 ? 1 : 0), 0, 0, 0}, [] {}, [&] { boot(); },
         [&] {
             EXPECT_EQ(startMusic, AppGlobals::getInstance()->config->music);
             EXPECT_FALSE(datafiles::hasEntry(writable("game.cfg.pvk130")));
         }},
        {"profiles.scfg", datafiles::kSettingsFileLimit, gamedatatest::fixture("profiles.scfg"),
         [] {}, [&] { boot(); },
         [&] { EXPECT_EQ(startHints, AppGlobals::getInstance()->getCurrentProfile()->getHintPoints()); }},
        // The copy for another edition, made after the start read the player's files.
        {"relax04.mvs", datafiles::kProgressFileLimit, gamedatatest::littleEndian32({9, 9}),
         [&] {
             boot();
             std::remove(writable("relax04.mvs").c_str());
             log.clear();
         },
         [&] {
             ASSERT_TRUE(engine::PlatformFolders::makeFolder(group));
             EXPECT_FALSE(AppGroupCopy::rewriteSaveFile("relax04.mvs", "Parvolux"));
         },
         [&] { EXPECT_FALSE(datafiles::hasEntry(group + "relax04.mvs")); }},
        // A table whose default route would have the game take the machine for online.
        {"route", kRouteTableLimit, routeTableWithADefaultRoute,
         [&] { online = false; },
         [&] { online = hasDefaultRouteIn(writable("route"), writable("no-ipv6-route")); },
         [&] { EXPECT_FALSE(online); }},
    };
    struct WayCase {
        const char* what;
        const char* line;  // the one log line
        bool pipe;
    };
    const WayCase ways[] = {
        {"a pipe with a writer", " is not a file", true},
        {"larger than its reader takes", "over its bound of", false},
    };
    for (const ReaderCase& reader : readers) {
        for (const WayCase& way : ways) {
            SCOPED_TRACE(std::string(reader.file) + ", " + way.what);
            AppGlobals::getInstance()->shutdown();
            std::remove(writable("users.db").c_str());
            std::remove(writable("profiles.ncfg").c_str());
            std::filesystem::remove_all(group);
            log.clear();
            reader.before();
            const std::string path = writable(reader.file);
            {
                std::unique_ptr<PipeWithAWriter> pipe;
                if (way.pipe) {
                    pipe = std::make_unique<PipeWithAWriter>(path, reader.bytes);
                    ASSERT_TRUE(pipe->made());
                } else {
                    std::ofstream(path, std::ios::binary).put('\0');
                    std::filesystem::resize_file(path, reader.limit + 1);
                }
                reader.read();
            }
            reader.tookNothing();
            EXPECT_EQ(1, log.count(path + (way.pipe ? " is not a file" : " is ")));
            EXPECT_EQ(1, log.count(way.line));
            EXPECT_TRUE(datafiles::hasEntry(path)) << "left where it is";
            std::filesystem::remove(path);
            std::filesystem::remove(path + ".pvk130");
        }
    }
}
