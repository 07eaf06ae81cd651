#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/foundation/Scheduler.h"
#include "engine/platform/Image.h"
#include "engine/renderer/NinePatchImageParser.h"
#include "engine/renderer/TextureCache.h"
#include "tests/gl/GLFixture.h"
#include "tests/gl/TgaFile.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Waiting.h"

using namespace engine;
using gltest::writeTga;

namespace {

// A 10 x 10 RGBA image whose top row and left column are transparent except for the given
// opaque runs [start, end).
Image* borderImage(int topStart, int topEnd, int leftStart, int leftEnd)
{
    std::vector<unsigned char> pixels(10 * 10 * 4, 0);
    for (int x = topStart; x < topEnd; ++x) {
        pixels[x * 4 + 3] = 255;
    }
    for (int y = leftStart; y < leftEnd; ++y) {
        pixels[(y * 10) * 4 + 3] = 255;
    }
    auto* image = new Image();
    EXPECT_TRUE(
        image->initWithRawData(pixels.data(), static_cast<int64_t>(pixels.size()), 10, 10, 8));
    return image;
}

// Writes a 4 x 4 ETC1 file (one block) and returns its path.
std::string writeEtc(const std::string& name)
{
    const std::string path = testing::TempDir() + name;
    const unsigned char header[16] = {'P', 'K', 'M', ' ', '1', '0', 0, 0, 0, 4, 0, 4, 0, 4, 0, 4};
    const unsigned char block[8] = {0x80, 0x80, 0x80, 0, 0, 0, 0, 0};
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header), sizeof(header));
    out.write(reinterpret_cast<const char*>(block), sizeof(block));
    return path;
}

class TextureCacheTest : public gltest::RecorderTest {
protected:
    TextureCacheTest() { host.setScheduler(&scheduler); }
    ~TextureCacheTest() override
    {
        cache->waitForQuit();
        cache->release();
    }

    // Ticks the scheduler until the callbacks ran; the loaders decode on their own time.
    void tickUntil(const std::function<bool()>& done) { testsupport::tickUntil(scheduler, done); }

    Scheduler scheduler;
    TextureCache* cache = new TextureCache();
};

}  // namespace

TEST(NinePatchImageParser, OpaqueRunsGiveTheCapInsets)
{
    Image* image = borderImage(3, 7, 2, 5);
    NinePatchImageParser parser(image, Rect(0, 0, 10, 10), false);
    const Rect insets = parser.parseCapInset();
    EXPECT_EQ(insets.origin.x, 3);
    EXPECT_EQ(insets.size.width, 4);
    EXPECT_EQ(insets.origin.y, 2);
    EXPECT_EQ(insets.size.height, 3);
    image->release();
}

TEST(NinePatchImageParser, ScanPastTheImageEdgeReadsTransparent)
{
    // Opaque to the last column: the scan's extra position lies outside and ends the run.
    Image* image = borderImage(6, 10, 0, 0);
    NinePatchImageParser parser(image, Rect(0, 0, 10, 10), false);
    const Rect insets = parser.parseCapInset();
    EXPECT_EQ(insets.origin.x, 6);
    EXPECT_EQ(insets.size.width, 4);
    image->release();
}

TEST(NinePatchImageParser, OnlyRgbaImagesAreParsed)
{
    testsupport::LogCapture logs;
    auto* image = new Image();
    ASSERT_TRUE(image->initWithImageFile(writeEtc("grey.pkm")));
    ASSERT_NE(image->getRenderFormat(), PixelFormat::RGBA8888);
    NinePatchImageParser parser(image, Rect(0, 0, 4, 4), false);
    const Rect insets = parser.parseCapInset();
    EXPECT_EQ(insets.size.width, 0);
    EXPECT_EQ(logs.count("not 8-bit RGBA"), 1);
    image->release();
}

TEST(NinePatchImageParser, NinePatchPathsNeedMoreThanTheSuffix)
{
    EXPECT_TRUE(NinePatchImageParser::isNinePatchImage("a.9.png"));
    EXPECT_FALSE(NinePatchImageParser::isNinePatchImage(".9.png"));
    EXPECT_FALSE(NinePatchImageParser::isNinePatchImage("a.png"));
}

TEST_F(TextureCacheTest, MissingFileAnswersNullAtOnce)
{
    bool called = false;
    Texture2D* result = reinterpret_cast<Texture2D*>(1);
    cache->addImageAsync(testing::TempDir() + "no-such-file.tga", [&](Texture2D* texture) {
        called = true;
        result = texture;
    });
    EXPECT_TRUE(called);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(cache->getTextureCount(), 0u);
}

TEST_F(TextureCacheTest, SyncLoadIsSharedAndRemovable)
{
    const std::string path = writeTga("sync.tga");
    Texture2D* first = cache->addImage(path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache->addImage(path), first);
    EXPECT_EQ(cache->getTextureFilePath(first), path);
    EXPECT_EQ(first->getPixelsWide(), 2);
    cache->removeTextureForKey(path);
    EXPECT_EQ(cache->getTextureForKey(path), nullptr);
}

TEST_F(TextureCacheTest, AsyncRequestsForOneFileShareOneTexture)
{
    const std::string path = writeTga("async.tga");
    std::vector<Texture2D*> results;
    cache->addImageAsync(path, [&](Texture2D* texture) { results.push_back(texture); });
    cache->addImageAsync(path, [&](Texture2D* texture) { results.push_back(texture); });
    // A synchronous load of the same file meanwhile takes the loaders' decode.
    Texture2D* now = cache->addImage(path);
    ASSERT_NE(now, nullptr);
    EXPECT_TRUE(results.empty());
    tickUntil([&] { return results.size() == 2; });
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0], now);
    EXPECT_EQ(results[1], now);
    EXPECT_EQ(cache->getTextureCount(), 1u);
    // Already cached: the callback runs before the call returns.
    Texture2D* again = nullptr;
    cache->addImageAsync(path, [&](Texture2D* texture) { again = texture; });
    EXPECT_EQ(again, results[0]);
}

