/*
 * Tests the sprite frame cache that reads sprite sheet property lists. A fixture writes a
 * generated sheet page, and tests write sheets beside it through the spritetest helpers, load them
 * into the shared cache and compare the resulting frames with kSheetFrames. Other tests check that
 * removing a sheet takes back only the frames it added, that an unknown format is logged and
 * ignored, that a sheet's texture path may only reach its own folder and below, and that
 * nine-patch frames lying off their page give no insets. Further tests cover the integer-list and
 * polygon-mesh helpers, and a final test loads a bundled sample sheet.
 */
#include "engine/foundation/Director.h"
#include "engine/foundation/GeometryFromString.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/PolygonMesh.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/sprite/SpriteTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace engine;
using spritetest::kSheetFrames;

namespace {

class SpriteFrameCacheTest : public spritetest::SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        ASSERT_TRUE(spritetest::writeSheetPage(dir.file("page.png")));
    }
    // The cache is one shared instance whose frames persist between calls, which is why the loops
    // below remove each sheet before writing the next.
    SpriteFrameCache* cache() { return SpriteFrameCache::getInstance(); }
};

TEST_F(SpriteFrameCacheTest, EveryFormatGivesTheSameFrames)
{
    // With a content scale of 2, each frame's point rect is its pixel rect halved, e.g. pixels (8,
    // 16, 24, 32) give points (4, 8, 12, 16).
    director->setContentScaleFactor(2.0f);
    for (int format = 0; format <= 3; ++format) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        const std::string sheet = dir.file("sheet" + std::to_string(format) + ".plist");
        ASSERT_TRUE(spritetest::writeSheet(sheet, format, "page.png"));
        cache()->addSpriteFramesWithFile(sheet);
        for (const spritetest::FrameSpec& spec : kSheetFrames) {
            SCOPED_TRACE(spec.name);
            SpriteFrame* frame = cache()->getSpriteFrameByName(spec.name);
            // Sheet formats 0 and 1 give no frame for rotated entries, while formats 2 and 3 carry
            // them.
            if (spec.rotated && format < 2) {
                EXPECT_EQ(frame, nullptr);
                continue;
            }
            ASSERT_NE(frame, nullptr);
            EXPECT_TRUE(frame->getRectInPixels().equals(spec.rect));
            EXPECT_TRUE(frame->getRect().equals(Rect(spec.rect.origin.x / 2, spec.rect.origin.y / 2,
                                                     spec.rect.size.width / 2,
                                                     spec.rect.size.height / 2)));
            EXPECT_EQ(frame->isRotated(), spec.rotated);
            EXPECT_TRUE(frame->getOffsetInPixels().equals(Vec2(spec.offsetX, spec.offsetY)));
            EXPECT_TRUE(frame->getOriginalSizeInPixels().equals(
                Size(spec.sourceWidth, spec.sourceHeight)));
            ASSERT_NE(frame->getTexture(), nullptr);
            EXPECT_EQ(frame->getTexture()->getPixelsWide(), spritetest::kPageSize);
            // Only format 3 sheets register the alias names, and each alias returns the same frame
            // object as its original name.
            EXPECT_EQ(cache()->getSpriteFrameByName(std::string("alias-") + spec.name),
                      format == 3 ? frame : nullptr);
        }
        cache()->removeSpriteFramesFromFile(sheet);
        // The count must be back to 0 before the next format, so no frame from an earlier format
        // can satisfy a later lookup.
        EXPECT_EQ(cache()->getFrameCount(), 0u);
    }
}

