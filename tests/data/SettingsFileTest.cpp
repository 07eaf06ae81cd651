/*
 * Tests the encrypted settings file and the codecs around it, using the shared fixture's helpers
 * to write, read and list files in a writable folder and to inspect the log. A saved file is a
 * 16-byte MD5 digest of the plaintext followed by that plaintext encrypted with AES-256-ECB, where
 * the plaintext is sorted "key:value" lines. The tests cover loading and saving byte for byte,
 * moving a damaged file aside as a backup, keeping the old file when a save fails, the text parse
 * rules and typed reads. They also cover the legacy keyed-archive codec and how it refuses
 * malformed input.
 */
#include "tests/data/GameDataFixture.h"

#include "game/data/KeyedArchive.h"
#include "game/data/SecureConfig.h"
#include "game/data/SecureConfig_iOS.h"
#include "game/data/SettingsCipher.h"
#include "game/data/SettingsText.h"
#include "game/services/BuildSettings.h"

#include <cstdio>
#include <cstring>
#include <fstream>

using gamedatatest::fixture;
using gamedatatest::GameDataFixture;

namespace {

// The passphrase the checked-in fixtures were encrypted with. Tests that decode those fixtures
// skip unless the build's passphrase is exactly this text.
const char kDefaultPassphrase[] = "Lq7@Rw2!mT9^xH4&pZ6*cV1~nK8=dF3+";

bool defaultPassphrase()
{
    // True only on an exact byte match; both sides must be NUL-terminated for strcmp.
    return std::strcmp(buildsettings::kSettingsPassphrase, kDefaultPassphrase) == 0;
}

// A retained settings file, released at the end of the test.
struct Held {
    // Retains on construction and releases on destruction, so the count stays balanced even when
    // an ASSERT returns early from the test body. The pointer from create() is used without a null
    // check.
    explicit Held(SecureConfig* config) : config(config) { config->retain(); }
    ~Held() { config->release(); }
    // Lets a test call SecureConfig members straight through the holder, as config->load(...).
    SecureConfig* operator->() const { return config; }
    SecureConfig* config;
};

// One text fed to settingstext::parse and the entries it must produce.
struct ParseCase {
    const char* text;
    settingstext::Entries expected;
};

}  // namespace

using SettingsFileTest = GameDataFixture;

// Saving again must give the identical bytes, which holds because the digest, the sorted text and
// the ECB ciphertext all depend only on the entries.
TEST_F(SettingsFileTest, KnownFileMadeWithOpensslLoadsAndSavesByteForByte)
{
    if (!defaultPassphrase()) {
        GTEST_SKIP() << "the fixture was made with the default passphrase";
    }
    const std::vector<unsigned char> known = fixture("known.ncfg");
    writeFile("known.ncfg", known);
    Held config(SecureConfig::create());
    ASSERT_TRUE(config->load("known.ncfg"));
    EXPECT_EQ(config->getString("10"), "2024-05-01 08:30:15");
    // Index 10 and key "10" reach the same entry, so the indexed accessors store under the decimal
    // text of the index.
    EXPECT_EQ(config->getStringAt(10), "2024-05-01 08:30:15");
    EXPECT_EQ(config->getInt("a"), 1);
    EXPECT_EQ(config->getInt("hintpoint"), 7);
    EXPECT_TRUE(config->getDamagedBackup().empty());

    ASSERT_TRUE(config->saveAs("again.ncfg"));
    EXPECT_EQ(readFile("again.ncfg"), known);
}

TEST_F(SettingsFileTest, SavedFileDecryptsWithTheOpensslCommandLine)
{
    // std::system returns nonzero when the openssl command cannot be run, which turns into a skip
    // rather than a failure.
    if (!defaultPassphrase() || std::system("openssl version > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "needs the openssl command line and the default passphrase";
    }
    Held config(SecureConfig::create());
    config->setInt("b", 2);
    config->setInt("a", 1);
    config->setStringAt(10, "x:y");
    ASSERT_TRUE(config->saveAs("out.ncfg"));
    const std::vector<unsigned char> bytes = readFile("out.ncfg");
    // The file must hold more than the 16-byte digest for there to be any ciphertext to hand to
    // openssl.
    ASSERT_GT(bytes.size(), 16u);
    // Drops the leading digest so that openssl sees only the ciphertext.
    writeFile("out.aes", std::vector<unsigned char>(bytes.begin() + 16, bytes.end()));

    std::string key;
    char hex[3];
    // openssl's -K takes the raw key as hex, two lowercase digits per byte; a byte 0x41 becomes
    // "41". The passphrase bytes therefore serve directly as the key, with no derivation step.
    for (unsigned char c : std::string(kDefaultPassphrase)) {
        // A buffer of 3 holds the two digits plus the terminating NUL.
        std::snprintf(hex, sizeof hex, "%02x", c);
        key += hex;
    }
    const std::string command = "openssl enc -d -aes-256-ecb -K " + key + " -in '" +
                                writable("out.aes") + "' -out '" + writable("out.txt") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::vector<unsigned char> plain = readFile("out.txt");
    // Set in the order b, a, 10, the entries come out in byte order: "10" sorts before "a" because
    // '1' is below 'a'.
    EXPECT_EQ(std::string(plain.begin(), plain.end()), "10:x:y\na:1\nb:2\n");
    // The stored digest is the MD5 of the decrypted plaintext, not of the ciphertext.
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 16),
              md5Digest(plain.data(), plain.size()));
}

