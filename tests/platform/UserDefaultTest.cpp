/*
 * Exercises UserDefault, the key-value store written to a file under the config folder, across
 * simulated process restarts. Each test points SimulatedDevice at a fresh mkdtemp folder; restart
 * destroys the singleton so the next getInstance loads from disk as a new process would. TearDown
 * destroys the UserDefault and FileUtils singletons before resetting the options and removing the
 * folder, so no instance outlives its paths. Cases cover exact text, every value kind, a corrupt
 * store, key-by-key migration from the legacy XML file in the caches folder, and, in a
 * parameterised suite, stores spoiled between runs whose settings must still survive.
 */
#include "engine/platform/FileUtils.h"
#include "engine/platform/PlatformFolders.h"
#include "engine/platform/UserDefault.h"
#include "engine/platform/linux/SimulatedDevice.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RowNames.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Reads the whole file byte for byte, with no newline translation, so tests can compare exact
// contents.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Counts a path as existing when it can be opened for reading.
bool exists(const std::string& path)
{
    return std::ifstream(path).good();
}

class UserDefaultTest : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/parvolux-defaults-XXXXXX";
        root = mkdtemp(pattern);
        LaunchOptions options;
        options.dataDir = root;
        SimulatedDevice::setOptions(options);
        // Computed after the options are set, so the legacy path lies inside this test's own
        // caches folder.
        legacy = PlatformFolders::caches() + UserDefault::kLegacyFileName;
    }
    void TearDown() override
    {
        // The singletons go before the folder is removed and the options reset, so the next test
        // builds them against its own folder.
        UserDefault::destroyInstance();
        FileUtils::destroyInstance();
        SimulatedDevice::setOptions(LaunchOptions());
        std::system(("rm -rf " + root).c_str());
    }
    // A new process's view of the store.
    UserDefault* restart()
    {
        UserDefault::destroyInstance();
        return UserDefault::getInstance();
    }
    void writeLegacy(const std::string& text)
    {
        // The caches folder is made only when written to, so it has to exist before the file is
        // written.
        PlatformFolders::makeFolder(PlatformFolders::caches());
        std::ofstream(legacy, std::ios::binary) << text;
    }

    std::string root;
    std::string legacy;
};

}  // namespace

TEST_F(UserDefaultTest, TextIsKeptExactlyAcrossARestart)
{
    struct Entry {
        const char* key;
        const char* value;
    };
    // Whitespace-only keys and values, the empty key, lone CR and CRLF, and padding must all come
    // back byte for byte, with no trimming and no line-ending change.
    const Entry entries[] = {
        {" ", " "},
        {"", "stored under the empty key"},
        {"\t\n", "\t \n"},
        {"\r", "a\rb\r\n"},
        {"name", "  padded  "},
    };
    UserDefault* defaults = UserDefault::getInstance();
    for (const Entry& e : entries) {
        defaults->setStringForKey(e.key, e.value);
    }
    defaults = restart();
    for (const Entry& e : entries) {
        // PrintToString escapes the whitespace, so a failing key is readable in the output.
        SCOPED_TRACE(testing::PrintToString(std::string(e.key)));
        EXPECT_EQ(defaults->getStringForKey(e.key, "missing"), e.value);
    }
}

TEST_F(UserDefaultTest, EveryKindSurvivesARestart)
{
    UserDefault* defaults = UserDefault::getInstance();
    // A missing integer key gives 0 when no default is passed.
    EXPECT_EQ(0, defaults->getIntegerForKey("CURRENT_LANG"));
    defaults->setIntegerForKey("CURRENT_LANG", 3);
    // Written through: the file already holds it, before any flush.
    EXPECT_NE(std::string::npos, readFile(defaults->getStorePath()).find("CURRENT_LANG"));
    defaults->setBoolForKey("sound", true);
    defaults->setFloatForKey("volume", 0.75f);
    defaults->setDoubleForKey("played", 1234.5678901234);
    defaults->setStringForKey("name", "Zoë & <friends>");
    // Zero bytes at both ends and a 255 mean the blob must be kept by its length, not read up to
    // its first NUL.
    const unsigned char bytes[] = {0, 1, 2, 255, 0};
    Data blob;
    blob.copy(bytes, sizeof bytes);
    defaults->setDataForKey("blob", blob);
    defaults->setIntegerForKey("replaced", 1);
    // Setting a key again with another kind replaces the integer with the string.
    defaults->setStringForKey("replaced", "text now");

    defaults = restart();
    EXPECT_EQ(3, defaults->getIntegerForKey("CURRENT_LANG"));
    EXPECT_TRUE(defaults->getBoolForKey("sound", false));
    EXPECT_FLOAT_EQ(0.75f, defaults->getFloatForKey("volume", 0.0f));
    EXPECT_DOUBLE_EQ(1234.5678901234, defaults->getDoubleForKey("played", 0.0));
    EXPECT_EQ("Zoë & <friends>", defaults->getStringForKey("name", ""));
    const Data read = defaults->getDataForKey("blob", Data());
    ASSERT_EQ(5, read.getSize());
    EXPECT_EQ(0, std::memcmp(bytes, read.getBytes(), 5));
    EXPECT_EQ("text now", defaults->getStringForKey("replaced"));
    // Data and plain values live apart: each getter sees only its own kind.
    EXPECT_EQ("fallback", defaults->getStringForKey("blob", "fallback"));
    // A string key read as data gives null Data, just as a data key read as a string gives the
    // fallback.
    EXPECT_TRUE(defaults->getDataForKey("name", Data()).isNull());
    // Missing keys and null keys give the default.
    EXPECT_EQ(42, defaults->getIntegerForKey("missing", 42));
    // A null key is accepted and answered with the default.
    EXPECT_EQ(7, defaults->getIntegerForKey(nullptr, 7));

    defaults->deleteValueForKey("sound");
    // The delete is kept across a restart: the default true comes back.
    EXPECT_TRUE(restart()->getBoolForKey("sound", true));
}

