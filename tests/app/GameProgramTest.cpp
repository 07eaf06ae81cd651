#include "game/services/BuildSettings.h"
#include "tests/support/ChildEnvironment.h"
#include "tests/support/PngFile.h"
#include "tests/support/Sanitizers.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Image = testsupport::Png;
using testsupport::readPng;

// How many distinct colours the picture holds, up to a few.
int colours(const Image& image)
{
    std::vector<uint32_t> seen;
    for (size_t i = 0; i + 3 < image.rgba.size() && seen.size() < 4; i += 4) {
        uint32_t c = image.rgba[i] << 24 | image.rgba[i + 1] << 16 | image.rgba[i + 2] << 8 |
                     image.rgba[i + 3];
        bool known = false;
        for (uint32_t s : seen) {
            known = known || s == c;
        }
        if (!known) {
            seen.push_back(c);
        }
    }
    return static_cast<int>(seen.size());
}

std::string contentOf(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the game program, no shell involved; its exit status, or -1. The peak of its resident
// memory goes to peakKb when asked for. `environment` changes the inherited variables: "NAME=
// value" sets one, a bare "NAME" removes it.
int runGame(const std::vector<std::string>& arguments, const std::string& analytics,
            const std::string& output, long* peakKb = nullptr,
            std::vector<std::string> environment = {})
{
    std::vector<std::string> all = {PARVOLUX_TEST_GAME_PROGRAM};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = testsupport::spawnList(all);
    environment.push_back("PARVOLUX_ANALYTICS=" + analytics);
    std::vector<std::string> env = testsupport::environmentWith(environment);
    std::vector<char*> envp = testsupport::spawnList(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    if (peakKb != nullptr) {
        *peakKb = usage.ru_maxrss;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the game over the data folder with the script's steps, telling all; what it said.
// `environment` as for runGame.
std::string runScript(const testsupport::TempDir& dir, const std::string& data,
                      const std::string& steps, std::vector<std::string> environment = {})
{
    const std::string script = dir.file("steps.txt");
    std::ofstream(script) << steps;
    const std::string output = dir.file("output.txt");
    const int status = runGame({"--headless", "--verbose", "--script", script, "--bundle",
                                PARVOLUX_TEST_BUNDLE_DIR, "--data-dir", data},
                               dir.file("events.jsonl"), output, nullptr,
                               std::move(environment));
    EXPECT_EQ(0, status);
    return contentOf(output);
}

}  // namespace

// The whole game as a player starts it, headless: splash, boot and the first screen.
TEST(GameProgram, StartsAndReachesItsFirstScreen)
{
    testsupport::TempDir dir;
    const std::string script = dir.file("steps.txt");
    std::ofstream(script) << "wait 3\nshot " << dir.file("splash.png") << "\n";
    const std::string output = dir.file("output.txt");
    const int status = runGame({"--headless", "--frames", "300", "--screenshot",
                                dir.file("first.png"), "--script", script, "--bundle",
                                PARVOLUX_TEST_BUNDLE_DIR, "--data-dir", dir.file("data")},
                               dir.file("events.jsonl"), output);
    const std::string terminal = contentOf(output);
    ASSERT_EQ(0, status) << terminal;
    // Every line went to the log file in the data folder; an ordinary first start says none
    // of them on the terminal. (Libraries may print there themselves, e.g. a driver that
    // cannot make its cache folder: those lines are not the program's.)
    const std::string log = contentOf(dir.file("data/Logs/parvolux.log"));
    EXPECT_NE(std::string::npos, log.find("width: ")) << log;
    std::istringstream terminalLines(terminal);
    for (std::string line; std::getline(terminalLines, line);) {
        EXPECT_TRUE(line.empty() || log.find(line) == std::string::npos)
            << "said on the terminal: " << line;
    }

    // The splash drew something on its white screen.
    Image splash;
    ASSERT_TRUE(readPng(dir.file("splash.png"), &splash));
    EXPECT_EQ(640u, splash.width);
    EXPECT_EQ(960u, splash.height);
    EXPECT_GT(colours(splash), 1);
    // The bar grew once per sheet, seven times, to its full width.
    size_t at = 0;
    std::vector<double> widths;
    while ((at = log.find("width: ", at)) != std::string::npos) {
        at += 7;
        widths.push_back(std::atof(log.c_str() + at));
    }
    ASSERT_EQ(7u, widths.size()) << log;
    EXPECT_GT(widths.front(), 0.0);
    EXPECT_NEAR(widths.front() * 7.0, widths.back(), 0.01);
    // The boot ran over the data folder and the game went on to its first screen.
    struct stat info {};
    EXPECT_EQ(0, stat(dir.file("data/Documents/users.db").c_str(), &info));
    const std::string events = contentOf(dir.file("events.jsonl"));
    EXPECT_NE(std::string::npos, events.find("{\"event\":\"Splash_Screen\"}")) << events;
    Image first;
    ASSERT_TRUE(readPng(dir.file("first.png"), &first));
    EXPECT_EQ(640u, first.width);
    EXPECT_EQ(960u, first.height);
    // The build's keys never reach the log.
    for (const std::string& text : {log, terminal}) {
        EXPECT_EQ(std::string::npos, text.find(buildsettings::kSettingsPassphrase));
        EXPECT_EQ(std::string::npos, text.find(buildsettings::kSecureStorageKey));
    }
}

// The text of a key in a language's string table source, up to its first line break.
std::string tableText(const std::string& table, const std::string& key)
{
    std::ifstream in(std::string(PARVOLUX_TEST_ASSET_SOURCE_DIR) + "/strings/" + table);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key + " = ", 0) == 0) {
            const std::string text = line.substr(key.size() + 3);
            return text.substr(0, text.find("\\n"));
        }
    }
    return std::string();
}