TEST_F(SettingsFileTest, DamagedFileIsReportedAndKeptAsBackup)
{
    Held original(SecureConfig::create());
    original->setInt("hints", 42);
    ASSERT_TRUE(original->saveAs("prefs.ncfg"));
    std::vector<unsigned char> bytes = readFile("prefs.ncfg");

    struct Damage {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    std::vector<unsigned char> flippedDigest = bytes;
    // Flips one bit inside the 16-byte digest and leaves the ciphertext intact.
    flippedDigest[3] ^= 0x40;
    std::vector<unsigned char> flippedCipher = bytes;
    // Changes the last byte, which lies in the final, padded cipher block.
    flippedCipher.back() ^= 0x01;
    // The four damages are a digest mismatch, a corrupt cipher block, a length that is no longer a
    // whole number of blocks, and a digest with no ciphertext at all.
    const Damage damages[] = {
        {"digest", flippedDigest},
        {"ciphertext", flippedCipher},
        {"cut short", std::vector<unsigned char>(bytes.begin(), bytes.end() - 5)},
        {"digest only", std::vector<unsigned char>(bytes.begin(), bytes.begin() + 16)},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        // Clears the backups from the previous iteration, so that exactly one backup can be
        // counted afterwards.
        for (const std::string& name : filesStartingWith("prefs.ncfg.damaged-")) {
            std::remove(writable(name).c_str());
        }
        writeFile("prefs.ncfg", damage.bytes);
        // Emptied so that the log count below sees only this load.
        log.clear();
        Held config(SecureConfig::create());
        // A damaged load still returns true but leaves the entries already in memory untouched:
        // "kept" survives and "hints" never arrives.
        config->setInt("kept", 5);
        EXPECT_TRUE(config->load("prefs.ncfg"));
        EXPECT_EQ(config->getInt("hints", -1), -1);
        EXPECT_EQ(config->getInt("kept"), 5);
        const std::vector<std::string> backups = filesStartingWith("prefs.ncfg.damaged-");
        ASSERT_EQ(backups.size(), 1u);
        EXPECT_EQ(config->getDamagedBackup(), writable(backups[0]));
        EXPECT_EQ(readFile(backups[0]), damage.bytes);
        // The log names the backup path exactly once.
        EXPECT_EQ(log.count(backups[0]), 1);
        // The damaged file is moved aside, not copied, so the next save starts a fresh file.
        EXPECT_FALSE(fileExists("prefs.ncfg"));
        // The next save makes a new file and leaves the damaged one alone.
        ASSERT_TRUE(config->save());
        EXPECT_EQ(readFile(backups[0]), damage.bytes);
    }
}

TEST_F(SettingsFileTest, MissingOrEmptyFileDoesNotLoad)
{
    Held config(SecureConfig::create());
    // A missing file and a zero-length file both fail to load. Neither counts as damaged, so no
    // backup is made.
    EXPECT_FALSE(config->load("absent.ncfg"));
    writeFile("empty.ncfg", {});
    EXPECT_FALSE(config->load("empty.ncfg"));
    EXPECT_TRUE(filesStartingWith("empty.ncfg.damaged-").empty());
}

TEST_F(SettingsFileTest, EmptyMapWritesAValidEmptyFile)
{
    Held config(SecureConfig::create());
    ASSERT_TRUE(config->saveAs("empty.ncfg"));
    const std::vector<unsigned char> bytes = readFile("empty.ncfg");
    // Empty plaintext still pads to one full 16-byte cipher block.
    EXPECT_EQ(bytes.size(), 32u);  // digest + one block of padding
    Held again(SecureConfig::create());
    again->setInt("stale", 1);
    // Unlike a damaged load, loading a valid empty file replaces the entries, so "stale"
    // disappears.
    EXPECT_TRUE(again->load("empty.ncfg"));
    EXPECT_TRUE(again->getEntries().empty());
    EXPECT_TRUE(again->getDamagedBackup().empty());
}

TEST_F(SettingsFileTest, FailedSaveLeavesTheOldFileWhole)
{
    Held config(SecureConfig::create());
    config->setInt("hints", 3);
    ASSERT_TRUE(config->saveAs("prefs.ncfg"));
    const std::vector<unsigned char> before = readFile("prefs.ncfg");
    for (int i = 0; i < 200; ++i) {
        config->setInt("key" + std::to_string(i), i);
    }
    {
        // Caps written files at the old size plus 16 bytes, which the 200 extra entries cannot
        // fit. The block scope lifts the cap before the old file is read back.
        gamedatatest::FileSizeLimit limit(before.size() + 16);
        EXPECT_FALSE(config->save());
    }
    EXPECT_EQ(readFile("prefs.ncfg"), before);
    // A failed save leaves no file starting with "prefs.ncfg.tmp" behind.
    EXPECT_TRUE(filesStartingWith("prefs.ncfg.tmp").empty());
}

TEST_F(SettingsFileTest, ParseRules)
{
    // The rules shown here are as follows. Entries come out sorted by key, and a last line may
    // lack its newline. A value is split at the first colon only. An empty value drops the entry,
    // as with "7:" and ":", while an empty key with a value is kept. Lines without a colon are
    // skipped, and for a repeated key the last line wins.
    const ParseCase cases[] = {
        {"b:2\na:1\n", {{"a", "1"}, {"b", "2"}}},
        {"a:1\nb:2", {{"a", "1"}, {"b", "2"}}},
        {"10:2024-05-01 08:30:15\n", {{"10", "2024-05-01 08:30:15"}}},
        {"7:\nx:1\n", {{"x", "1"}}},
        {"no colon\n\n:\n", {}},
        {":v\n", {{"", "v"}}},
        {"k:1\nk:2\n", {{"k", "2"}}},
        {"a:1:2:3", {{"a", "1:2:3"}}},
        {"", {}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        settingstext::Entries entries;
        settingstext::parse(c.text, &entries);
        EXPECT_EQ(entries, c.expected);
    }
    settingstext::Entries entries{{"b", "2"}, {"a", "1"}};
    // Serialization writes in key order and ends every line, the last one included, with a
    // newline.
    EXPECT_EQ(settingstext::serialize(entries), "a:1\nb:2\n");
}

TEST_F(SettingsFileTest, TypedReads)
{
    Held config(SecureConfig::create());
    config->setString("empty", "");
    config->setString("zero", "0");
    config->setString("one", "1");
    config->setString("text", "12abc");
    config->setLongAt(0, 1700000000123LL);
    config->setBoolAt(3, true);
    // An empty string reads as 0 rather than the default, an absent key gives the default, and
    // "12abc" reads its leading digits as 12.
    EXPECT_EQ(config->getInt("empty", 9), 0);
    EXPECT_EQ(config->getInt("absent", 9), 9);
    EXPECT_EQ(config->getInt("text"), 12);
    // "0" and the empty string read as false and "1" reads as true. Only an absent key falls back
    // to the default.
    EXPECT_FALSE(config->getBool("zero", true));
    EXPECT_TRUE(config->getBool("one", false));
    EXPECT_FALSE(config->getBool("empty", true));
    EXPECT_TRUE(config->getBool("absent", true));
    EXPECT_EQ(config->getLongAt(0), 1700000000123LL);
    // setBoolAt(3, true) stores the text "1" under key "3".
    EXPECT_EQ(config->getString("3"), "1");
    EXPECT_TRUE(config->getBoolAt(3));
}

TEST_F(SettingsFileTest, LegacyArchiveFromPythonDecodesOnlyWithTheShortKey)
{
    if (!defaultPassphrase()) {
        GTEST_SKIP() << "the fixture was made with the default passphrase";
    }
    writeFile("profiles.scfg", fixture("profiles.scfg"));
    writeFile("fullkey.scfg", fixture("profiles-fullkey.scfg"));
    SecureConfigLegacyiOS* legacy = SecureConfigLegacyiOS::create();
    Held held(legacy);
    ASSERT_TRUE(legacy->load("profiles.scfg"));
    EXPECT_EQ(legacy->getInt("hintpoint"), 11);
    EXPECT_EQ(legacy->getInt("hintslot"), 4);
    // The literal is split so that a hex escape such as \xAF cannot swallow the following letter
    // c, which is itself a hex digit.
    EXPECT_EQ(legacy->getString("name"), "\xC3\x9Cn\xC3\xAF" "c\xC3\xB8" "d\xC3\xA9 \xE2\x9C\x93");
    log.clear();
    // A file encrypted with the full key fails with a decrypt message in the log and leaves the
    // previously loaded values in place.
    EXPECT_FALSE(legacy->load("fullkey.scfg"));
    EXPECT_TRUE(log.contains("decrypt"));
    EXPECT_EQ(legacy->getInt("hintpoint"), 11);
    EXPECT_FALSE(legacy->load("absent.scfg"));
}

TEST_F(SettingsFileTest, KeyedArchiveWriterRoundTrips)
{
    engine::ValueMap inner;
    inner["deep"] = engine::Value(-7);
    engine::ValueVector list;
    list.push_back(engine::Value("x"));
    list.push_back(engine::Value(2.5));
    engine::ValueMap root;
    root["hintpoint"] = engine::Value(9);
    root["flag"] = engine::Value(true);
    root["big"] = engine::Value(70000);
    root["text"] = engine::Value("caf\xC3\xA9 \xF0\x9F\x98\x80");
    root["list"] = engine::Value(list);
    root["inner"] = engine::Value(inner);

    // The same name must be passed to read; the read with "other" below is refused.
    const std::vector<unsigned char> archive = keyedarchive::write(engine::Value(root), "pvmscon");
    engine::Value decoded;
    std::string error;
    ASSERT_TRUE(keyedarchive::read(archive.data(), archive.size(), "pvmscon", &decoded, &error))
        << error;
    ASSERT_EQ(decoded.getType(), engine::Value::Type::MAP);
    const engine::ValueMap& map = decoded.asValueMap();
    EXPECT_EQ(map.at("hintpoint").asInt(), 9);
    EXPECT_TRUE(map.at("flag").asBool());
    EXPECT_EQ(map.at("big").asInt(), 70000);
    EXPECT_EQ(map.at("text").asString(), "caf\xC3\xA9 \xF0\x9F\x98\x80");
    ASSERT_EQ(map.at("list").asValueVector().size(), 2u);
    EXPECT_EQ(map.at("list").asValueVector()[0].asString(), "x");
    EXPECT_DOUBLE_EQ(map.at("list").asValueVector()[1].asDouble(), 2.5);
    EXPECT_EQ(map.at("inner").asValueMap().at("deep").asInt(), -7);
    EXPECT_FALSE(keyedarchive::read(archive.data(), archive.size(), "other", &decoded, &error));

    // And through the legacy codec, as a file.
    engine::ValueMap settings;
    settings["hintpoint"] = engine::Value(6);
    // Writes and reads a whole file through the legacy codec, not just an in-memory archive.
    ASSERT_TRUE(SecureConfig_iOS::writeConfig(settings, "mine.scfg"));
    engine::ValueMap back;
    ASSERT_TRUE(SecureConfig_iOS::readConfig("mine.scfg", &back));
    EXPECT_EQ(back.at("hintpoint").asInt(), 6);
}

TEST_F(SettingsFileTest, MalformedArchivesAreRefused)
{
    engine::ValueMap root;
    root["a"] = engine::Value(1);
    const std::vector<unsigned char> good = keyedarchive::write(engine::Value(root), "pvmscon");
    std::vector<std::vector<unsigned char>> bad;
    // The malformed inputs are: empty input, the first 8 bytes only, a copy one byte short, a
    // changed byte 7, a huge object count, and a top object index overwritten with 0xFF.
    bad.push_back({});
    bad.push_back(std::vector<unsigned char>(good.begin(), good.begin() + 8));
    bad.push_back(std::vector<unsigned char>(good.begin(), good.end() - 1));
    std::vector<unsigned char> wrongMagic = good;
    wrongMagic[7] = '1';
    bad.push_back(wrongMagic);
    std::vector<unsigned char> hugeCount = good;
    hugeCount[hugeCount.size() - 20] = 0x7F;  // object count
    bad.push_back(hugeCount);
    std::vector<unsigned char> badTop = good;
    badTop[badTop.size() - 9] = 0xFF;  // top object
    bad.push_back(badTop);
    for (size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i);
        engine::Value decoded;
        std::string error;
        EXPECT_FALSE(
            keyedarchive::read(bad[i].data(), bad[i].size(), "pvmscon", &decoded, &error));
        // Every refusal must also set a nonempty error message.
        EXPECT_FALSE(error.empty());
    }
}