TEST_F(SpriteFrameCacheTest, RemovingASheetRemovesOnlyTheFramesItAdded)
{
    const std::string first = dir.file("first.plist");
    const std::string second = dir.file("second.plist");
    ASSERT_TRUE(spritetest::writeSheet(first, 1, "page.png"));
    ASSERT_TRUE(spritetest::writeSheet(second, 2, "page.png"));
    cache()->addSpriteFramesWithFile(first);
    SpriteFrame* plain = cache()->getSpriteFrameByName("plain.png");
    ASSERT_NE(plain, nullptr);
    // The second sheet repeats three names and adds the rotated frame.
    cache()->addSpriteFramesWithFile(second);
    // A repeated name does not replace the frame that is already cached; the pointer stays the
    // same.
    EXPECT_EQ(cache()->getSpriteFrameByName("plain.png"), plain);
    ASSERT_NE(cache()->getSpriteFrameByName("turned.png"), nullptr);

    // Removing the second sheet drops turned.png, which only that sheet added, but keeps
    // plain.png, which the first sheet added.
    cache()->removeSpriteFramesFromFile(second);
    EXPECT_EQ(cache()->getSpriteFrameByName("plain.png"), plain);
    EXPECT_EQ(cache()->getSpriteFrameByName("turned.png"), nullptr);
    cache()->removeSpriteFramesFromFile(first);
    EXPECT_EQ(cache()->getSpriteFrameByName("plain.png"), nullptr);
}

TEST_F(SpriteFrameCacheTest, UnknownFormatAddsNothingAndSaysSo)
{
    const std::string sheet = dir.file("future.plist");
    ASSERT_TRUE(spritetest::writeSheet(sheet, 2, "page.png"));
    ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFile(sheet);
    // Format 4 lies past the formats 0 to 3 used by the other tests.
    dictionary["metadata"].asValueMap()["format"] = Value(4);
    testsupport::LogCapture log;
    cache()->addSpriteFramesWithDictionary(dictionary, nullptr, sheet);
    EXPECT_EQ(cache()->getFrameCount(), 0u);
    // Exactly one log line names the unknown format.
    EXPECT_EQ(log.count("unknown format 4"), 1);
}

TEST_F(SpriteFrameCacheTest, TextureNameStaysBesideTheSheet)
{
    struct Case {
        const char* sheet;
        const char* textureFileName;
        const char* expected;  // relative to the sheet's folder; null: none
    };
    // An empty name takes the sheet's own name with a .png extension, and names inside the sheet's
    // folder are kept. Any path that climbs above the folder, any absolute path, and an empty name
    // for a sheet without an extension all give an empty string.
    const Case cases[] = {
        {"a.plist", "", "a.png"},
        {"a.plist", "a-hd.png", "a-hd.png"},
        {"a.plist", "sub/dir/page.png", "sub/dir/page.png"},
        {"a.plist", "../../../etc/passwd", nullptr},
        {"a.plist", "sub/../../page.png", nullptr},
        {"a.plist", "/etc/passwd", nullptr},
        {"noextension", "", nullptr},
        {"a.plist", "..", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sheet << " / " << c.textureFileName);
        ValueMap metadata;
        metadata["textureFileName"] = Value(c.textureFileName);
        ValueMap dictionary;
        dictionary["metadata"] = Value(metadata);
        const std::string path =
            SpriteFrameCache::texturePathForSheet(dictionary, dir.file(c.sheet));
        // The expected non-empty paths are joined to the temporary folder the sheets live in.
        EXPECT_EQ(path, c.expected == nullptr ? std::string() : dir.file(c.expected));
    }
}

TEST_F(SpriteFrameCacheTest, TextureInASubfolderLoadsAndOneOutsideTheSheetFolderDoesNot)
{
    std::filesystem::create_directories(dir.file("pages/hd"));
    std::filesystem::create_directories(dir.file("sheets"));
    ASSERT_TRUE(spritetest::writeSheetPage(dir.file("pages/hd/page.png")));
    // The texture path reaches two folders below the sheet, which is allowed.
    ASSERT_TRUE(spritetest::writeSheet(dir.file("below.plist"), 2, "pages/hd/page.png"));
    cache()->addSpriteFramesWithFile(dir.file("below.plist"));
    SpriteFrame* frame = cache()->getSpriteFrameByName("plain.png");
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->getTexture(), nullptr);
    EXPECT_EQ(frame->getTexture()->getPixelsWide(), spritetest::kPageSize);
    cache()->removeSpriteFramesFromFile(dir.file("below.plist"));

    // page.png exists one folder up, but a sheet reaches only its own folder and below it.
    ASSERT_TRUE(spritetest::writeSheet(dir.file("sheets/above.plist"), 2, "../page.png"));
    testsupport::LogCapture log;
    cache()->addSpriteFramesWithFile(dir.file("sheets/above.plist"));
    EXPECT_EQ(cache()->getFrameCount(), 0u);
    // The refusal is logged once and quotes the relative path exactly as the sheet wrote it.
    EXPECT_EQ(log.count("refusing ../page.png"), 1);
}

