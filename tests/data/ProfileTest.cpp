/*
 * Tests the player's hints and per-mode profile state. The hint balance is an int in SecurePrefs
 * under kHintBalanceKey, read by getHintBalance and reduced by spendHints; hint points belong to
 * the current PlayerProfile from AppGlobals, which the game saves to the users database that the
 * fixture queries and edits. Persistence is checked by shutdown() followed by boot(), and damaged
 * or legacy settings files are put in the writable directory before a boot.
 */
#include "tests/data/GameDataFixture.h"

#include "game/data/AppGlobals.h"
#include "game/data/PlayMode.h"
#include "game/data/PlayerProfile.h"
#include "game/data/SecurePrefs.h"
#include "game/services/BuildSettings.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>

using gamedatatest::GameDataFixture;

using ProfileTest = GameDataFixture;

TEST_F(ProfileTest, SpendingHints)
{
    boot();
    struct SpendCase {
        int balance, spend, balanceAfter, uncovered;
    };
    // spendHints takes what the balance covers and returns the rest: balance 1 spending 3 leaves 0
    // and returns 2. A negative balance covers nothing and stays as it is.
    const SpendCase cases[] = {
        {0, 1, 0, 1}, {2, 1, 1, 0}, {1, 3, 0, 2}, {5, 5, 0, 0}, {-2, 1, -2, 1},
    };
    for (const SpendCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.balance << " - " << c.spend);
        SecurePrefs::getInstance().setInt(SecurePrefs::kHintBalanceKey, c.balance);
        EXPECT_EQ(spendHints(c.spend), c.uncovered);
        EXPECT_EQ(getHintBalance(), c.balanceAfter);
    }
    // The balance lives in the file.
    SecurePrefs::getInstance().setInt(SecurePrefs::kHintBalanceKey, 4);
    // reload rereads the prefs, so the value read back must have come from the file.
    SecurePrefs::getInstance().reload();
    EXPECT_EQ(getHintBalance(), 4);
}

// Hint points and the balance are whatever numbers their files hold; what the game adds to
// them, shows and tops up stays at the ends of the int range instead of overflowing.
TEST_F(ProfileTest, HintCountsAtTheEndsOfTheIntRange)
{
    boot();
    PlayerProfile* profile = AppGlobals::getInstance()->getCurrentProfile();
    struct CountCase {
        const char* what;
        int points, balance;
        std::function<void()> act;
        int pointsAfter, total;
    };
    // The totals show hintTotal adding points to the balance without wrapping: INT_MAX plus
    // INT_MAX stays INT_MAX, INT_MIN plus INT_MIN stays INT_MIN, and the reset, which tops points
    // up to INT_MAX, gives INT_MIN + INT_MAX, which is -1.
    const CountCase cases[] = {
        {"a reward on the most points", INT_MAX, 0, [&] { profile->rewardHintPoints(1); }, INT_MAX,
         INT_MAX},
        {"a daily gift on the most points", INT_MAX, 0, [&] { profile->addHintPoints(5); }, INT_MAX,
         INT_MAX},
        {"the most points and the largest balance", INT_MAX, INT_MAX, [] {}, INT_MAX, INT_MAX},
        {"the fewest points and the lowest balance", INT_MIN, INT_MIN, [] {}, INT_MIN, INT_MIN},
        {"a reset topping up against the lowest balance", 0, INT_MIN,
         [] { AppGlobals::getInstance()->resetProgress(); }, INT_MAX, INT_MIN + INT_MAX},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.what);
        // storeHintPoints takes the value as given, so each case can start at an end of the int
        // range.
        profile->storeHintPoints(c.points);
        SecurePrefs::getInstance().setInt(SecurePrefs::kHintBalanceKey, c.balance);
        c.act();
        EXPECT_EQ(c.pointsAfter, profile->getHintPoints());
        EXPECT_EQ(c.total, hintTotal(profile->getHintPoints()));
    }
}