// A data folder the player cannot write to (here the documents folder is a plain file, which
// stops root as well): the game still plays, and says once a run, in the player's language,
// that progress cannot be saved and in which folder.
TEST(GameProgram, TellsOnceWhenProgressCannotBeSaved)
{
    testsupport::TempDir dir;
    const std::string data = dir.file("data");
    auto run = [&](const std::string& steps) { return runScript(dir, data, steps); };
    // A first run on a sound folder: the player accepts the policy and picks Deutsch.
    const std::string first =
        run("wait 60\nexpect-log POLICYDIALOG\nwait 40\ntap 160 392\nwait 40\n"
            "expect-log LogEvent [Main Menu Screen]\ntap 270 35\nwait 40\n"
            "expect-log LogEvent [Language Select Screen]\ntap 160 237\nwait 10\n");
    ASSERT_NE(std::string::npos, first.find("Deutsch")) << first;
    EXPECT_EQ(std::string::npos, first.find("Told the player")) << first;

    std::filesystem::remove_all(data + "/Documents");
    std::ofstream(data + "/Documents") << "not a folder";
    // The notice's OK, the policy under it, then the language menu and back to the main menu,
    // which tells nothing again.
    const std::string second =
        run("wait 60\nexpect-log Told the player\nwait 20\nshot " + dir.file("notice.png") +
            "\ntap 160 304\nwait 20\ntap 160 392\nwait 40\ntap 270 35\nwait 40\n"
            "expect-log LogEvent [Language Select Screen]\nkey escape\nwait 60\n"
            "expect-log LogEvent [Main Menu Screen]\nwait 30\n");
    const std::size_t told = second.find("Told the player");
    ASSERT_NE(std::string::npos, told) << second;
    EXPECT_EQ(std::string::npos, second.find("Told the player", told + 1)) << "told twice";
    // The message's two lines: the words, then the folder.
    std::string line = second.substr(told, second.find('\n', second.find('\n', told) + 1) - told);
    for (std::size_t at; (at = line.find("\u200B")) != std::string::npos;) {
        line.erase(at, std::string("\u200B").size());
    }
    const std::string german = tableText("german.strings", "dlg_save_failed");
    ASSERT_FALSE(german.empty());
    EXPECT_NE(std::string::npos, line.find(german)) << line;
    EXPECT_NE(std::string::npos, line.find(data + "/Documents/")) << line;
    EXPECT_TRUE(std::filesystem::is_regular_file(data + "/Documents"));
}