// A nine-patch frame's insets are read from the page's pixels along the frame's border. A
// frame that a sheet puts off its page (or past what an int holds) gives none, in one line,
// and is never scanned; one on its page keeps the insets its border gives.
TEST_F(SpriteFrameCacheTest, NinePatchFramesOffTheirPageGiveNoInsets)
{
    struct Case {
        const char* name;
        const char* frame;  // the sheet's rect text
        bool rotated;
        Rect insets;  // in pixels
        int refused;  // lines saying so
    };
    // "tall.png" covers {{0,16},{8,24}} in opaque blue, with transparent texels right of it
    // and below it.
    const Case cases[] = {
        {"on its page", "{{0,16},{8,24}}", false, Rect(0, 0, 8, 24), 0},
        {"an origin past what an int holds", "{{3e9,16},{8,24}}", false, Rect(), 1},
        {"a width past what an int holds", "{{0,16},{4e9,24}}", false, Rect(), 1},
        {"a height past what an int holds", "{{0,16},{8,-3e9}}", false, Rect(), 1},
        {"an origin far before the page", "{{-1000000,16},{1000008,24}}", false, Rect(), 1},
        {"an origin that is no number", "{{nan,16},{8,24}}", false, Rect(), 1},
        {"turned, running off the page's right", "{{40,0},{8,60}}", true, Rect(), 1},
    };
    // getSpriteFrameCapInset returns points, so the expected pixel insets are divided by the
    // current content scale.
    const float scale = director->getContentScaleFactor();
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own sheet file, named by the running counter.
        const std::string sheet = dir.file("nine" + std::to_string(row++) + ".plist");
        ASSERT_TRUE(spritetest::writeText(
            sheet, std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">"
                               "<dict><key>frames</key><dict><key>border.9.png</key><dict>"
                               "<key>frame</key><string>") +
                       c.frame +
                       "</string><key>offset</key><string>{0,0}</string><key>sourceSize"
                       "</key><string>{8,24}</string><key>rotated</key>" +
                       (c.rotated ? "<true/>" : "<false/>") +
                       "</dict></dict><key>metadata</key><dict><key>format</key><integer>2"
                       "</integer><key>textureFileName</key><string>page.png</string></dict>"
                       "</dict></plist>\n"));
        testsupport::LogCapture log;
        cache()->addSpriteFramesWithFile(sheet);
        SpriteFrame* frame = cache()->getSpriteFrameByName("border.9.png");
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(frame->getTexture(), nullptr);
        const Rect insets = frame->getTexture()->getSpriteFrameCapInset(frame);
        EXPECT_TRUE(insets.equals(Rect(c.insets.origin.x / scale, c.insets.origin.y / scale,
                                       c.insets.size.width / scale, c.insets.size.height / scale)))
            << insets.origin.x << "," << insets.origin.y << " " << insets.size.width << "x"
            << insets.size.height;
        // The on-page case must log nothing, and each refused case must log exactly one line.
        EXPECT_EQ(log.count("does not lie within its 64x64 image"), c.refused);
        cache()->removeSpriteFramesFromFile(sheet);
    }
}

TEST_F(SpriteFrameCacheTest, IntegerListsSplitAtEverySpace)
{
    // A double space yields an empty field, which counts as 0, so the result is {1, 2, 0, 3}; an
    // empty string yields the single value {0}.
    EXPECT_EQ(SpriteFrameCache::parseIntegerList("1 2  3"), (std::vector<int>{1, 2, 0, 3}));
    EXPECT_EQ(SpriteFrameCache::parseIntegerList(""), (std::vector<int>{0}));
}