// Several loaders decode at once and a small file is done long before a large one asked for
// first; the answers still come in the order asked, each with its own file's texture.
TEST_F(TextureCacheTest, AnswersComeInRequestOrderWhateverTheLoadersFinishFirst)
{
    std::vector<std::string> paths = {writeTga("large.tga", 512)};
    for (int i = 0; i < 6; ++i) {
        paths.push_back(writeTga("small-" + std::to_string(i) + ".tga"));
    }
    std::vector<std::string> answered;
    for (const std::string& path : paths) {
        cache->addImageAsync(path, [&](Texture2D* texture) {
            answered.push_back(texture != nullptr ? cache->getTextureFilePath(texture) : "");
        });
    }
    tickUntil([&] { return answered.size() == paths.size(); });
    EXPECT_EQ(answered, paths);
}

TEST_F(TextureCacheTest, UnboundCallbackIsSilentButTheTextureIsCached)
{
    const std::string path = writeTga("unbound.tga");
    bool called = false;
    cache->addImageAsync(
        path, [&](Texture2D*) { called = true; }, "key");
    cache->unbindImageAsync("key");
    tickUntil([&] { return cache->getTextureCount() == 1; });
    EXPECT_FALSE(called);
    EXPECT_NE(cache->getTextureForKey(path), nullptr);
    // Whoever asked for it has gone: nothing keeps it from the clean-up.
    EXPECT_EQ(cache->removeUnusedTextures(), 1u);
}

// A file asked for ahead, with no callback, is about to be used: a clean-up between its load
// and its first use must not throw it away (it would be decoded a second time), but once
// taken and let go it is given back like any other.
TEST_F(TextureCacheTest, ATextureLoadedAheadStaysUntilTakenThenGoesWhenUnused)
{
    const std::string path = writeTga("ahead.tga");
    cache->addImageAsync(path, nullptr);
    tickUntil([&] { return cache->getTextureCount() == 1; });
    Texture2D* loaded = cache->getTextureForKey(path);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(cache->removeUnusedTextures(), 0u);
    EXPECT_EQ(cache->getTextureForKey(path), loaded);

    EXPECT_EQ(cache->addImage(path), loaded);  // taken: the ahead load was used
    EXPECT_EQ(cache->removeUnusedTextures(), 1u);
    EXPECT_EQ(cache->getTextureForKey(path), nullptr);
}

// Uploads are spread over ticks, one each, so that a batch of decoded images never stalls a
// frame; answers still come in the order asked, all five decoded before the first tick.
TEST_F(TextureCacheTest, NoTickUploadsMoreThanOneImage)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 5; ++i) {
        paths.push_back(writeTga("tick-" + std::to_string(i) + ".tga"));
    }
    std::vector<std::string> answered;
    for (const std::string& path : paths) {
        cache->addImageAsync(path, [&](Texture2D* texture) {
            answered.push_back(texture != nullptr ? cache->getTextureFilePath(texture) : "");
        });
    }
    // The loaders finish what was asked before they stop: every image waits decoded for the
    // first tick.
    cache->waitForQuit();
    size_t mostInOneTick = 0;
    tickUntil([&] {
        const size_t before = cache->getTextureCount();
        scheduler.update(0.016f);
        mostInOneTick = std::max(mostInOneTick, cache->getTextureCount() - before);
        return answered.size() == paths.size();
    });
    EXPECT_EQ(mostInOneTick, 1u);
    EXPECT_EQ(answered, paths);
}

TEST_F(TextureCacheTest, FailedUploadIsNotCached)
{
    const std::string path = writeTga("failing.tga");
    Texture2D* result = reinterpret_cast<Texture2D*>(1);
    bool called = false;
    host.setMaxTextureSize(1);  // the 2 x 2 image cannot become a texture
    cache->addImageAsync(path, [&](Texture2D* texture) {
        called = true;
        result = texture;
    });
    tickUntil([&] { return called; });
    EXPECT_TRUE(called);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(cache->getTextureCount(), 0u);
}

TEST_F(TextureCacheTest, BothPathsAttachTheAlphaCompanion)
{
    const std::string syncPath = writeEtc("sync.pkm");
    writeEtc("sync.pkm@alpha");
    Texture2D* texture = cache->addImage(syncPath);
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(texture->getAlphaTexture(), nullptr);

    const std::string asyncPath = writeEtc("async.pkm");
    writeEtc("async.pkm@alpha");
    Texture2D* loaded = nullptr;
    cache->addImageAsync(asyncPath, [&](Texture2D* result) { loaded = result; });
    tickUntil([&] { return loaded != nullptr; });
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded->getAlphaTexture(), nullptr);
}

TEST_F(TextureCacheTest, DestroyingTheCacheRemovesItsStep)
{
    const std::string path = writeTga("pending.tga");
    cache->addImageAsync(path, nullptr);
    cache->waitForQuit();
    auto* replacement = new TextureCache();  // made first, so it cannot take the old address
    cache->release();
    cache = replacement;
    // Ticks after the cache went must not reach it.
    for (int i = 0; i < 3; ++i) {
        scheduler.update(0.016f);
    }
}