TEST_F(UserDefaultTest, CorruptStoreGivesDefaults)
{
    ASSERT_TRUE(PlatformFolders::makeFolder(PlatformFolders::config()));
    // A truncated store whose element is never closed.
    std::ofstream(PlatformFolders::config() + UserDefault::kStoreFileName) << "<plist><dict>";
    testsupport::LogCapture capture;
    UserDefault* defaults = UserDefault::getInstance();
    EXPECT_EQ(7, defaults->getIntegerForKey("CURRENT_LANG", 7));
    // The failed load is logged once; the next set then writes a store that loads on restart.
    EXPECT_EQ(1, capture.count("UserDefault::load"));
    defaults->setIntegerForKey("CURRENT_LANG", 4);
    EXPECT_EQ(4, restart()->getIntegerForKey("CURRENT_LANG", 7));
}

TEST_F(UserDefaultTest, LegacyValuesMoveOverKeyByKey)
{
    // Legacy values are XML elements with text; empty has none.
    writeLegacy(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<userDefaultRoot><CURRENT_LANG>2</CURRENT_LANG><flag>TRUE</flag><name>Ann</name>"
        "<blob>AAEC</blob><empty/><ratio>0.5</ratio></userDefaultRoot>");
    UserDefault* defaults = UserDefault::getInstance();
    EXPECT_EQ(2, defaults->getIntegerForKey("CURRENT_LANG"));
    // The first lookup moves only the key it asked for: CURRENT_LANG leaves the legacy file while
    // name stays in it.
    EXPECT_EQ(std::string::npos, readFile(legacy).find("CURRENT_LANG"));
    EXPECT_NE(std::string::npos, readFile(legacy).find("<name>Ann</name>"));
    // Only the exact text "true" is true.
    EXPECT_FALSE(defaults->getBoolForKey("flag", true));
    // A newer value set now wins over the legacy one.
    defaults->setStringForKey("name", "Bob");
    // Once set, the store's value hides the legacy "Ann".
    EXPECT_EQ("Bob", defaults->getStringForKey("name"));
    const Data blob = defaults->getDataForKey("blob");
    // The blob element's text comes back as three bytes of binary data, the last of them 2.
    ASSERT_EQ(3, blob.getSize());
    EXPECT_EQ(2, blob.getBytes()[2]);
    EXPECT_EQ(5, defaults->getIntegerForKey("empty", 5));  // dropped, nothing moved
    EXPECT_DOUBLE_EQ(0.5, defaults->getDoubleForKey("ratio", 0.0));
    // Still present even though every real entry has now been looked up.
    ASSERT_TRUE(exists(legacy));
    // Every entry has moved: the next lookup deletes the file.
    defaults->getIntegerForKey("anything");
    EXPECT_FALSE(exists(legacy));

    defaults = restart();
    // After the restart these come from the store alone, since the legacy file is gone.
    EXPECT_EQ(2, defaults->getIntegerForKey("CURRENT_LANG"));
    EXPECT_FALSE(defaults->getBoolForKey("flag", true));
    EXPECT_EQ(3, defaults->getDataForKey("blob").getSize());
}