TEST_F(SpriteFrameCacheTest, MeshesAreValidatedBeforeUse)
{
    struct Case {
        const char* name;
        std::vector<int> vertices, uv, triangles;
        bool accepted;
    };
    const std::vector<int> square = {0, 0, 10, 0, 10, 10, 0, 10};
    // A mesh is rejected when the uv list is shorter than the vertex list, when an index falls
    // outside 0 to 3 (for the square), when the index count is not a multiple of three, or when
    // there are fewer than three vertices.
    const Case cases[] = {
        {"square", square, square, {0, 1, 2, 2, 3, 0}, true},
        {"short uv list", square, {0, 0, 10, 0}, {0, 1, 2}, false},
        {"index past the vertices", square, square, {0, 1, 4}, false},
        {"negative index", square, square, {0, -1, 2}, false},
        {"incomplete triangle", square, square, {0, 1}, false},
        {"two vertices", {0, 0, 1, 1}, {0, 0, 1, 1}, {0, 1, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PolygonMesh mesh;
        // The page is 64 x 64 pixels and the frame 10 x 10, so texture coordinates divide by 64
        // and y is flipped against the height of 10.
        EXPECT_EQ(SpriteFrameCache::initializePolygonInfo(Size(64, 64), Size(10, 10), c.vertices,
                                                          c.uv, c.triangles, &mesh),
                  c.accepted);
        if (c.accepted) {
            // Vertex 0 sits at sheet y 0, which becomes mesh y 10 - 0 = 10.
            ASSERT_EQ(mesh.getVertCount(), 4);
            // y runs down in the sheet and up in the mesh.
            EXPECT_FLOAT_EQ(mesh.getTriangles().verts[0].vertices.y, 10.0f);
            // Vertex 1 sits at sheet x 10, so its u is 10 / 64 = 0.15625.
            EXPECT_FLOAT_EQ(mesh.getTriangles().verts[1].texCoords.u, 10.0f / 64.0f);
        }
    }
}

TEST_F(SpriteFrameCacheTest, SampleBundleSheetLoadsWithItsRects)
{
    const std::string folder = std::string(PARVOLUX_TEST_SAMPLE_BUNDLE_DIR) + "/images/hd/";
    const std::string sheet = folder + "sample-0.plist";
    const ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFile(sheet);
    // On failure the message prints the path that could not be read.
    ASSERT_FALSE(dictionary.empty()) << sheet;
    const ValueMap& frames = dictionary.at("frames").asValueMap();
    ASSERT_FALSE(frames.empty());

    director->setContentScaleFactor(2.0f);
    cache()->addSpriteFramesWithFile(sheet);
    // Every key under "frames" must become exactly one cached frame.
    EXPECT_EQ(cache()->getFrameCount(), frames.size());
    for (const auto& entry : frames) {
        SCOPED_TRACE(entry.first);
        SpriteFrame* frame = cache()->getSpriteFrameByName(entry.first);
        ASSERT_NE(frame, nullptr);
        const ValueMap& info = entry.second.asValueMap();
        // The expected rect is parsed from the same "frame" string the cache reads, so the test
        // needs no fixed numbers for the sample sheet.
        const Rect expected = RectFromString(info.at("frame").asString());
        EXPECT_TRUE(frame->getRectInPixels().equals(expected));
        EXPECT_TRUE(frame->getRect().equals(Rect(expected.origin.x / 2, expected.origin.y / 2,
                                                 expected.size.width / 2,
                                                 expected.size.height / 2)));
        Texture2D* texture = frame->getTexture();
        ASSERT_NE(texture, nullptr);
        // The region lies inside the page, turned when rotated.
        const float across = frame->isRotated() ? expected.size.height : expected.size.width;
        const float down = frame->isRotated() ? expected.size.width : expected.size.height;
        EXPECT_LE(expected.origin.x + across, texture->getPixelsWide());
        EXPECT_LE(expected.origin.y + down, texture->getPixelsHigh());
    }
}

}  // namespace
