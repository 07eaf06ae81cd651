#include "engine/platform/FileUtils.h"
#include "engine/platform/PlatformFolders.h"
#include "engine/platform/UserDefault.h"
#include "engine/platform/linux/SimulatedDevice.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

using namespace engine;

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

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
        legacy = PlatformFolders::caches() + UserDefault::kLegacyFileName;
    }
    void TearDown() override
    {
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
        SCOPED_TRACE(testing::PrintToString(std::string(e.key)));
        EXPECT_EQ(defaults->getStringForKey(e.key, "missing"), e.value);
    }
}

TEST_F(UserDefaultTest, EveryKindSurvivesARestart)
{
    UserDefault* defaults = UserDefault::getInstance();
    EXPECT_EQ(0, defaults->getIntegerForKey("CURRENT_LANG"));
    defaults->setIntegerForKey("CURRENT_LANG", 3);
    // Written through: the file already holds it, before any flush.
    EXPECT_NE(std::string::npos, readFile(defaults->getStorePath()).find("CURRENT_LANG"));
    defaults->setBoolForKey("sound", true);
    defaults->setFloatForKey("volume", 0.75f);
    defaults->setDoubleForKey("played", 1234.5678901234);
    defaults->setStringForKey("name", "Zoë & <friends>");
    const unsigned char bytes[] = {0, 1, 2, 255, 0};
    Data blob;
    blob.copy(bytes, sizeof bytes);
    defaults->setDataForKey("blob", blob);
    defaults->setIntegerForKey("replaced", 1);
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
    EXPECT_TRUE(defaults->getDataForKey("name", Data()).isNull());
    // Missing keys and null keys give the default.
    EXPECT_EQ(42, defaults->getIntegerForKey("missing", 42));
    EXPECT_EQ(7, defaults->getIntegerForKey(nullptr, 7));

    defaults->deleteValueForKey("sound");
    EXPECT_TRUE(restart()->getBoolForKey("sound", true));
}

TEST_F(UserDefaultTest, CorruptStoreGivesDefaults)
{
    ASSERT_TRUE(PlatformFolders::makeFolder(PlatformFolders::config()));
    std::ofstream(PlatformFolders::config() + UserDefault::kStoreFileName) << "<plist><dict>";
    testsupport::LogCapture capture;
    UserDefault* defaults = UserDefault::getInstance();
    EXPECT_EQ(7, defaults->getIntegerForKey("CURRENT_LANG", 7));
    EXPECT_EQ(1, capture.count("UserDefault::load"));
    defaults->setIntegerForKey("CURRENT_LANG", 4);
    EXPECT_EQ(4, restart()->getIntegerForKey("CURRENT_LANG", 7));
}

TEST_F(UserDefaultTest, LegacyValuesMoveOverKeyByKey)
{
    writeLegacy(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<userDefaultRoot><CURRENT_LANG>2</CURRENT_LANG><flag>TRUE</flag><name>Ann</name>"
        "<blob>AAEC</blob><empty/><ratio>0.5</ratio></userDefaultRoot>");
    UserDefault* defaults = UserDefault::getInstance();
    EXPECT_EQ(2, defaults->getIntegerForKey("CURRENT_LANG"));
    EXPECT_EQ(std::string::npos, readFile(legacy).find("CURRENT_LANG"));
    EXPECT_NE(std::string::npos, readFile(legacy).find("<name>Ann</name>"));
    // Only the exact text "true" is true.
    EXPECT_FALSE(defaults->getBoolForKey("flag", true));
    // A newer value set now wins over the legacy one.
    defaults->setStringForKey("name", "Bob");
    EXPECT_EQ("Bob", defaults->getStringForKey("name"));
    const Data blob = defaults->getDataForKey("blob");
    ASSERT_EQ(3, blob.getSize());
    EXPECT_EQ(2, blob.getBytes()[2]);
    EXPECT_EQ(5, defaults->getIntegerForKey("empty", 5));  // dropped, nothing moved
    EXPECT_DOUBLE_EQ(0.5, defaults->getDoubleForKey("ratio", 0.0));
    ASSERT_TRUE(exists(legacy));
    // Every entry has moved: the next lookup deletes the file.
    defaults->getIntegerForKey("anything");
    EXPECT_FALSE(exists(legacy));

    defaults = restart();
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
    const Case cases[] = {{"", "can not read xml file"},
                          {"not xml at all", "read root node error"}};
    for (const Case& c : cases) {
        writeLegacy(c.text);
        UserDefault* defaults = restart();
        defaults->setIntegerForKey("CURRENT_LANG", 6);
        testsupport::LogCapture capture;
        EXPECT_EQ(6, defaults->getIntegerForKey("CURRENT_LANG"));
        EXPECT_EQ(1, capture.count(c.message));
    }
}