TEST_F(ProfileTest, HintPoints)
{
    boot();
    PlayerProfile* profile = AppGlobals::getInstance()->getCurrentProfile();
    // A new profile starts with 3 points; 3 - 1 + 5 + 1 gives 8.
    EXPECT_EQ(profile->getHintPoints(), 3);
    profile->useHintPoint();
    profile->addHintPoints(5);
    profile->rewardHintPoints(1);
    EXPECT_EQ(profile->getHintPoints(), 8);
    profile->setHintPoints(0);
    // Using a point at 0 leaves 0 rather than going negative.
    profile->useHintPoint();
    EXPECT_EQ(profile->getHintPoints(), 0);
    // The stored 6 must survive a restart.
    profile->storeHintPoints(6);
    AppGlobals::getInstance()->shutdown();
    boot();
    EXPECT_EQ(AppGlobals::getInstance()->getCurrentProfile()->getHintPoints(), 6);
}

TEST_F(ProfileTest, LegacyHintPointsAreImportedOnce)
{
    // The legacy fixture can only be read by a build with this passphrase, so other builds skip.
    if (std::strcmp(buildsettings::kSettingsPassphrase, "Lq7@Rw2!mT9^xH4&pZ6*cV1~nK8=dF3+") != 0) {
        GTEST_SKIP() << "the fixture was made with the default passphrase";
    }
    writeFile("profiles.scfg", gamedatatest::fixture("profiles.scfg"));
    boot();
    PlayerProfile* profile = AppGlobals::getInstance()->getCurrentProfile();
    // 11 comes from the legacy archive; after one use 10 survives a restart, so the import does
    // not run again over the saved count.
    EXPECT_EQ(profile->getHintPoints(), 11);
    profile->useHintPoint();
    AppGlobals::getInstance()->shutdown();
    boot();
    EXPECT_EQ(AppGlobals::getInstance()->getCurrentProfile()->getHintPoints(), 10);
}

TEST_F(ProfileTest, ModePackAndPuzzleAreKeptPerMode)
{
    boot();
    PlayerProfile* profile = AppGlobals::getInstance()->getCurrentProfile();
    profile->setMode(kPlayModeChallenge);
    profile->setPack(kPackExpert);
    profile->setPuzzle(12);
    // Pack and puzzle are kept per mode, so switching to daily leaves challenge's pack and puzzle
    // in place.
    profile->setMode(kPlayModeDaily);
    profile->setPuzzle(30);
    log.clear();
    // Modes 3 and -1 are each logged and ignored, leaving the daily mode set.
    profile->setMode(3);
    profile->setMode(-1);
    EXPECT_EQ(log.count("PlayerProfile::setMode: no mode"), 2);
    EXPECT_EQ(profile->getMode(), kPlayModeDaily);
    ASSERT_TRUE(profile->save());
    // The columns carry the mode's number: challenge's values sit in pack2 and puzzle2, daily's
    // puzzle in puzzle3.
    EXPECT_EQ(queryInt("SELECT pack2 FROM profiles WHERE pk=1"), kPackExpert);
    EXPECT_EQ(queryInt("SELECT puzzle2 FROM profiles WHERE pk=1"), 12);
    EXPECT_EQ(queryInt("SELECT puzzle3 FROM profiles WHERE pk=1"), 30);
    EXPECT_EQ(queryInt("SELECT mode FROM profiles WHERE pk=1"), kPlayModeDaily);
    // AppGlobals reports pack 0 while the profile is in daily mode, even though challenge holds
    // kPackExpert.
    EXPECT_EQ(AppGlobals::getInstance()->getCurrentPack(), 0);
}

