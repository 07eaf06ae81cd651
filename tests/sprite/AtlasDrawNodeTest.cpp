/*
 * Tests DrawNode's triangle counts and capacity for polygons with and without borders, its
 * handling of degenerate polygons, and LabelAtlas's mapping of characters to cells of a texture
 * page. It uses the sprite SceneTest fixture, which supplies director and dir.
 */
#include "engine/foundation/Director.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/LabelAtlas.h"
#include "tests/sprite/SpriteTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace engine;

namespace {

using AtlasDrawNodeTest = spritetest::SceneTest;

TEST_F(AtlasDrawNodeTest, PolygonVertexCounts)
{
    struct Case {
        const char* name;
        int points;
        float borderWidth;
        float borderAlpha;
        int vertices;
    };
    // A fill takes (points - 2) × 3 vertices, and each border edge takes 6. A square is 6 + 4 × 6
    // = 30, two points give only the two border edges, 2 × 6 = 12, and 200 points give 198 × 3 =
    // 594. A border with alpha 0 adds nothing.
    const Case cases[] = {
        {"two points", 2, 0, 1, 0},
        {"two points with border", 2, 1, 1, 12},
        {"triangle", 3, 0, 1, 3},
        {"square", 4, 0, 1, 6},
        {"square with border", 4, 1, 1, 30},
        {"invisible border", 4, 3, 0, 6},
        {"200 points", 200, 0, 1, 594},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawNode* node = DrawNode::create();
        ASSERT_NE(node, nullptr);
        std::vector<Vec2> points;
        for (int i = 0; i < c.points; ++i) {
            // Points spaced evenly on a circle of radius 10, the constant being 2π.
            const float angle = 6.2831853f * i / c.points;
            points.emplace_back(10 * std::cos(angle), 10 * std::sin(angle));
        }
        node->drawPolygon(points.data(), c.points, Color4F(1, 0, 0, 1), c.borderWidth,
                          Color4F(0, 0, 1, c.borderAlpha));
        EXPECT_EQ(node->getTriangleVertexCount(), c.vertices);
        // Capacity stays at its initial size unless the count goes past it; then it becomes the
        // initial size plus the count.
        EXPECT_EQ(node->getTriangleVertexCapacity(),
                  c.vertices > DrawNode::kInitialTriangleCapacity
                      ? DrawNode::kInitialTriangleCapacity + c.vertices
                      : DrawNode::kInitialTriangleCapacity);
        node->clear();
        EXPECT_EQ(node->getTriangleVertexCount(), 0);
    }
}

TEST_F(AtlasDrawNodeTest, DegeneratePolygonsStayFinite)
{
    DrawNode* node = DrawNode::create();
    testsupport::LogCapture log;
    const Vec2 one[] = {Vec2(0, 0)};
    // A single point and a null array are each refused with one log line, and nothing is drawn.
    node->drawPolygon(one, 1, Color4F(1, 1, 1, 1), 1, Color4F(1, 1, 1, 1));
    node->drawPolygon(nullptr, 5, Color4F(1, 1, 1, 1), 1, Color4F(1, 1, 1, 1));
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(node->getTriangleVertexCount(), 0);

    // A segment (its border turns back on itself at both ends), a repeated point, and a
    // spike that turns back on itself.
    const Vec2 two[] = {Vec2(0, 0), Vec2(1, 1)};
    // Each four-point shape is 6 fill + 24 border = 30 vertices, so the two shapes add 60 to the
    // segment's 12.
    node->drawPolygon(two, 2, Color4F(1, 1, 1, 1), 1, Color4F(1, 1, 1, 1));
    const Vec2 shapes[][4] = {{Vec2(0, 0), Vec2(0, 0), Vec2(10, 0), Vec2(10, 10)},
                              {Vec2(0, 0), Vec2(10, 0), Vec2(0, 0), Vec2(0, 10)}};
    for (const auto& shape : shapes) {
        node->drawPolygon(shape, 4, Color4F(1, 1, 1, 1), 2, Color4F(0, 0, 0, 1));
    }
    EXPECT_EQ(log.lines().size(), 2u);
    ASSERT_EQ(node->getTriangleVertexCount(), 12 + 60);
    // Zero-length edges and reversals leave every position and texture coordinate finite.
    for (int i = 0; i < node->getTriangleVertexCount(); ++i) {
        const V2F_C4B_T2F& v = node->getTriangleVertices()[i];
        EXPECT_TRUE(std::isfinite(v.vertices.x) && std::isfinite(v.vertices.y)) << i;
        EXPECT_TRUE(std::isfinite(v.texCoords.u) && std::isfinite(v.texCoords.v)) << i;
    }
}

TEST_F(AtlasDrawNodeTest, LabelAtlasCellsAndBlanks)
{
    ASSERT_TRUE(spritetest::writeSheetPage(dir.file("page.png")));
    Texture2D* texture = director->getTextureCache()->addImage(dir.file("page.png"));
    ASSERT_NE(texture, nullptr);

    LabelAtlas* empty = LabelAtlas::create();
    ASSERT_NE(empty, nullptr);
    // With no texture the string is ignored and there is no atlas; drawing it must still return
    // normally.
    empty->setString("12");
    EXPECT_EQ(empty->getString(), "");
    EXPECT_EQ(empty->getTextureAtlas(), nullptr);
    empty->draw(director->getRenderer(), Mat4::IDENTITY, 0);

    // 16 x 16 cells on a 64 x 64 page: 4 x 4 cells from '0'; 'A' falls below the grid.
    LabelAtlas* label = LabelAtlas::create();
    // 4 × 4 = 16 cells starting at '0'. '?' is '0' + 15, the last cell; 'A' is '0' + 17, past the
    // grid, so it gets a blank quad at x 0 with u 0. '5' is cell 5, drawn fourth at x 3 × 16 = 48.
    ASSERT_TRUE(label->initWithString("0?A5", texture, 16, 16, '0'));
    EXPECT_TRUE(label->getContentSize().equals(Size(64, 16)));
    EXPECT_EQ(label->getQuadsToDraw(), 4);
    const V3F_C4B_T2F_Quad* quads = label->getTextureAtlas()->getQuads();
    // Texture coordinates are inset half a texel, so cell 0 spans 0.5 to 15.5 of 64.
    EXPECT_FLOAT_EQ(quads[0].tl.texCoords.u * 64, 0.5f);
    EXPECT_FLOAT_EQ(quads[0].br.texCoords.u * 64, 15.5f);
    EXPECT_FLOAT_EQ(quads[1].tl.texCoords.u * 64, 48.5f);  // cell 15: last column,
    EXPECT_FLOAT_EQ(quads[1].tl.texCoords.v * 64, 48.5f);  // last row
    EXPECT_FLOAT_EQ(quads[2].tr.vertices.x, 0.0f);
    EXPECT_FLOAT_EQ(quads[2].tr.texCoords.u, 0.0f);
    EXPECT_FLOAT_EQ(quads[3].bl.vertices.x, 48.0f);

    // A shorter string draws one quad, but the atlas keeps its four.
    label->setString("1");
    EXPECT_EQ(label->getQuadsToDraw(), 1);
    EXPECT_EQ(label->getTextureAtlas()->getTotalQuads(), 4);
}

}  // namespace
