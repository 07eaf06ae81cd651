#include "engine/foundation/Director.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/renderer/Types.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "tests/sprite/SpriteTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace engine;

namespace {

// The statistics glyph strip: 999 x 54 texels, cells of 12 x 32 from '.'.
constexpr float kStripWidth = 999.0f;
constexpr float kStripHeight = 54.0f;
constexpr long kCellsPerRow = 83;

struct StatsLine {
    float y;           // of the line's bottom edge, in points
    float glyphWidth;  // in points
    std::string text;
};

// Reads the characters back from the quads of the last vertex upload (the statistics are the
// last thing drawn in a frame): each quad's top-left texture coordinate names its cell, and
// quads with the same bottom edge form one line. Lines come top first.
std::vector<StatsLine> drawnStatsLines(const gltest::GLRecorder& gl)
{
    const size_t quadCount = gl.arrayBufferData.size() / sizeof(V3F_C4B_T2F_Quad);
    std::map<float, StatsLine, std::greater<float>> lines;
    for (size_t i = 0; i < quadCount; ++i) {
        V3F_C4B_T2F_Quad quad;
        std::memcpy(&quad, gl.arrayBufferData.data() + i * sizeof(quad), sizeof(quad));
        StatsLine& line = lines[quad.bl.vertices.y];
        line.y = quad.bl.vertices.y;
        const float width = quad.br.vertices.x - quad.bl.vertices.x;
        if (width == 0.0f) {
            // A code outside the strip (the space) is drawn as an empty quad.
            line.text += ' ';
            continue;
        }
        line.glyphWidth = width;
        const long column = std::lround((quad.tl.texCoords.u * 2 * kStripWidth - 1) / 24);
        const long row = std::lround((quad.tl.texCoords.v * 2 * kStripHeight - 1) / 64);
        line.text += static_cast<char>(('.' + row * kCellsPerRow + column) & 0xFF);
    }
    std::vector<StatsLine> result;
    for (const auto& entry : lines) {
        result.push_back(entry.second);
    }
    return result;
}

std::vector<std::string> texts(const std::vector<StatsLine>& lines)
{
    std::vector<std::string> result;
    for (const StatsLine& line : lines) {
        result.push_back(line.text);
    }
    return result;
}

class DirectorStatsTest : public spritetest::SceneTest {
protected:
    Scene* sceneWithLayers(int count)
    {
        Scene* scene = Scene::create();
        for (int i = 0; i < count; ++i) {
            scene->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 10, 10));
        }
        return scene;
    }
};

TEST_F(DirectorStatsTest, LinesShowCallsAndVerticesAtOnceAndTheRateEveryHalfSecond)
{
    director->setDisplayStats(true);
    Scene* scene = sceneWithLayers(1);
    runScene(scene);  // the first frame after the start lasts 0 s
    EXPECT_EQ(texts(drawnStatsLines(gl)),
              (std::vector<std::string>{"GL verts:     4", "GL calls:     1", "00.0"}));

    // Deltas exact in binary: 0.5 s is reached after four frames but not passed.
    for (int i = 0; i < 4; ++i) {
        frame(0.125f);
    }
    EXPECT_EQ(drawnStatsLines(gl).back().text, "00.0");

    // Six frames in 0.625 s; the smoothed frame time then stood at 0.125 x (1 - 0.9^4).
    frame(0.125f);
    EXPECT_EQ(drawnStatsLines(gl).back().text, "9.6 / 0.043");

    scene->addChild(LayerColor::create(Color4B(0, 255, 0, 255), 10, 10));
    frame(0.125f);
    EXPECT_EQ(texts(drawnStatsLines(gl)),
              (std::vector<std::string>{"GL verts:     8", "GL calls:     2", "9.6 / 0.043"}));
}

TEST_F(DirectorStatsTest, GlyphsAreAFourBitTextureAndLinesScaleWithTheContent)
{
    const Texture2D::PixelFormat before = Texture2D::getDefaultAlphaPixelFormat();
    director->setDisplayStats(true);
    runScene(sceneWithLayers(1));
    Texture2D* glyphs = director->getTextureCache()->getTextureForKey("/engine_fps_images");
    ASSERT_NE(glyphs, nullptr);
    EXPECT_EQ(glyphs->getPixelFormat(), Texture2D::PixelFormat::RGBA4444);
    EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), before);

    struct Case {
        float contentScale;
        float spacing;     // points between lines
        float glyphWidth;  // points
    };
    const Case cases[] = {{1.0f, 22.0f, 12.0f}, {2.0f, 11.0f, 6.0f}, {3.0f, 7.0f, 4.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contentScale);
        director->setContentScaleFactor(c.contentScale);
        frame();
        const std::vector<StatsLine> lines = drawnStatsLines(gl);
        ASSERT_EQ(lines.size(), 3u);
        // Rebuilt labels keep what they showed.
        EXPECT_EQ(lines[0].text, "GL verts:     4");
        EXPECT_EQ(lines[1].text, "GL calls:     1");
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(lines[i].y, (2 - i) * c.spacing);
            EXPECT_NEAR(lines[i].glyphWidth, c.glyphWidth, 1e-4f);
        }
    }
    director->setContentScaleFactor(1.0f);
}

TEST_F(DirectorStatsTest, NothingIsMadeOrDrawnWithStatisticsOff)
{
    director->setDisplayStats(false);
    runScene(sceneWithLayers(1));
    frame();
    EXPECT_EQ(director->getTextureCache()->getTextureForKey("/engine_fps_images"), nullptr);
    EXPECT_EQ(gl.arrayBufferData.size(), 0u);
}

}  // namespace
