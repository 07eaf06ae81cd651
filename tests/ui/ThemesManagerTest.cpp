/*
 * Tests the ThemesManager singleton against the test bundle's theme list. The tests cover how the
 * list is loaded and how remote config text filters and orders it, how colours are parsed, and how
 * switching themes swaps sprite sheets in the SpriteFrameCache. Because each UiFixture test
 * rebuilds the services from the bundle, every test starts from the list "Wood", "Classic",
 * "bright" with no theme current. Frames named "classic_block" and "wood_block" show which theme's
 * sheets are loaded.
 */
#include "game/data/ThemesManager.h"

#include "engine/foundation/Value.h"
#include "engine/foundation/__Array.h"
#include "engine/foundation/__String.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/LaunchOptions.h"
#include "engine/platform/__Dictionary.h"
#include "engine/platform/linux/SimulatedDevice.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace uitest;

namespace {

class ThemesTest : public UiFixture {
protected:
    ThemesManager* themes() { return ThemesManager::getInstance(); }

    // Collects theme names in the manager's current order; the tests compare these lists after
    // each reordering.
    std::vector<std::string> names()
    {
        std::vector<std::string> result;
        for (size_t i = 0; i < themes()->getThemeCount(); ++i) {
            result.push_back(ThemesManager::themeNameOf(themes()->getThemeAtIndex(long(i))));
        }
        return result;
    }

