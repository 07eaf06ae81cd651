#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "tests/gl/RealGLFixture.h"

using namespace engine;
using PF = Texture2D::PixelFormat;

namespace {

V3F_C4B_T2F_Quad makeQuad(float x0, float y0, float x1, float y1, Color4B colour)
{
    V3F_C4B_T2F_Quad quad;
    quad.tl = {Vec3(x0, y1, 0), colour, {0, 0}};
    quad.bl = {Vec3(x0, y0, 0), colour, {0, 1}};
    quad.tr = {Vec3(x1, y1, 0), colour, {1, 0}};
    quad.br = {Vec3(x1, y0, 0), colour, {1, 1}};
    return quad;
}

class RenderGL : public gltest::RealGLTest {
protected:
    void SetUp() override
    {
        gltest::RealGLTest::SetUp();
        host.setRenderer(&renderer);
        renderer.initGLView();
        renderer.setDepthTest(false);
        clearFrame();
        spriteState = GLProgramState::getOrCreateWithGLProgramName(
            GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
        ASSERT_NE(spriteState, nullptr);
    }

    // Texture the whole frame with the texture through the batch path, white vertex colour.
    void drawFullFrame(Texture2D* texture)
    {
        V3F_C4B_T2F_Quad quad = makeQuad(0, 0, kSize, kSize, Color4B(255, 255, 255, 255));
        QuadCommand command;
        command.init(0, texture, spriteState, BlendFunc::DISABLE, &quad, 1, Mat4(), 0);
        renderer.addCommand(&command);
        renderer.render();
    }

    // Every pixel of the frame against the expected colour of its position.
    void expectFrame(const std::function<uint32_t(int, int)>& expected)
    {
        std::vector<unsigned char> rgba(kSize * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        int wrong = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const unsigned char* p = &rgba[(y * kSize + x) * 4];
                const uint32_t actual = static_cast<uint32_t>(p[0]) << 24 |
                                        static_cast<uint32_t>(p[1]) << 16 |
                                        static_cast<uint32_t>(p[2]) << 8 | p[3];
                if (!near(actual, expected(x, y)) && wrong++ < 5) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << actual
                                  << ", expected " << expected(x, y);
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }

    Renderer renderer;
    GLProgramState* spriteState = nullptr;  // weak: the state cache keeps it
};

}  // namespace

TEST_F(RenderGL, NearestAndLinearFiltersSampleTheUpload)
{
    // Two texels, red then blue.
    const unsigned char texels[] = {255, 0, 0, 255, 0, 0, 255, 255};
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(texels, sizeof(texels), PF::RGBA8888, 2, 1, Size()));
    texture->setAliasTexParameters();
    drawFullFrame(texture);
    expectFrame([](int x, int) { return x < kSize / 2 ? 0xFF0000FFu : 0x0000FFFFu; });

    texture->setAntiAliasTexParameters();
    drawFullFrame(texture);
    const uint32_t middle = context.pixel(kSize / 2, kSize / 2);
    EXPECT_GT((middle >> 24) & 0xFF, 0x40u) << std::hex << middle;
    EXPECT_GT((middle >> 8) & 0xFF, 0x40u) << std::hex << middle;
    texture->release();
}

TEST_F(RenderGL, OddRowsAndConvertedFormatsUploadIntact)
{
    // 3 x 2 RGB888: 9-byte rows only read right with an alignment of 1.
    const unsigned char rgb[] = {255, 0,   0, 0, 255, 0,   0,   0,   255,
                                 255, 255, 0, 0, 255, 255, 255, 255, 255};
    const uint32_t colours[2][3] = {{0xFF0000FF, 0x00FF00FF, 0x0000FFFF},
                                    {0xFFFF00FF, 0x00FFFFFF, 0xFFFFFFFF}};
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(rgb, sizeof(rgb), PF::RGB888, 3, 2, Size()));
    texture->setAliasTexParameters();
    drawFullFrame(texture);
    // Texture row 0 maps to the top of the frame (t = 0 at the top-left corner); texel edges
    // may round either way, so the texel centres are checked.
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            const int x = column * kSize / 3 + kSize / 6;
            const int y = row == 0 ? 3 * kSize / 4 : kSize / 4;
            EXPECT_TRUE(near(context.pixel(x, y), colours[row][column]))
                << row << "," << column << " " << std::hex << context.pixel(x, y);
        }
    }

    // RGBA8888 converted to RGBA4444 on the way in keeps its colour at 4 bits.
    const unsigned char rgba[] = {0xF0, 0x80, 0x10, 0xFF};
    unsigned char* converted = nullptr;
    size_t convertedLength = 0;
    ASSERT_EQ(Texture2D::convertDataToFormat(rgba, 4, PF::RGBA8888, PF::RGBA4444, &converted,
                                             &convertedLength),
              PF::RGBA4444);
    ASSERT_TRUE(texture->initWithData(converted, convertedLength, PF::RGBA4444, 1, 1, Size()));
    std::free(converted);
    drawFullFrame(texture);
    EXPECT_TRUE(near(context.pixel(5, 5), 0xFF8811FF)) << std::hex << context.pixel(5, 5);
    texture->release();
}

TEST_F(RenderGL, FrameOfQuadsMatchesPixelByPixel)
{
    const unsigned char white[] = {255, 255, 255, 255};
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(white, 4, PF::RGBA8888, 1, 1, Size()));
    const BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED;
    // Behind everything (z -1): a grey quad over the whole frame, queued last.
    // Bottom-left red and bottom-right green share a material: one draw call.
    // A half-transparent premultiplied blue on top (z 1) over the middle, queued first.
    V3F_C4B_T2F_Quad quads[4] = {
        makeQuad(16, 16, 48, 48, Color4B(0, 0, 128, 128)),
        makeQuad(0, 0, 32, 32, Color4B(255, 0, 0, 255)),
        makeQuad(32, 0, 64, 32, Color4B(0, 255, 0, 255)),
        makeQuad(0, 0, 64, 64, Color4B(64, 64, 64, 255)),
    };
    const float z[4] = {1, 0, 0, -1};
    QuadCommand commands[4];
    for (int i = 0; i < 4; ++i) {
        commands[i].init(z[i], texture, spriteState, blend, &quads[i], 1, Mat4(), 0);
        renderer.addCommand(&commands[i]);
    }
    renderer.clearDrawStats();
    renderer.render();
    // Grey, then red+green together, then blue: each bucket flushes on its own.
    EXPECT_EQ(renderer.getDrawnBatches(), 3);
    expectFrame([](int x, int y) -> uint32_t {
        uint32_t base = 0x404040FF;
        if (y < 32) {
            base = x < 32 ? 0xFF0000FF : 0x00FF00FF;
        }
        if (x >= 16 && x < 48 && y >= 16 && y < 48) {
            // src (0, 0, 128, 128) + dst x (1 - 128/255)
            const auto blendChannel = [](uint32_t d) { return (d * 127 + 127) / 255; };
            const uint32_t r = blendChannel(base >> 24);
            const uint32_t g = blendChannel((base >> 16) & 0xFF);
            const uint32_t b = 128 + blendChannel((base >> 8) & 0xFF);
            const uint32_t a = 128 + blendChannel(0xFF);
            return r << 24 | g << 16 | b << 8 | a;
        }
        return base;
    });
    texture->release();
}
