/*
 * Checks how the player config parses and writes back its two packed texts, the new-puzzle marks
 * and the 24 state values, and how the config row, user defaults and preferences survive a save, a
 * shutdown and a fresh boot. Each test boots the game over the fixture's temporary folder and then
 * works on the one Config owned by AppGlobals. Tests that restart call shutdown() and then boot()
 * again, so values are read back from disk rather than from memory.
 */
#include "tests/data/GameDataFixture.h"

#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/SecureConfig.h"

using gamedatatest::GameDataFixture;

namespace {

// One new-packs case: the text handed to parseNewPacks, the marks it must leave, and the exact
// text buildNewPacksText must give afterwards.
struct NewPacksCase {
    const char* text;
    std::vector<std::pair<int, int>> marks;  // (pack, sub-pack); sub-pack -1 = pack only
    const char* written;
};

// One state case: expected lists all 24 values that getState must return after parseState.
struct StateCase {
    const char* text;  // null: a row without state text
    std::vector<int> expected;
};

// Turns a string of digits into one value per character, for example "101" into {1, 0, 1}; it
// assumes every character is a digit.
std::vector<int> states(const char* pattern)
{
    std::vector<int> values;
    for (const char* p = pattern; *p != '\0'; ++p) {
        values.push_back(*p - '0');
    }
    return values;
}

}  // namespace

using ConfigTest = GameDataFixture;

TEST_F(ConfigTest, NewPuzzleMarksRoundTrip)
{
    boot();
    Config* config = AppGlobals::getInstance()->config;
    const NewPacksCase cases[] = {
        {"0:1,3 5:", {{0, 1}, {0, 3}, {5, -1}}, "0:1,3 5:"},
        {"", {}, ""},
        {"2:21", {{2, 21}}, "2:21"},
        // Out-of-range numbers mark nothing.
        {"9:1 -1:2 3:22,-4,7", {{3, 7}}, "3:7"},
        {"4:0,0,0", {{4, 0}}, "4:0"},
        {"1", {{1, -1}}, "1:"},
    };
    for (const NewPacksCase& c : cases) {
        SCOPED_TRACE(c.text);
        config->parseNewPacks(c.text);
        // Covers every pack from 0 to 5 and every sub-pack from 0 to 21, and uses sub-pack 22 to
        // ask whether the pack as a whole is marked.
        for (int pack = 0; pack < 6; ++pack) {
            bool packMarked = false;
            for (int sub = 0; sub < 22; ++sub) {
                bool expected = false;
                for (const auto& mark : c.marks) {
                    // A pack counts as marked when any mark names it, pack-only or not; the case
                    // "1" gives {1,-1}, so no sub-pack is expected but isNewPuzzle(1, 22) must be
                    // true.
                    packMarked = packMarked || mark.first == pack;
                    // A pack-only mark has sub-pack -1, which never equals a real sub-pack, so it
                    // marks none of them.
                    expected = expected || (mark.first == pack && mark.second == sub);
                }
                EXPECT_EQ(config->isNewPuzzle(pack, sub), expected) << pack << "/" << sub;
            }
            EXPECT_EQ(config->isNewPuzzle(pack, 22), packMarked) << pack;
        }
        // The written text is normalised: "4:0,0,0" comes back as "4:0", and the bare "1" comes
        // back as "1:".
        EXPECT_EQ(config->buildNewPacksText(), c.written);
    }
    // Packs outside 0 to 5 are never new, even when asking about the whole pack through sub-pack
    // 22.
    EXPECT_FALSE(config->isNewPuzzle(6, 0));
    EXPECT_FALSE(config->isNewPuzzle(-1, 22));
}

TEST_F(ConfigTest, ClearingTheLastMarkedSubPackClearsThePack)
{
    boot();
    AppGlobals* globals = AppGlobals::getInstance();
    Config* config = globals->config;
    config->parseNewPacks("0:1,3 2:");
    // Sub-pack 3 is still marked, so pack 0 stays marked as a whole.
    config->clearNewPuzzle(0, 1);
    EXPECT_TRUE(config->isNewPuzzle(0, 22));
    config->clearNewPuzzle(0, 3);
    EXPECT_FALSE(config->isNewPuzzle(0, 22));
    EXPECT_TRUE(globals->hasNewPuzzles());
    // Clearing sub-pack 22 removes the pack-only mark on pack 2, which leaves no marks at all.
    config->clearNewPuzzle(2, 22);
    EXPECT_FALSE(globals->hasNewPuzzles());
    // Out-of-range packs must be ignored without touching the other marks.
    config->clearNewPuzzle(-3, 1);
    config->clearNewPuzzle(9, 1);
    // The stored newpacks column ends empty.
    EXPECT_EQ(queryText("SELECT newpacks FROM config"), "");
}

TEST_F(ConfigTest, StateTextRules)
{
    boot();
    Config* config = AppGlobals::getInstance()->config;
    const StateCase cases[] = {
        {"0:1,1:0,2:1", states("101111111111111011111111")},
        {"", states("011111111111111011111111")},
        {nullptr, states("111101111111111011111110")},
        {"0:5,23:7", states("500000000000000000000007")},
        // Hostile indices are ignored; the last valid pair decides where defaults start.
        {"99:5,-3:1,4:7", states("000071111111111011111111")},
        {"4:7,99:1", states("000071111111111011111111")},
        {"x:2", states("211111111111111011111111")},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
        config->parseState(c.text);
        for (int i = 0; i < 24; ++i) {
            EXPECT_EQ(config->getState(i), c.expected[i]) << i;
        }
    }
    // After "3:4", the built text lists indices 0 to 2 explicitly as 0, and parsing that text
    // again reproduces it exactly.
    config->parseState("3:4");
    const std::string text = config->buildStateText();
    EXPECT_EQ(text.compare(0, 12, "0:0,1:0,2:0,"), 0) << text;
    config->parseState(text.c_str());
    EXPECT_EQ(config->buildStateText(), text);
}