// The player's row may hold any number SQLite does: one that would wrap round into range in 32
// bits is not taken for that number, and the start puts the player where a new one starts.
TEST_F(ProfileTest, RowNumbersBeyondAnIntAreNotWrappedIntoRange)
{
    struct RowCase {
        const char* column;
        long long stored;  // wraps round to a sound value in 32 bits
        std::function<int(PlayerProfile*)> read;
        int expected;
    };
    // Each stored value differs from a valid one by a multiple of 2^32, so a plain 32-bit cast
    // would land in range; the expected values are where a new player starts.
    const RowCase rows[] = {
        {"mode", 4294967297LL, [](PlayerProfile* p) { return p->getMode(); }, kPlayModeRelax},
        {"pack1", 4294967298LL, [](PlayerProfile* p) { return p->getPackOfMode(kPlayModeRelax); },
         kPackStarter},
        {"puzzle2", -4294967287LL,
         [](PlayerProfile* p) { return p->getPuzzleOfMode(kPlayModeChallenge); }, 0},
    };
    for (const RowCase& r : rows) {
        SCOPED_TRACE(r.column);
        // The first boot and shutdown create the row; it is then changed while the game is
        // stopped, so the next boot reads it.
        boot();
        AppGlobals::getInstance()->shutdown();
        execute("UPDATE profiles SET " + std::string(r.column) + "=" + std::to_string(r.stored) +
                " WHERE pk=1");
        log.clear();
        boot();
        EXPECT_EQ(r.expected, r.read(AppGlobals::getInstance()->getCurrentProfile()));
        // Exactly one out-of-range message shows the value was refused rather than wrapped.
        EXPECT_EQ(1, log.count("out of range"));
        AppGlobals::getInstance()->shutdown();
        // Removing users.db gives each case a fresh profile row.
        std::remove(writable("users.db").c_str());
    }
}

TEST_F(ProfileTest, DamagedHintFileIsKeptAsideAndReplaced)
{
    const bool defaultPassphrase =
        std::strcmp(buildsettings::kSettingsPassphrase, "Lq7@Rw2!mT9^xH4&pZ6*cV1~nK8=dF3+") == 0;
    struct DamageCase {
        const char* what;
        bool legacy;
        int hints;
    };
    const DamageCase cases[] = {{"no legacy archive: the initial hints", false, 3},
                                {"a legacy archive: its hints", true, 11}};
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.legacy && !defaultPassphrase) {
            continue;  // the legacy fixture was made with the default passphrase
        }
        // A first start writes a sound file; then its bytes are damaged between two starts.
        boot();
        AppGlobals::getInstance()->getCurrentProfile()->storeHintPoints(7);
        AppGlobals::getInstance()->shutdown();
        std::vector<unsigned char> damaged = readFile("profiles.ncfg");
        ASSERT_GT(damaged.size(), 20u);
        // Flipping the bits of one middle byte damages the content while keeping the file's size.
        damaged[damaged.size() / 2] ^= 0x5A;
        writeFile("profiles.ncfg", damaged);
        if (c.legacy) {
            writeFile("profiles.scfg", gamedatatest::fixture("profiles.scfg"));
        }
        // Copies set aside by an earlier case are removed, so the count below sees only this
        // start's copy.
        for (const std::string& old : filesStartingWith("profiles.ncfg.damaged-")) {
            std::remove(writable(old).c_str());
        }

        boot();
        // The damaged file's stored 7 is lost: without a legacy archive the player gets the
        // initial 3 hints, with one its 11.
        EXPECT_EQ(AppGlobals::getInstance()->getCurrentProfile()->getHintPoints(), c.hints);
        const std::vector<std::string> kept = filesStartingWith("profiles.ncfg.damaged-");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(readFile(kept[0]), damaged);
        // The replacement is a sound file: the next start reads it as it is.
        AppGlobals::getInstance()->shutdown();
        // With the legacy archive gone, the second start's count must come from the replacement
        // file.
        std::remove(writable("profiles.scfg").c_str());
        boot();
        EXPECT_EQ(AppGlobals::getInstance()->getCurrentProfile()->getHintPoints(), c.hints);
        // Still one copy aside: the replacement is not treated as damaged.
        EXPECT_EQ(filesStartingWith("profiles.ncfg.damaged-").size(), 1u);
        AppGlobals::getInstance()->shutdown();
    }
}
