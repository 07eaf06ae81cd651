#include "tests/data/GameDataFixture.h"

#include "engine/platform/FileUtils.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/DataFiles.h"
#include "game/data/PlayMode.h"
#include "game/data/PlayerProfile.h"
#include "game/data/SecureConfig.h"
#include "game/data/SecurePrefs.h"
#include "game/services/GCManager_ios.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

using gamedatatest::GameDataFixture;

namespace {

class DataFilesTest : public GameDataFixture {
protected:
    // A new run of the game over the folder.
    void start()
    {
        datafiles::resetWriteFailures();
        GCManager_ios::reset();
        SecurePrefs::getInstance().reload();
        boot();
    }
    void stop() { AppGlobals::getInstance()->shutdown(); }

    void emptyFolder()
    {
        for (const auto& entry : std::filesystem::directory_iterator(temp.path())) {
            std::filesystem::remove_all(entry.path());
        }
    }

    static PlayerProfile* profile() { return AppGlobals::getInstance()->getCurrentProfile(); }
    static Config* config() { return AppGlobals::getInstance()->config; }
    static int recordMoves(int extra)
    {
        return AppGlobals::getInstance()->getMinimumMoves(3, 0, false) + extra;
    }
};

// A player file that is there but cannot be read is never started over: nothing of the run
// writes over it, the player is told progress is not saved, and once it reads again the
// player has what it held. The file is reached through a link into a vault, as on storage
// mounted elsewhere; each way makes the read itself fail, for root as well (but permissions).
TEST_F(DataFilesTest, UnreadablePlayerFileIsNeverWrittenOver)
{
    struct FileCase {
        const char* name;
        std::function<void(int)> store;  // the value the player holds
        std::function<int()> read;
        std::function<void()> play;  // what a run does that saves the file
        size_t limit;                // the most its reader takes into memory
        bool playerTold = true;      // that progress is not saved
    };
    const FileCase files[] = {
        {"profiles.ncfg", [](int v) { profile()->storeHintPoints(v); },
         [] { return profile()->getHintPoints(); }, [] { profile()->rewardHintPoints(1); },
         datafiles::kSettingsFileLimit},
        {"prefs.ncfg",
         [](int v) { SecurePrefs::getInstance().setInt(SecurePrefs::kHintBalanceKey, v); },
         [] { return getHintBalance(); }, [] { config()->setPreference("config_accept_policy", 1); },
         datafiles::kSettingsFileLimit},
        {"userdef.ncfg",
         [](int v) {
             config()->userDefaults->setIntAt(Config::kNotificationCount, v);
             config()->userDefaults->save();
         },
         [] { return config()->userDefaults->getIntAt(Config::kNotificationCount); },
         [] {
             config()->userDefaults->setStringAt(Config::kLastCloudSaveTime, "2026-01-02 03:04:05");
             config()->userDefaults->save();
         },
         datafiles::kSettingsFileLimit},
        {"relax00.mvs",
         [](int v) { AppGlobals::getInstance()->setPuzzleRecord(3, 0, kPlayModeRelax, recordMoves(v)); },
         [] { return AppGlobals::getInstance()->getPuzzleRecord(3, 0, kPlayModeRelax) - recordMoves(0); },
         [] { AppGlobals::getInstance()->setPuzzleRecord(5, 0, kPlayModeRelax, recordMoves(2)); },
         datafiles::kProgressFileLimit},
        // The version an earlier run left; a newer build writes its own.
        {"version.dat",
         [](int v) {
             const std::vector<unsigned char> bytes = gamedatatest::littleEndian32({v});
             ASSERT_TRUE(datafiles::writeFileAtomically(datafiles::writableFolder() + "version.dat",
                                                        bytes.data(), bytes.size()));
             AppGlobals::getInstance()->readSavedVersion();
         },
         [] { return static_cast<int>(AppGlobals::getInstance()->savedVersion); },
         [] { AppGlobals::getInstance()->updateSavedVersion(); }, datafiles::kVersionFileLimit},
        // The achievements earned, rewritten whole at each unlock; the game service's store
        // says why in its log line alone.
        {"Documents/achievements.txt",
         [](int v) {
             for (int i = 0; i < v; ++i) {
                 ASSERT_TRUE(GCManager_ios::getInstance()->saveAndReportAchievement(
                     "earned_" + std::to_string(i), 100.0, false));
             }
         },
         [] { return static_cast<int>(GCManager_ios::getInstance()->getAchievements().size()); },
         [] {
             GCManager_ios::getInstance()->saveAndReportAchievement("unlocked_now", 100.0, false);
         },
         static_cast<size_t>(engine::FileUtils::kMaxReadBytes), false},
    };
    const std::string vault = temp.path() + "/vault/";
    size_t currentLimit = 0;
    struct WayCase {
        const char* what;
        std::function<void(const std::string& file)> spoil, mend;
    };
    const WayCase ways[] = {
        {"its storage is gone",
         [&](const std::string&) { std::filesystem::rename(vault, temp.path() + "/away"); },
         [&](const std::string&) { std::filesystem::rename(temp.path() + "/away", vault); }},
        {"reading it fails with an I/O error",
         [&](const std::string& file) {
             std::filesystem::rename(vault + file, vault + file + ".kept");
             // Reading a process's memory at address 0 answers EIO.
             std::filesystem::create_symlink("/proc/self/mem", vault + file);
         },
         [&](const std::string& file) {
             std::filesystem::remove(vault + file);
             std::filesystem::rename(vault + file + ".kept", vault + file);
         }},
        {"a pipe in its place (opening it to read would wait for a writer)",
         [&](const std::string& file) {
             std::filesystem::rename(vault + file, vault + file + ".kept");
             mkfifo((vault + file).c_str(), 0600);
         },
         [&](const std::string& file) {
             std::filesystem::remove(vault + file);
             std::filesystem::rename(vault + file + ".kept", vault + file);
         }},
        {"larger than its reader takes",
         [&](const std::string& file) {
             std::filesystem::rename(vault + file, vault + file + ".kept");
             std::ofstream(vault + file, std::ios::binary).put('\0');
             std::filesystem::resize_file(vault + file, currentLimit + 1);
         },
         [&](const std::string& file) {
             std::filesystem::remove(vault + file);
             std::filesystem::rename(vault + file + ".kept", vault + file);
         }},
        {"no permission",
         [&](const std::string& file) { chmod((vault + file).c_str(), 0); },
         [&](const std::string& file) { chmod((vault + file).c_str(), 0600); }},
    };
    for (const FileCase& f : files) {
        for (const WayCase& way : ways) {
            SCOPED_TRACE(std::string(f.name) + ", " + way.what);
            currentLimit = f.limit;
            if (std::string(way.what) == "no permission" && geteuid() == 0) {
                continue;  // root reads it anyway
            }
            emptyFolder();
            start();
            f.store(7);
            ASSERT_EQ(f.read(), 7);
            stop();
            std::filesystem::create_directories(
                std::filesystem::path(vault + f.name).parent_path());
            std::filesystem::rename(writable(f.name), vault + f.name);
            std::filesystem::create_symlink(vault + f.name, writable(f.name));
            way.spoil(f.name);

            start();
            f.play();
            if (f.playerTold) {
                EXPECT_EQ(datafiles::takeUnsavableFolder(), folder);
            }
            stop();
            // Still the link: nothing was written in its place.
            EXPECT_TRUE(std::filesystem::is_symlink(writable(f.name)));

            way.mend(f.name);
            start();
            EXPECT_EQ(f.read(), 7);
            EXPECT_EQ(datafiles::takeUnsavableFolder(), "");
            stop();
        }
    }
}

}  // namespace