TEST_F(ConfigTest, HostileStateIndicesChangeNothing)
{
    boot();
    Config* config = AppGlobals::getInstance()->config;
    const std::string before = config->buildStateText();
    // Clearing the log first means the count below covers only these four calls.
    log.clear();
    // Each index lies outside 0 to 23; each one must log one "no state" line, read back as 0 and
    // leave the text unchanged.
    for (int index : {24, 25, -1, 1000000}) {
        config->setState(index, 9, true);
        EXPECT_EQ(config->getState(index), 0);
    }
    EXPECT_EQ(log.count("Config::setState: no state"), 4);
    EXPECT_EQ(config->buildStateText(), before);
}

TEST_F(ConfigTest, RowRoundTripsThroughTheDatabase)
{
    boot();
    AppGlobals* globals = AppGlobals::getInstance();
    Config* config = globals->config;
    config->music = 0;
    config->sound = 0;
    config->tutorialHint = 0;
    config->achievements[0] = 1;
    config->achievements[20] = 1;
    config->language = 3;
    config->neverResetPuzzle = 1;
    config->askOptinDailyPuzzle = 1;
    config->setNewPuzzle(1, 4);
    config->setState(Config::kStateDataSync, 1, false);
    ASSERT_TRUE(config->save());
    // Saving stamps the row with the current version number and keeps the table at a single row.
    EXPECT_EQ(queryInt("SELECT config_version FROM config"), globals->getVersionNumber());
    EXPECT_EQ(queryInt("SELECT count(*) FROM config"), 1);

    // Shutting down and booting again forces every field to be reloaded from the database.
    globals->shutdown();
    boot();
    config = globals->config;
    EXPECT_EQ(config->music, 0);
    EXPECT_EQ(config->sound, 0);
    EXPECT_EQ(config->tutorialHint, 0);
    EXPECT_EQ(config->achievements[0], 1);
    EXPECT_EQ(config->achievements[20], 1);
    EXPECT_EQ(config->achievements[10], 0);
    EXPECT_EQ(config->language, 3);
    EXPECT_EQ(config->neverResetPuzzle, 1);
    EXPECT_EQ(config->askOptinDailyPuzzle, 1);
    EXPECT_TRUE(config->isNewPuzzle(1, 4));
    EXPECT_EQ(config->getState(Config::kStateDataSync), 1);
    // With sound stored as 0, playing an effect returns false.
    EXPECT_FALSE(globals->playSoundEffect("click.wav"));
}

TEST_F(ConfigTest, OlderVersionDropsTheNewPuzzleMarks)
{
    boot();
    // The row is marked as written by version 1 and carries a mark; the next boot drops the mark
    // but keeps configVersion at 1 until save() writes the current version.
    execute("UPDATE config SET config_version=1, newpacks='0:1'");
    AppGlobals::getInstance()->shutdown();
    boot();
    Config* config = AppGlobals::getInstance()->config;
    EXPECT_FALSE(config->isNewPuzzle(0, 1));
    EXPECT_EQ(config->configVersion, 1);
    config->save();
    EXPECT_EQ(queryInt("SELECT config_version FROM config"),
              AppGlobals::getInstance()->getVersionNumber());
}

TEST_F(ConfigTest, MissingRowIsWrittenBack)
{
    boot();
    execute("DELETE FROM config");
    AppGlobals::getInstance()->shutdown();
    boot();
    // Boot writes back a missing row, and the later save updates that row instead of adding a
    // second one.
    EXPECT_EQ(queryInt("SELECT count(*) FROM config"), 1);
    Config* config = AppGlobals::getInstance()->config;
    config->sound = 0;
    ASSERT_TRUE(config->save());
    EXPECT_EQ(queryInt("SELECT sound FROM config"), 0);
    EXPECT_EQ(queryInt("SELECT count(*) FROM config"), 1);
}

TEST_F(ConfigTest, UserDefaultsAndPreferences)
{
    boot();
    Config* config = AppGlobals::getInstance()->config;
    ASSERT_NE(config->userDefaults, nullptr);
    // prefs.ncfg does not exist until the first setPreference, and a preference that was never set
    // reads as 0.
    EXPECT_FALSE(fileExists("prefs.ncfg"));
    config->userDefaults->setStringAt(Config::kLastCloudSaveTime, "2024-05-01 08:30:15");
    config->userDefaults->setLongAt(Config::kRetentionFirstTime, 1700000000LL);
    ASSERT_TRUE(config->userDefaults->save());
    config->setPreference("config_accept_policy", 1);
    EXPECT_EQ(config->getPreference("config_accept_policy"), 1);
    EXPECT_EQ(config->getPreference("config_close_rateus"), 0);
    EXPECT_TRUE(fileExists("prefs.ncfg"));

    AppGlobals::getInstance()->shutdown();
    boot();
    config = AppGlobals::getInstance()->config;
    EXPECT_EQ(config->userDefaults->getStringAt(Config::kLastCloudSaveTime), "2024-05-01 08:30:15");
    EXPECT_EQ(config->userDefaults->getLongAt(Config::kRetentionFirstTime), 1700000000LL);
}