// The environment that makes the disk full under the prefix (from the moment the program
// writes `when`, when given); see tests/support/fulldisk/FullDisk.c.
std::vector<std::string> fullDisk(const std::string& prefix, const std::string& when = "")
{
    std::vector<std::string> environment = {
        std::string("LD_PRELOAD=") + PARVOLUX_TEST_FULL_DISK_SHIM, "FULLDISK_PREFIX=" + prefix};
    if (!when.empty()) {
        environment.push_back("FULLDISK_WHEN=" + when);
    }
    return environment;
}

// A write that fails but loses nothing of the player's (the copies for the other edition of
// the game, the start's check that the folder takes a file) is logged, and the player is not
// told that progress is not saved.
TEST(GameProgram, TellsNothingWhenNoRecordOfThePlayersWasLost)
{
    testsupport::TempDir dir;
    const std::string data = dir.file("data");
    runScript(dir, data,
              "wait 60\nexpect-log POLICYDIALOG\nwait 40\ntap 160 392\nwait 40\n"
              "expect-log LogEvent [Main Menu Screen]\n");
    struct Case {
        const char* what;
        std::string full;   // the prefix where the disk is full
        const char* logged;  // what says the write failed
    };
    const Case cases[] = {
        {"the other edition's copies", data + "/AppGroup/", "AppGroupCopy: cannot write"},
        {"the start's write check", data + "/Documents/.write-check",
         "cannot be written now"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string said =
            runScript(dir, data, "expect-log LogEvent [Main Menu Screen]\nwait 60\n",
                      fullDisk(c.full));
        EXPECT_NE(std::string::npos, said.find(c.logged)) << said;
        EXPECT_EQ(std::string::npos, said.find("Told the player")) << said;
        EXPECT_EQ(std::string::npos, said.find("cannot be saved")) << said;
    }
}

// The language the player picks cannot be saved into the player database (its disk is full
// from the moment the language menu opens): the player is told that the settings are not
// saved, and the next start, with room again, keeps the language they chose and saves it.
TEST(GameProgram, ALanguageThatCannotBeSavedIsToldAndKeptForTheNextRun)
{
    testsupport::TempDir dir;
    const std::string data = dir.file("data");
    const std::string users = data + "/Documents/users.db";
    auto languageInTheDatabase = [&] {
        sqlite3* database = nullptr;
        int language = -1;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_open_v2(users.c_str(), &database, SQLITE_OPEN_READONLY, nullptr) ==
                SQLITE_OK &&
            sqlite3_prepare_v2(database, "SELECT language FROM config", -1, &statement,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            language = sqlite3_column_int(statement, 0);
        }
        sqlite3_finalize(statement);
        sqlite3_close(database);
        return language;
    };
    constexpr int kGerman = 6;
    runScript(dir, data,
              "wait 60\nexpect-log POLICYDIALOG\nwait 40\ntap 160 392\nwait 40\n"
              "expect-log LogEvent [Main Menu Screen]\n");
    ASSERT_EQ(0, languageInTheDatabase());

    // Deutsch, then back to the main menu, which tells.
    const std::string picked = runScript(
        dir, data,
        "expect-log MainMenu: takes input\ntap 270 35\nwait 40\n"
        "expect-log LogEvent [Language Select Screen]\ntap 160 237\nwait 10\nkey escape\n"
        "wait 60\nexpect-log LogEvent [Main Menu Screen]\nwait 30\n",
        fullDisk(users, "LogEvent [Language Select Screen]"));
    ASSERT_NE(std::string::npos, picked.find("Deutsch")) << picked;
    EXPECT_NE(std::string::npos, picked.find("Config::save: cannot update the config row"))
        << picked;
    const std::size_t told = picked.find("Told the player that settings cannot be saved");
    EXPECT_NE(std::string::npos, told) << picked;
    const std::string german = tableText("german.strings", "dlg_settings_save_failed");
    ASSERT_FALSE(german.empty());
    if (told != std::string::npos) {
        EXPECT_NE(std::string::npos, picked.find(german, told)) << picked.substr(told, 400);
    }
    EXPECT_EQ(0, languageInTheDatabase());

    const std::string next =
        runScript(dir, data, "expect-log LogEvent [Main Menu Screen]\nwait 30\n");
    EXPECT_EQ(std::string::npos, next.find("Told the player")) << next;
    EXPECT_EQ(kGerman, languageInTheDatabase());
}

// A player file that is there but cannot be read (here its link leads to storage that is
// gone) is not started over: the game plays on, tells the player that progress is not saved,
// and the link is still there afterwards.
TEST(GameProgram, TellsWhenAPlayerFileCannotBeRead)
{
    testsupport::TempDir dir;
    const std::string documents = dir.file("data") + "/Documents/";
    std::filesystem::create_directories(documents);
    std::filesystem::create_symlink(dir.file("gone/profiles.ncfg"), documents + "profiles.ncfg");
    const std::string script = dir.file("steps.txt");
    std::ofstream(script) << "wait 60\nexpect-log Told the player\nwait 5\n";
    const std::string output = dir.file("output.txt");
    const int status = runGame({"--headless", "--verbose", "--script", script, "--bundle",
                                PARVOLUX_TEST_BUNDLE_DIR, "--data-dir", dir.file("data")},
                               dir.file("events.jsonl"), output);
    const std::string log = contentOf(output);
    EXPECT_EQ(0, status) << log;
    EXPECT_NE(std::string::npos, log.find("Told the player that progress cannot be saved")) << log;
    EXPECT_TRUE(std::filesystem::is_symlink(documents + "profiles.ncfg"));
}

// The player database, when it is there but cannot be read (its link leads to storage that is
// gone), is neither moved aside nor started over: the game plays on, tells the player that
// progress is not saved, and the next start that finds the storage again carries on with it.
TEST(GameProgram, KeepsAPlayerDatabaseItCannotReadForTheNextRun)
{
    testsupport::TempDir dir;
    const std::string data = dir.file("data");
    const std::string documents = data + "/Documents/";
    auto run = [&](const std::string& steps) { return runScript(dir, data, steps); };
    auto movesCounted = [&] {
        sqlite3* database = nullptr;
        int moves = -1;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_open_v2((documents + "users.db").c_str(), &database, SQLITE_OPEN_READONLY,
                            nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(database, "SELECT value FROM statistics WHERE name='moves.count'",
                               -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            moves = sqlite3_column_int(statement, 0);
        }
        sqlite3_finalize(statement);
        sqlite3_close(database);
        return moves;
    };
    // A first run makes the player's database; the player has moved blocks 4321 times.
    run("wait 60\nexpect-log POLICYDIALOG\nwait 40\ntap 160 392\nwait 40\n"
        "expect-log LogEvent [Main Menu Screen]\n");
    {
        sqlite3* database = nullptr;
        ASSERT_EQ(sqlite3_open((documents + "users.db").c_str(), &database), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(database,
                               "UPDATE statistics SET value=4321 WHERE name='moves.count'",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(database);
    }
    std::filesystem::create_directory(dir.file("vault"));
    std::filesystem::rename(documents + "users.db", dir.file("vault/users.db"));
    std::filesystem::create_symlink(dir.file("vault/users.db"), documents + "users.db");
    const std::string bytes = contentOf(dir.file("vault/users.db"));
    std::filesystem::rename(dir.file("vault"), dir.file("away"));

    const std::string unread = run("wait 60\nexpect-log Told the player\nwait 5\n");
    EXPECT_NE(std::string::npos, unread.find("Told the player that progress cannot be saved"))
        << unread;
    EXPECT_TRUE(std::filesystem::is_symlink(documents + "users.db"));
    for (const auto& entry : std::filesystem::directory_iterator(documents)) {
        EXPECT_EQ(std::string::npos, entry.path().filename().string().find("users.db."))
            << entry.path();
    }

    std::filesystem::rename(dir.file("away"), dir.file("vault"));
    EXPECT_EQ(contentOf(dir.file("vault/users.db")), bytes);
    const std::string found = run("wait 60\nexpect-log LogEvent [Main Menu Screen]\nwait 5\n");
    EXPECT_EQ(std::string::npos, found.find("Told the player")) << found;
    EXPECT_EQ(std::string::npos, found.find("Failed to open users database")) << found;
    EXPECT_EQ(movesCounted(), 4321);
}

// Quitting while the splash still fades to the menus: the menus finish entering as the scenes
// are torn down, and what they made goes before the context, so the program ends cleanly.
TEST(GameProgram, EndsCleanlyDuringTheFadeToTheMenus)
{
    testsupport::TempDir dir;
    const std::string script = dir.file("steps.txt");
    std::ofstream(script) << "expect-log LogEvent [Main Menu Screen]\nwait 5\n";
    const std::string output = dir.file("output.txt");
    const int status = runGame({"--headless", "--verbose", "--script", script, "--bundle",
                                PARVOLUX_TEST_BUNDLE_DIR, "--data-dir", dir.file("data")},
                               dir.file("events.jsonl"), output);
    EXPECT_EQ(0, status) << contentOf(output);
    // --verbose: the terminal had every line, as the log file did.
    EXPECT_NE(std::string::npos, contentOf(output).find("LogEvent [Main Menu Screen]"));
}

// Headless frames present nothing, so nothing else makes the software renderer work off its
// queue: a still menu kept on screen for many frames must not keep taking memory.
TEST(GameProgram, HeadlessFramesDoNotPileUp)
{
#if PARVOLUX_TEST_SANITIZED_HEAP
    // The program is built as this test is. A sanitizer's own heap and shadow make two runs'
    // peaks differ by tens of megabytes as its threads happen to be scheduled, which hides the
    // growth looked for; the plain build measures it.
    GTEST_SKIP() << "a sanitizer's heap swings the peak between runs";
#else
    testsupport::TempDir dir;
    auto peakAfter = [&dir](int frames) {
        const std::string script = dir.file("hold.txt");
        std::ofstream(script) << "expect-log _lastDayCheckRetention\nwait " << frames << "\n";
        long peakKb = 0;
        const int status = runGame({"--headless", "--script", script, "--bundle",
                                    PARVOLUX_TEST_BUNDLE_DIR, "--data-dir", dir.file("data")},
                                   dir.file("events.jsonl"), dir.file("output.txt"), &peakKb);
        EXPECT_EQ(0, status) << contentOf(dir.file("output.txt"));
        return peakKb;
    };
    const long shortRun = peakAfter(30);
    const long longRun = peakAfter(300);
    // An unfinished frame keeps hundreds of kilobytes queued, so 270 more of them would take
    // well over a hundred megabytes; a finished frame leaves nothing behind. Two runs of the
    // same program still differ by a few megabytes (how many allocator arenas its threads
    // happened to make), more of them on a small, busy machine: the bound sits between.
    EXPECT_LT(longRun - shortRun, 48 * 1024) << shortRun << " KB against " << longRun << " KB";
#endif
}

// What the command line answers by itself, before anything starts: the help, the version, and
// one line naming a bad argument with a pointer to the help. Run without a display, so a
// start that went too far would end in the no-display refusal instead; nothing is logged.
TEST(GameProgram, CommandLineIsAnsweredBeforeAnythingStarts)
{
    testsupport::TempDir dir;
    struct Case {
        std::vector<std::string> args;
        int status;
        std::vector<std::string> lines;  // the output's lines begin so ("" = any line)
    };
    const std::string help = "Try 'parvolux --help' for the options.";
    const std::string missingScript = dir.file("missing.txt");
    const Case cases[] = {
        {{"--version"}, 0, {std::string("parvolux ") + PARVOLUX_VERSION}},
        {{"--help", "--bogus"}, 2, {"parvolux: --bogus: unknown option", help}},
        {{"--size", "0x0"}, 2, {"parvolux: --size 0x0: ", help}},
        {{"--device", "watch"}, 2, {"parvolux: --device watch: ", help}},
        {{"--frames", "-3"}, 2, {"parvolux: --frames -3: ", help}},
        {{"--headless", "--frames", "soon"}, 2, {"parvolux: --frames soon: ", help}},
        {{"--script", missingScript}, 2, {"parvolux: --script " + missingScript + ": ", help}},
        {{"--frames", "5"}, 1, {"parvolux: no display found"}},
    };
    for (const Case& c : cases) {
        const std::string output = dir.file("output.txt");
        EXPECT_EQ(c.status, runGame(c.args, dir.file("events.jsonl"), output, nullptr,
                                    {"DISPLAY", "WAYLAND_DISPLAY",
                                     "XDG_STATE_HOME=" + dir.file("state")}))
            << c.args[0];
        std::istringstream text(contentOf(output));
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);) {
            lines.push_back(line);
        }
        ASSERT_EQ(c.lines.size(), lines.size()) << contentOf(output);
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(0u, lines[i].rfind(c.lines[i], 0)) << lines[i];
        }
        EXPECT_FALSE(testsupport::pathExists(dir.file("state"))) << c.args[0];
    }
    // The no-display line says how to run without one.
    EXPECT_NE(std::string::npos, contentOf(dir.file("output.txt")).find("--headless"));

    // The help lists every option with its values, one to a line.
    const std::string output = dir.file("help.txt");
    ASSERT_EQ(0, runGame({"--help"}, dir.file("events.jsonl"), output));
    const std::string usage = contentOf(output);
    for (const char* option :
         {"--device phone|tablet ", "--size WIDTHxHEIGHT ", "--headless ", "--frames N ",
          "--screenshot PATH ", "--script FILE ", "--bundle DIR ", "--data-dir DIR ",
          "--verbose ", "--help ", "--version "}) {
        EXPECT_NE(std::string::npos, usage.find(std::string("\n  ") + option)) << option;
    }
}

namespace {

// Every file under the folder but the log, with its bytes: what a run may not change.
std::map<std::string, std::string> recordsIn(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string path = entry.path().string();
        if (entry.is_regular_file() && path.find("/Logs/") == std::string::npos) {
            files[path] = contentOf(path);
        }
    }
    return files;
}

// The longest side of the PNG pictures in a folder of the bundle, read from their headers.
int longestPngSide(const std::string& folder)
{
    int longest = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".png") {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        unsigned char header[24] = {};
        in.read(reinterpret_cast<char*>(header), sizeof header);
        auto side = [&header](int at) {
            return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3];
        };
        longest = std::max({longest, side(16), side(20)});
    }
    return longest;
}

