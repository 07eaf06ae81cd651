#include <gtest/gtest.h>

#include <string>

#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/EventCustom.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/EventListenerCustom.h"
#include "engine/scene/FontAtlas.h"
#include "engine/scene/FontAtlasCache.h"
#include "engine/scene/FontFreeType.h"
#include "tests/text/FontTestFixture.h"

using engine::FontAtlas;
using engine::FontAtlasCache;
using engine::TTFConfig;

namespace {

using texttest::kLiberationSans;

class FontAtlasCacheTest : public testing::Test {
protected:
    void TearDown() override
    {
        FontAtlasCache::purgeCachedData();
        pool_.clear();
        engine::FontFreeType::shutdownFreeType();
    }
    engine::AutoreleasePool pool_{"cache tests"};
};

TEST_F(FontAtlasCacheTest, KeysKeepEverySetting)
{
    const std::string longPath = "/" + std::string(300, 'a') + "/font.ttf";
    struct Case {
        TTFConfig config;
        std::string key;
    };
    const Case cases[] = {
        {TTFConfig("f.ttf", 12), "12.00 0 f.ttf"},
        {TTFConfig("f.ttf", 12, engine::GlyphCollection::DYNAMIC, nullptr, true), "df 12.00 0 f.ttf"},
        // A distance field cannot carry an outline: the plain key.
        {TTFConfig("f.ttf", 12, engine::GlyphCollection::DYNAMIC, nullptr, true, 2), "12.00 2 f.ttf"},
        {TTFConfig(longPath, 9.5f), "9.50 0 " + longPath},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FontAtlasCache::makeTTFKey(c.config, c.config.fontFilePath), c.key);
    }
}

TEST_F(FontAtlasCacheTest, SameFontAndSizeShareOneAtlas)
{
    FontAtlas* a = FontAtlasCache::getFontAtlasTTF(TTFConfig(kLiberationSans, 14));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(FontAtlasCache::getFontAtlasTTF(TTFConfig(kLiberationSans, 14)), a);
    EXPECT_NE(FontAtlasCache::getFontAtlasTTF(TTFConfig(kLiberationSans, 15)), a);
    EXPECT_EQ(FontAtlasCache::getFontAtlasTTF(TTFConfig("/absent.ttf", 14)), nullptr);
    // Held only by the cache: released and forgotten.
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(a));
    EXPECT_FALSE(FontAtlasCache::releaseFontAtlas(nullptr));
    FontAtlas* again = FontAtlasCache::getFontAtlasTTF(TTFConfig(kLiberationSans, 14));
    ASSERT_NE(again, nullptr);
}

// A stand-in for a label: it holds an atlas, gives it up on the purge event and builds a new
// one on the reset event, as labels do.
TEST_F(FontAtlasCacheTest, PurgeNeverDeletesAnAtlasInItsOwnEventsAndKeepsRebuiltOnes)
{
    engine::Director* director = engine::Director::getInstance();
    ASSERT_NE(director, nullptr);
    engine::EventDispatcher* dispatcher = director->getEventDispatcher();
    // The director enables its dispatcher with a GL view; these tests have none.
    const bool wasEnabled = dispatcher->isEnabled();
    dispatcher->setEnabled(true);
    const TTFConfig config(kLiberationSans, 16);

    FontAtlas* held = FontAtlasCache::getFontAtlasTTF(config);
    ASSERT_NE(held, nullptr);
    held->retain();
    FontAtlas* purged = held;
    int purges = 0, resets = 0;
    auto* purge = dispatcher->addCustomEventListener(
        FontAtlas::CMD_PURGE_FONTATLAS, [&](engine::EventCustom* event) {
            if (event->getUserData() != held) return;
            ++purges;
            FontAtlasCache::releaseFontAtlas(held);
        });
    auto* reset = dispatcher->addCustomEventListener(
        FontAtlas::CMD_RESET_FONTATLAS, [&](engine::EventCustom* event) {
            if (event->getUserData() != held) return;
            ++resets;
            // Still alive here (ASan would see a freed atlas).
            EXPECT_GE(static_cast<FontAtlas*>(event->getUserData())->getReferenceCount(), 1u);
            held = FontAtlasCache::getFontAtlasTTF(config);
            held->retain();
        });

    FontAtlasCache::purgeCachedData();
    EXPECT_EQ(purges, 1);
    EXPECT_EQ(resets, 1);
    ASSERT_NE(held, nullptr);
    EXPECT_NE(held, purged);
    // The rebuilt atlas is the cache's: asked again, it comes back, and it can be released.
    EXPECT_EQ(FontAtlasCache::getFontAtlasTTF(config), held);
    EXPECT_EQ(held->getReferenceCount(), 2u);
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(held));

    dispatcher->removeEventListener(purge);
    dispatcher->removeEventListener(reset);
    dispatcher->setEnabled(wasEnabled);
}

}  // namespace
