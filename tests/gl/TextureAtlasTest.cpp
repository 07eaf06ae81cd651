/*
 * Tests TextureAtlas quad storage with an atlas of capacity 10 and no texture, using the recording
 * GL fixture. Writing past the end grows the quad total, while insertions and removals shift the
 * quads that follow. Each out-of-range call is refused with one log line. Capacity is kept below
 * kMaxCapacity so indices fit 16 bits, and resizing cuts or zero-extends the quads. Drawing
 * uploads only the quads in use, once, and draws from an index offset.
 */
#include <gtest/gtest.h>

#include "engine/renderer/TextureAtlas.h"
#include "tests/gl/GLFixture.h"
#include "tests/support/LogCapture.h"

using namespace engine;

namespace {

// Sets only the top-left x, so each quad can be told apart by that one value while its other
// fields keep their defaults.
V3F_C4B_T2F_Quad quadAt(float x)
{
    V3F_C4B_T2F_Quad quad;
    quad.tl.vertices.x = x;
    return quad;
}

class TextureAtlasTest : public gltest::RecorderTest {
protected:
    TextureAtlasTest() { atlas = TextureAtlas::createWithTexture(nullptr, 10); }
    TextureAtlas* atlas = nullptr;
};

}  // namespace

TEST_F(TextureAtlasTest, UpdatePastTheEndGrowsTheTotal)
{
    const V3F_C4B_T2F_Quad quad = quadAt(5);
    // With a total of 0, index 5 raises the total to 6, and the skipped quad 4 stays zero.
    atlas->updateQuad(&quad, 5);
    EXPECT_EQ(atlas->getTotalQuads(), 6);
    EXPECT_EQ(atlas->getQuads()[4].tl.vertices.x, 0);
    EXPECT_EQ(atlas->getQuads()[5].tl.vertices.x, 5);
}

TEST_F(TextureAtlasTest, InsertAndRemoveShiftTheQuads)
{
    for (int i = 0; i < 3; ++i) {
        const V3F_C4B_T2F_Quad quad = quadAt(static_cast<float>(i + 1));
        atlas->updateQuad(&quad, i);
    }
    const V3F_C4B_T2F_Quad front = quadAt(9);
    atlas->insertQuad(&front, 0);
    const float expected[] = {9, 1, 2, 3};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(atlas->getQuads()[i].tl.vertices.x, expected[i]);
    }
    atlas->removeQuadAtIndex(1);
    EXPECT_EQ(atlas->getTotalQuads(), 3);
    EXPECT_EQ(atlas->getQuads()[1].tl.vertices.x, 2);
}

TEST_F(TextureAtlasTest, OutOfRangeIndicesAreRefusedAndChangeNothing)
{
    testsupport::LogCapture logs;
    const V3F_C4B_T2F_Quad quad = quadAt(1);
    // All five calls are out of range for capacity 10 and a total of 0: index 10, index -1, an
    // insert at 3, a removal from an empty atlas, and growing by 11. Each call logs one line.
    atlas->updateQuad(&quad, 10);
    atlas->updateQuad(&quad, -1);
    atlas->insertQuad(&quad, 3);
    atlas->removeQuadAtIndex(0);
    atlas->increaseTotalQuadsWith(11);
    EXPECT_EQ(atlas->getTotalQuads(), 0);
    EXPECT_EQ(logs.lines().size(), 5u);
}

TEST_F(TextureAtlasTest, CapacityStaysWithinSixteenBitIndices)
{
    testsupport::LogCapture logs;
    EXPECT_EQ(TextureAtlas::createWithTexture(nullptr, TextureAtlas::kMaxCapacity + 1), nullptr);
    EXPECT_FALSE(atlas->resizeCapacity(TextureAtlas::kMaxCapacity + 1));
    EXPECT_EQ(atlas->getCapacity(), 10);
    EXPECT_EQ(logs.lines().size(), 2u);
}

TEST_F(TextureAtlasTest, ResizeKeepsQuadsAndExtendsIndices)
{
    atlas->increaseTotalQuadsWith(7);
    atlas->getQuads()[3] = quadAt(3);
    // Shrinking the capacity to 4 cuts the total of 7 down to 4.
    ASSERT_TRUE(atlas->resizeCapacity(4));
    EXPECT_EQ(atlas->getTotalQuads(), 4);
    atlas->getQuads()[3] = quadAt(3);
    ASSERT_TRUE(atlas->resizeCapacity(8));
    EXPECT_EQ(atlas->getQuads()[3].tl.vertices.x, 3);
    for (int i = 4; i < 8; ++i) {
        EXPECT_EQ(atlas->getQuads()[i].tl.vertices.x, 0);
    }
    // Quad i uses vertices 4i to 4i + 3, so quad 7 gives the triangles (28, 29, 30) and (31, 30,
    // 29).
    const GLushort last[6] = {28, 29, 30, 31, 30, 29};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(atlas->getIndices()[7 * 6 + i], last[i]);
    }
}

TEST_F(TextureAtlasTest, DrawsARunFromItsIndexOffset)
{
    atlas->increaseTotalQuadsWith(6);
    gl.clear();
    // Two quads at 6 indices each give 12 indices, and a start of 3 quads x 6 indices x 2 bytes
    // gives an offset of 36. The upload covers 6 quads x 96 bytes.
    atlas->drawNumberOfQuads(2, 3);
    EXPECT_EQ(
        gl.matching("drawElements"),
        std::vector<std::string>{call("drawElements", {GL_TRIANGLES, 12, GL_UNSIGNED_SHORT, 36})});
    // Only the quads in use are uploaded, and only once while nothing changes.
    EXPECT_EQ(gl.matching("bufferSubData"),
              std::vector<std::string>{call("bufferSubData", {GL_ARRAY_BUFFER, 0, 6 * 96})});
    atlas->drawQuads();
    EXPECT_EQ(gl.count("bufferSubData"), 1);
    // The non-const getQuads marks the atlas dirty, because the caller may write through the
    // pointer.
    atlas->getQuads();
    EXPECT_TRUE(atlas->isDirty());
}

TEST_F(TextureAtlasTest, EmptyAtlasDrawsNothing)
{
    atlas->increaseTotalQuadsWith(2);
    // A total of zero after removeAllQuads makes drawQuads send no GL call at all.
    atlas->removeAllQuads();
    gl.clear();
    atlas->drawQuads();
    EXPECT_TRUE(gl.calls.empty());
}