// The share of the picture's pixels that are not near black.
double litShare(const Image& image)
{
    size_t lit = 0;
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        if (std::max({image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]}) > 40) {
            ++lit;
        }
    }
    return image.rgba.empty() ? 0.0 : static_cast<double>(lit) / (image.rgba.size() / 4);
}

}  // namespace

// A returning player's data folder (the privacy notice answered in an earlier run), the art's
// largest pages as the build made them, and runs of the game over that folder on a GPU that
// holds textures of `limit` pixels a side at most (the preloaded stand-in).
class SmallerGPU : public ::testing::Test {
protected:
    void SetUp() override
    {
        data = dir.file("data");
        runScript(dir, data,
                  "expect-log POLICYDIALOG\nwait 40\ntap 160 392\n"
                  "expect-log LogEvent [Main Menu Screen]\nwait 30\n");
        phoneNeeds = longestPngSide(std::string(PARVOLUX_TEST_BUNDLE_DIR) + "images/hd");
        tabletNeeds = longestPngSide(std::string(PARVOLUX_TEST_BUNDLE_DIR) + "images/ipad");
        // The phone's art fits 2048 and not 1024, the tablet's 4096 and not 2048.
        ASSERT_GT(phoneNeeds, 1024);
        ASSERT_LE(phoneNeeds, 2048);
        ASSERT_GT(tabletNeeds, 2048);
        ASSERT_LE(tabletNeeds, 4096);
    }