TEST_F(UserDefaultTest, UnreadableLegacyFilesFallBackToTheStore)
{
    struct Case {
        const char* text;
        const char* message;
    };
    // An empty legacy file and text that is not XML each log their own message.
    const Case cases[] = {{"", "can not read xml file"},
                          {"not xml at all", "read root node error"}};
    for (const Case& c : cases) {
        writeLegacy(c.text);
        // Restarting per case makes each instance meet the newly written legacy file.
        UserDefault* defaults = restart();
        defaults->setIntegerForKey("CURRENT_LANG", 6);
        // Starts after the set, so only the lookup's log line is counted.
        testsupport::LogCapture capture;
        EXPECT_EQ(6, defaults->getIntegerForKey("CURRENT_LANG"));
        EXPECT_EQ(1, capture.count(c.message));
    }
}

namespace {

// One way the store's file is spoiled between two runs. A file that cannot be read is the
// store's own, moved into a vault with a link left in its place, and spoiled there (mend puts
// it back); one whose bytes are not a store is written over with them (nothing to mend).
struct SpoiledStoreCase {
    // Shown as the case's name when a row fails.
    const char* name;
    // vault is a folder's path ending in '/'.
    std::function<void(const std::string& vault, const std::string& file)> spoil, mend;
    // Null marks the unreadable cases, which use spoil and mend instead.
    const char* bytes;  // for a file that reads but is not a store; null otherwise
    size_t length;
};

// gtest prints a parameter through this, so a failing row shows its name rather than the raw bytes
// of its std::function members.
void PrintTo(const SpoiledStoreCase& c, std::ostream* out)
{
    *out << c.name;
}

// Puts the vault's file aside and something else in its place; the mend puts it back.
std::function<void(const std::string&, const std::string&)> replacedBy(
    std::function<void(const std::string& path)> make)
{
    return [make](const std::string& vault, const std::string& file) {
        std::filesystem::rename(vault + file, vault + file + ".kept");
        make(vault + file);
    };
}

void putBack(const std::string& vault, const std::string& file)
{
    std::filesystem::remove(vault + file);
    std::filesystem::rename(vault + file + ".kept", vault + file);
}

// Cut off inside an element, so it cannot parse.
constexpr char kNotAPropertyList[] = "<?xml version=\"1.0\"?><plist><dict><key>values";
// Well-formed, but its top element is an array.
constexpr char kNotADictionary[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>"
    "<string>values</string></array></plist>\n";
// Holds embedded NULs, so its length comes from sizeof minus the terminator, not from strlen.
constexpr char kBinaryBytes[] = "bplist00\0\xff\x01\0garbage";

// The first five cases have null bytes and spoil the vault behind the store's link; the last three
// write their bytes over the store itself.
const SpoiledStoreCase kSpoiledStoreCases[] = {
    {"its storage is gone",
     [](const std::string& vault, const std::string&) {
         // Moves the whole vault aside so the store's link dangles; the trailing '/' is dropped to
         // name the sibling folder.
         std::filesystem::rename(vault, vault.substr(0, vault.size() - 1) + "-away");
     },
     [](const std::string& vault, const std::string&) {
         std::filesystem::rename(vault.substr(0, vault.size() - 1) + "-away", vault);
     },
     nullptr, 0},
    {"reading it fails with an I/O error",
     // Reading a process's memory at address 0 answers EIO.
     replacedBy(
         [](const std::string& path) { std::filesystem::create_symlink("/proc/self/mem", path); }),
     putBack, nullptr, 0},
    {"a pipe in its place",
     replacedBy([](const std::string& path) { ASSERT_EQ(0, mkfifo(path.c_str(), 0600)); }), putBack,
     nullptr, 0},
    {"a folder in its place",
     replacedBy([](const std::string& path) { std::filesystem::create_directory(path); }), putBack,
     nullptr, 0},
    {"larger than the file layer reads", replacedBy([](const std::string& path) {
         std::ofstream(path, std::ios::binary).put('\0');
         // Grows the one-byte file to one byte past kMaxReadBytes without writing every byte.
         std::filesystem::resize_file(path, static_cast<uintmax_t>(FileUtils::kMaxReadBytes) + 1);
     }),
     putBack, nullptr, 0},
    {"bytes that are not a property list", nullptr, nullptr, kNotAPropertyList,
     sizeof kNotAPropertyList - 1},
    {"a property list that is not a dictionary", nullptr, nullptr, kNotADictionary,
     sizeof kNotADictionary - 1},
    {"binary bytes", nullptr, nullptr, kBinaryBytes, sizeof kBinaryBytes - 1},
};

class UserDefaultSpoiledStoreTest : public UserDefaultTest,
                                    public testing::WithParamInterface<SpoiledStoreCase> {
protected:
    // The names beside the store's file that a file kept aside has.
    std::vector<std::string> keptAside()
    {
        // Collects the full paths of config-folder entries whose names start with the store's file
        // name plus ".corrupt-".
        std::vector<std::string> names;
        const std::string prefix = std::string(UserDefault::kStoreFileName) + ".corrupt-";
        for (const auto& entry : std::filesystem::directory_iterator(PlatformFolders::config())) {
            const std::string name = entry.path().filename().string();
            if (name.compare(0, prefix.size(), prefix) == 0) {
                names.push_back(entry.path().string());
            }
        }
        return names;
    }
};

}  // namespace

// Settings a player stored must outlive a run that finds their file spoiled: a file that cannot
// be read is never written over and takes this run's values once it reads again; one that is
// not a store is kept aside before the first save.
TEST_P(UserDefaultSpoiledStoreTest, StoredSettingsOutliveARunThatCannotReadThem)
{
    const SpoiledStoreCase& c = GetParam();
    const unsigned char bytes[] = {7, 0, 255};
    Data blob;
    blob.copy(bytes, sizeof bytes);

    UserDefault* defaults = UserDefault::getInstance();
    const std::string store = defaults->getStorePath();
    // Values of four kinds, stored and read back cleanly before anything is spoiled.
    defaults->setIntegerForKey("CURRENT_LANG", 3);
    defaults->setStringForKey("name", "Ann");
    defaults->setBoolForKey("notifications", false);
    defaults->setDataForKey("blob", blob);
    // Destroyed so the next getInstance loads the spoiled file from disk.
    UserDefault::destroyInstance();

    const std::string vault = root + "/vault/";
    const std::string file = UserDefault::kStoreFileName;
    // The store is moved into the vault and a link left at its path, so reads go through the link
    // while any write that replaced the file would turn the link into a plain file.
    if (c.bytes == nullptr) {
        std::filesystem::create_directory(vault);
        std::filesystem::rename(store, vault + file);
        std::filesystem::create_symlink(vault + file, store);
        c.spoil(vault, file);
    } else {
        // The store is written over in place with bytes that read but are not a store.
        std::ofstream(store, std::ios::binary)
            .write(c.bytes, static_cast<std::streamsize>(c.length));
    }

    {
        testsupport::LogCapture capture;
        defaults = UserDefault::getInstance();
        // The load failed, so the stored 3 is not seen and the default comes back.
        EXPECT_EQ(7, defaults->getIntegerForKey("CURRENT_LANG", 7));
        defaults->setIntegerForKey("CURRENT_LANG", 5);
        defaults->setIntegerForKey("late", 9);
        defaults->deleteValueForKey("notifications");
        // Set in this run, they hold for it.
        EXPECT_EQ(5, defaults->getIntegerForKey("CURRENT_LANG", 7));
        EXPECT_EQ(9, defaults->getIntegerForKey("late", 0));
        // The failed load is logged exactly once.
        EXPECT_EQ(1, capture.count("UserDefault::load"));
        if (c.bytes == nullptr) {
            // Three changes later the path is still a link, so the unread file was not replaced.
            EXPECT_TRUE(std::filesystem::is_symlink(store)) << "written over unread";
            // After the mend the file reads again, and the next set must merge this run's values
            // into the first run's.
            c.mend(vault, file);
            defaults->setIntegerForKey("mended", 1);
        }
        UserDefault::destroyInstance();
    }

    testsupport::LogCapture capture;
    defaults = UserDefault::getInstance();
    // The third run loads cleanly.
    EXPECT_EQ(0, capture.count("UserDefault::load"));
    EXPECT_EQ(5, defaults->getIntegerForKey("CURRENT_LANG", 7));
    EXPECT_EQ(9, defaults->getIntegerForKey("late", 0));
    EXPECT_TRUE(defaults->getBoolForKey("notifications", true));  // deleted in the run between
    if (c.bytes == nullptr) {
        EXPECT_EQ(1, defaults->getIntegerForKey("mended", 0));
        // The first run's values that this run did not touch survive, and nothing was set aside.
        EXPECT_EQ("Ann", defaults->getStringForKey("name", "lost"));
        const Data read = defaults->getDataForKey("blob");
        ASSERT_EQ(3, read.getSize());
        EXPECT_EQ(0, std::memcmp(bytes, read.getBytes(), 3));
        EXPECT_TRUE(keptAside().empty());
    } else {
        // The spoiled bytes were set aside exactly once, unchanged; name and blob are not checked
        // here because they were lost when the file was written over.
        const std::vector<std::string> kept = keptAside();
        ASSERT_EQ(1u, kept.size());
        EXPECT_EQ(std::string(c.bytes, c.length), readFile(kept[0]));
    }
}

// Runs the parameterised test once for each spoiled-store case.
INSTANTIATE_TEST_SUITE_P(Ways, UserDefaultSpoiledStoreTest, testing::ValuesIn(kSpoiledStoreCases),
                         testsupport::RowNamesFromDescriptions());