    // A frame is present only while its theme's sheet is loaded, so this checks which sheets a
    // theme switch added or removed.
    bool hasFrame(const char* name)
    {
        return SpriteFrameCache::getInstance()->getSpriteFrameByName(name) != nullptr;
    }
};

// The list names a missing file, which is skipped with a log line; the bundle's remote
// defaults order the rest.
TEST_F(ThemesTest, ReadsTheListAndSkipsMissingFiles)
{
    testsupport::LogCapture log;
    ASSERT_NE(themes(), nullptr);
    EXPECT_EQ(names(), (std::vector<std::string>{"Wood", "Classic", "bright"}));
    EXPECT_TRUE(log.contains("themes/missing.plist"));
    // Ids 1 and 7 count as new and id 0 does not. Before any setCurrentTheme() call, the current
    // id is -1 and the current theme is null. An index past either end returns null.
    EXPECT_TRUE(themes()->isNewTheme(1));
    EXPECT_TRUE(themes()->isNewTheme(7));
    EXPECT_FALSE(themes()->isNewTheme(0));
    EXPECT_EQ(themes()->getCurrentThemeId(), -1);
    EXPECT_EQ(themes()->getCurrentTheme(), nullptr);
    EXPECT_EQ(themes()->getThemeAtIndex(3), nullptr);
    EXPECT_EQ(themes()->getThemeAtIndex(-1), nullptr);
}

TEST_F(ThemesTest, MissingListFailsCleanly)
{
    LaunchOptions options;
    // The bundle is pointed at the empty temp directory, so no themes.plist exists. FileUtils is
    // destroyed so that the old bundle path is not reused.
    options.bundle = data.path();
    options.dataDir = data.path();
    SimulatedDevice::setOptions(options);
    FileUtils::destroyInstance();
    testsupport::LogCapture log;
    EXPECT_EQ(ThemesManager::getInstance(), nullptr);
    EXPECT_EQ(ThemesManager::getInstance(), nullptr);
    // The two failing getInstance() calls log the missing list only once.
    EXPECT_EQ(log.count("themes.plist"), 1);
}

// Passing null leaves out the "Color" key altogether, which tests the default rather than a bad
// value.
__Dictionary* themeWithColour(Ref* colour)
{
    __Dictionary* theme = __Dictionary::create();
    if (colour != nullptr) {
        theme->setObject(colour, "Color");
    }
    return theme;
}

__Array* textArray(std::initializer_list<const char*> texts)
{
    __Array* array = __Array::create();
    for (const char* text : texts) {
        array->addObject(__String::create(text));
    }
    return array;
}

struct ColourCase {
    const char* name;
    Ref* value;
    Color3B expected;
};

TEST_F(ThemesTest, ColourForms)
{
    // The array form keeps only the low byte of each number. For example, 300 becomes 44 (300 -
    // 256), -1 becomes 255 and 256 becomes 0. Hex uses the first six digits, and any further
    // digits are ignored. Decimals need at least three numbers. Every other form, and a missing
    // key, yields white.
    const ColourCase cases[] = {
        {"array", textArray({"90", "58", "26"}), Color3B(90, 58, 26)},
        {"array truncated to bytes", textArray({"300", "-1", "256"}), Color3B(44, 255, 0)},
        {"array of two", textArray({"1", "2"}), Color3B::WHITE},
        {"hex", __String::create("#1A2B3C"), Color3B(26, 43, 60)},
        {"hex lower case, longer", __String::create("#ff8000ee"), Color3B(255, 128, 0)},
        {"hex too short", __String::create("#1A2B3"), Color3B::WHITE},
        {"decimals", __String::create("10,20,30"), Color3B(10, 20, 30)},
        {"four decimals", __String::create("10,20,30,40"), Color3B(10, 20, 30)},
        {"two decimals", __String::create("10,20"), Color3B::WHITE},
        {"words", __String::create("red"), Color3B::WHITE},
        {"none", nullptr, Color3B::WHITE},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Color3B colour = ThemesManager::themeColorOf(themeWithColour(c.value));
        EXPECT_EQ(colour.r, c.expected.r);
        EXPECT_EQ(colour.g, c.expected.g);
        EXPECT_EQ(colour.b, c.expected.b);
    }
    // A null theme also yields white, so the three channels sum to 3 * 255.
    const Color3B none = ThemesManager::themeColorOf(nullptr);
    EXPECT_EQ(none.r + none.g + none.b, 3 * 255);
}

TEST_F(ThemesTest, RemoteTextSelectsAndOrders)
{
    // Names match without regard to case. Unknown names are skipped, and themes the text does not
    // name drop out of the list, so "bright" can no longer be found by index or by name.
    themes()->sortThemesByRemoteConfig("wood,Nowhere,CLASSIC");
    EXPECT_EQ(names(), (std::vector<std::string>{"Wood", "Classic"}));
    EXPECT_EQ(themes()->indexOfThemeNamed("classic"), 1);
    EXPECT_EQ(themes()->indexOfThemeNamed("Bright"), -1);
    EXPECT_EQ(themes()->getThemeNamed("bright"), nullptr);
}

TEST_F(ThemesTest, RemoteTextNamingNoThemeKeepsTheList)
{
    testsupport::LogCapture log;
    themes()->sortThemesByRemoteConfig("Marble, Slate");
    EXPECT_EQ(names(), (std::vector<std::string>{"Wood", "Classic", "bright"}));
    EXPECT_TRUE(log.contains("names no known theme"));
    // Text naming no known theme, including empty text, leaves the list as it was.
    themes()->sortThemesByRemoteConfig("");
    EXPECT_EQ(names().size(), 3u);
    // Only the "THEMES" key reaches the sorting; other keys are ignored.
    themes()->callbackGetDataForKey("HINT_BONUS", "Wood");
    EXPECT_EQ(names().size(), 3u);
    themes()->callbackGetDataForKey("THEMES", "Wood");
    EXPECT_EQ(names(), (std::vector<std::string>{"Wood"}));
}

TEST_F(ThemesTest, SwitchingThemesSwapsTheirSheets)
{
    // Theme 0 loads the classic sheet. Its colour's red channel comes from the bundle's theme
    // data.
    themes()->setCurrentTheme(0);
    EXPECT_TRUE(hasFrame("classic_block"));
    EXPECT_FALSE(hasFrame("wood_block"));
    EXPECT_EQ(themes()->getThemeColor().r, 90);

    themes()->setCurrentTheme(1);
    EXPECT_FALSE(hasFrame("classic_block"));
    EXPECT_TRUE(hasFrame("wood_block"));
    EXPECT_EQ(themes()->getCurrentThemeId(), 1);
    // Theme id 1 is "Wood", which sits at index 0 in the loaded order, so id and index differ.
    EXPECT_EQ(themes()->getCurrentThemeIndex(), 0);
    EXPECT_EQ(themes()->getThemeColor().b, 60);

    // Theme 2 has no sheets of its own: only the previous ones go.
    themes()->setCurrentTheme(2);
    EXPECT_FALSE(hasFrame("wood_block"));
    EXPECT_EQ(themes()->getThemeColor().g, 20);
}

TEST_F(ThemesTest, UnknownIdFallsBackToTheDefaultTheme)
{
    themes()->setCurrentTheme(1);
    // Id 12 is remembered as pending, but since no theme has that id, theme 0 becomes current and
    // its sheets replace Wood's.
    themes()->setCurrentTheme(12);
    EXPECT_EQ(themes()->getPendingThemeId(), 12);
    EXPECT_EQ(themes()->getCurrentThemeId(), 0);
    EXPECT_TRUE(hasFrame("classic_block"));
    EXPECT_FALSE(hasFrame("wood_block"));
}

// Re-ordering keeps the current theme the current one, at its new place.
TEST_F(ThemesTest, ReorderingFollowsTheCurrentTheme)
{
    themes()->setCurrentTheme(1);
    // After this reorder "Wood" sits at index 2, and the current theme still resolves to it by
    // name.
    themes()->sortThemesByRemoteConfig("Bright,Classic,Wood");
    EXPECT_EQ(themes()->getCurrentThemeIndex(), 2);
    EXPECT_EQ(ThemesManager::themeNameOf(themes()->getCurrentTheme()), "Wood");
    themes()->setCurrentTheme(0);
    EXPECT_FALSE(hasFrame("wood_block"));
    EXPECT_TRUE(hasFrame("classic_block"));
}

TEST_F(ThemesTest, ImageNamesOfTheCurrentTheme)
{
    themes()->setCurrentTheme(0);
    // Theme 0 returns each default image name unchanged and has no overlay images. Theme 1 maps
    // the same names to its own images.
    EXPECT_EQ(themes()->getHintGuideImage("hintguide_horz"), "hintguide_horz");
    EXPECT_EQ(themes()->getNavigateButtonImage("btn_navleft"), "btn_navleft");
    EXPECT_EQ(themes()->getGameButtonImage("btn_pause"), "btn_pause");
    EXPECT_TRUE(themes()->getGameButtonOverlayImages().empty());
    EXPECT_EQ(themes()->getThemeString("GameBG", "gamebg.png"), "gamebg.png");

    themes()->setCurrentTheme(1);
    EXPECT_EQ(themes()->getHintGuideImage("hintguide_horz"), "hintguide_horz_wood");
    EXPECT_EQ(themes()->getNavigateButtonImage("btn_navleft"), "wd-btn_navleft");
    EXPECT_EQ(themes()->getGameButtonImage("btn_pause"), "wd-btn_pause");
    EXPECT_EQ(themes()->getGameButtonOverlayImages(),
              (std::vector<std::string>{"wdo_pause", "wdo_hint", "wdo_undo", "wdo_reset"}));
    EXPECT_EQ(themes()->getThemeString("Name", ""), "Wood");
}

}  // namespace