    // The exit status; what it said goes to output.txt, its log to logFile().
    int run(int limit, std::vector<std::string> arguments)
    {
        std::remove(logFile().c_str());
        arguments.insert(arguments.end(),
                         {"--bundle", PARVOLUX_TEST_BUNDLE_DIR, "--data-dir", data});
        return runGame(arguments, dir.file("events.jsonl"), dir.file("output.txt"), nullptr,
                       {std::string("LD_PRELOAD=") + PARVOLUX_TEST_TEXTURE_LIMIT_SHIM,
                        "PARVOLUX_SHIM_MAX_TEXTURE_SIZE=" + std::to_string(limit),
                        // A sanitizer's runtime need not come first for a GL stand-in.
                        "ASAN_OPTIONS=verify_asan_link_order=0"});
    }

    std::string logFile() const { return data + "/Logs/parvolux.log"; }

    testsupport::TempDir dir;
    std::string data;
    int phoneNeeds = 0;
    int tabletNeeds = 0;
};

// A GPU whose texture limit is smaller than the tablet's pages (older integrated GPUs hold
// 2048 pixels a side): the game shows the art the GL context can hold, the device's own or else
// the phone's, and its screens are drawn and answer the mouse.
TEST_F(SmallerGPU, ArtFollowsWhatTheGPUHolds)
{
    struct Case {
        const char* device;
        int limit;        // pixels a side
        const char* art;  // the folder shown
    };
    const Case cases[] = {
        {"tablet", 2048, "images/hd"},
        {"tablet", 4096, "images/ipad"},
        {"phone", 2048, "images/hd"},
        {"phone", 4096, "images/hd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.device << " at " << c.limit);
        const bool tablet = std::string(c.device) == "tablet";
        const std::string menu = dir.file(std::string(c.device) + "-menu.png");
        std::ofstream(dir.file("steps.txt"))
            << "expect-log _lastDayCheckRetention\nwait 30\nshot " << menu << "\ntap "
            << (tablet ? 180 : 160) << " 240\nexpect-log LogEvent [Play Mode Select Screen]\n"
            << "wait 10\n";
        const int status = run(c.limit, {"--headless", "--verbose", "--device", c.device,
                                         "--script", dir.file("steps.txt")});
        const std::string terminal = contentOf(dir.file("output.txt"));
        EXPECT_EQ(0, status) << terminal;
        EXPECT_NE(std::string::npos,
                  terminal.find(std::string("AppDelegate: the art of ") + c.art))
            << terminal;
        EXPECT_EQ(std::string::npos, terminal.find("exceeds the maximum texture size")) << terminal;
        EXPECT_EQ(std::string::npos, terminal.find("OpenGL error")) << terminal;
        // The menu is drawn, not a black screen with a few words.
        Image shot;
        ASSERT_TRUE(readPng(menu, &shot));
        EXPECT_GT(litShare(shot), 0.5);
    }
}

// With no art the GPU can hold the start ends: one line naming the limit and what the smallest
// art needs, a failure status, and the player's records as they were.
TEST_F(SmallerGPU, NoArtItHoldsEndsTheStartInOneLine)
{
    for (const auto& [device, limit] : {std::pair<const char*, int>{"phone", 1024},
                                        std::pair<const char*, int>{"tablet", 1024},
                                        std::pair<const char*, int>{"tablet", 256}}) {
        SCOPED_TRACE(testing::Message() << device << " at " << limit);
        const auto before = recordsIn(data);
        const int status = run(limit, {"--headless", "--device", device, "--frames", "60"});
        const std::string terminal = contentOf(dir.file("output.txt"));
        EXPECT_EQ(1, status) << terminal;
        // One line of the program's own on the terminal (libraries may say more themselves).
        const std::string log = contentOf(logFile());
        std::vector<std::string> said;
        std::istringstream lines(terminal);
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && log.find(line) != std::string::npos) {
                said.push_back(line);
            }
        }
        ASSERT_EQ(1u, said.size()) << terminal;
        EXPECT_NE(std::string::npos, said[0].find("at most " + std::to_string(limit)))
            << said[0];
        // The smallest art there is, the phone's, and what it needs.
        EXPECT_NE(std::string::npos, said[0].find("needs " + std::to_string(phoneNeeds)))
            << said[0];
        EXPECT_TRUE(before == recordsIn(data)) << "a record changed";
    }
}
