// The bundle's themes loaded by the game's own theme manager and sprite-frame cache, at both
// scales: every image name the play screen asks for resolves while its theme is current.
#include "ArtBundle.h"

#include "engine/foundation/Director.h"
#include "engine/foundation/__String.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/LaunchOptions.h"
#include "engine/platform/__Dictionary.h"
#include "engine/platform/linux/SimulatedDevice.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/data/ThemesManager.h"
#include "tests/gl/RecorderDirectorTest.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class ThemeLoading : public gltest::RecorderDirectorTest {
protected:
    void SetUp() override
    {
        RecorderDirectorTest::SetUp();
        LaunchOptions options;
        options.bundle = arttest::kBundle;
        options.dataDir = data.path();
        SimulatedDevice::setOptions(options);
        // FileUtils and ThemesManager are destroyed after the options are set, so their next
        // getInstance picks up this bundle and data folder and not state from an earlier test.
        FileUtils::destroyInstance();
        ThemesManager::destroyInstance();
    }

    void TearDown() override
    {
        // The theme manager and frame cache are released before the base fixture's own teardown
        // runs, and file utilities and default launch options are restored after it, so the next
        // test starts from defaults.
        ThemesManager::destroyInstance();
        SpriteFrameCache::destroyInstance();
        RecorderDirectorTest::TearDown();
        FileUtils::destroyInstance();
        SimulatedDevice::setOptions(LaunchOptions());
    }

    // The scale's folder as the only search path, and the seven common sheets loaded, as the
    // splash leaves them.
    void loadCommon(const arttest::Scale& scale)
    {
        FileUtils::getInstance()->setSearchPaths({scale.folder});
        director->setContentScaleFactor(static_cast<float>(scale.factor));
        // The sheets are common-0.plist through common-6.plist, found through the scale's folder
        // alone.
        for (int i = 0; i < 7; ++i) {
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile("common-" + std::to_string(i) +
                                                                     ".plist");
        }
    }

    void expectFrame(const std::string& name)
    {
        // A non-fatal check: a missing frame is reported under its name and the test goes on, so
        // one run lists every missing image.
        SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
        EXPECT_NE(frame, nullptr) << name;
    }

    // SetUp passes this folder's path as the device's data folder.
    testsupport::TempDir data;
};

TEST_F(ThemeLoading, EveryThemeResolvesItsImagesWhenCurrent)
{
    for (const arttest::Scale& scale : arttest::kScales) {
        SCOPED_TRACE(scale.folder);
        // Each scale starts from an empty frame cache and a new theme manager, so frames loaded at
        // one scale can't answer lookups at the other.
        SpriteFrameCache::destroyInstance();
        ThemesManager::destroyInstance();
        loadCommon(scale);
        ThemesManager* themes = ThemesManager::getInstance();
        ASSERT_NE(themes, nullptr);
        // The remote defaults offer every theme file.
        ASSERT_EQ(themes->getThemeCount(), arttest::themeFiles().size());
        for (size_t i = 0; i < themes->getThemeCount(); ++i) {
            // The ID text is used twice: as a number for setCurrentTheme and verbatim in block
            // frame names. For example, ID 3 needs frames b31000 through b33010.
            const std::string idText = themes->getThemeAtIndex(long(i))->valueForKey("ID")->getCString();
            const int id = std::atoi(idText.c_str());
            SCOPED_TRACE("theme " + idText);
            themes->setCurrentTheme(id);
            ASSERT_EQ(themes->getCurrentThemeId(), id);
            for (const char* block : {"1000", "1010", "2000", "2010", "2100", "2110", "3000", "3010"}) {
                expectFrame("b" + idText + block);
            }
            for (const char* base : {"btn_navleft", "btn_navleft_selected", "btn_navright",
                                     "btn_navright_selected"}) {
                expectFrame(themes->getNavigateButtonImage(base));
            }
            for (const char* base : {"btn_pause", "btn_pause_selected", "btn_undo",
                                     "btn_undo_selected", "btn_undo_disabled", "btn_reset",
                                     "btn_reset_selected", "btn_reset_disabled", "btn_hint",
                                     "btn_hint_selected", "btn_hint_disabled"}) {
                expectFrame(themes->getGameButtonImage(base));
            }
            for (const std::string& overlay : themes->getGameButtonOverlayImages()) {
                expectFrame(overlay);
            }
            expectFrame(themes->getHintGuideImage("hintguide_horz"));
            expectFrame(themes->getHintGuideImage("hintguide_vert"));
            expectFrame(themes->getThemeString("ChallengeUI", "challengeui"));
            // Exit frames are checked only for themes with ID 6 and above. Theme 15 also needs
            // goboard_pattern.
            if (id >= 6) {
                for (const char* key : {"right_n", "right_f", "left_n", "left_f"}) {
                    expectFrame(themes->getThemeString(key, "exit"));
                }
            }
            if (id == 15) {
                expectFrame("goboard_pattern");
            }
            // The background is checked as a file on the search path, not as a sprite frame in the
            // cache.
            const std::string background = themes->getThemeString("GameBG", "gamebg.png");
            EXPECT_FALSE(FileUtils::getInstance()->fullPathForFilename(background).empty())
                << background;
            // Every theme names its own label colour (white is only the fallback).
            const Color3B colour = themes->getThemeColor();
            EXPECT_FALSE(colour.r == 255 && colour.g == 255 && colour.b == 255);
        }
    }
}

// Frames of a theme leave the cache with it, and the common ones stay.
TEST_F(ThemeLoading, SwitchingThemesDropsTheOldBlocks)
{
    // Uses the first scale only. Theme 0's block must leave the cache when theme 1 becomes
    // current, while btn_pause and exit stay.
    loadCommon(arttest::kScales[0]);
    ThemesManager* themes = ThemesManager::getInstance();
    ASSERT_NE(themes, nullptr);
    themes->setCurrentTheme(0);
    expectFrame("b02110");
    themes->setCurrentTheme(1);
    expectFrame("b12110");
    EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("b02110"), nullptr);
    expectFrame("btn_pause");
    expectFrame("exit");
}

}  // namespace
