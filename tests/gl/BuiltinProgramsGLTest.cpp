/*
 * Builds every built-in program on a real GL context through the fixture's program cache and
 * checks the driver's link status, the user uniforms and the built-in flags listed for each type
 * in kPrograms. Two smaller tests pin the fixed attribute indices of the sprite and draw-node
 * programs. A third checks that the alpha-test value is handled as a built-in: it is not a user
 * uniform, yet it still has a location in the linked program.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "tests/gl/RealGLFixture.h"

using namespace engine;

namespace {

// One row per built-in program type. uniforms lists the user uniforms that must be found by name
// and may be empty. builtins holds the flags that must all be set, and 0 requires none.
struct ProgramCase {
    int type;
    std::vector<const char*> uniforms;  // user uniforms the program must expose
    uint32_t builtins;                  // built-in flags it must have
};

// The lit 3D programs require separate MV, P and normal-matrix flags rather than the combined MVP
// flag. The skybox and camera-clear rows require no flag at all.
const ProgramCase kPrograms[] = {
    {GLProgramCache::TYPE_POSITION_TEXTURE_COLOR, {}, GLProgram::FLAG_MVP},
    {GLProgramCache::TYPE_POSITION_TEXTURE_COLOR_NO_MVP, {}, GLProgram::FLAG_P},
    {GLProgramCache::TYPE_POSITION_TEXTURE_COLOR_ALPHA_TEST, {}, GLProgram::FLAG_MVP},
    {GLProgramCache::TYPE_POSITION_TEXTURE_COLOR_ALPHA_TEST_NO_MV, {}, GLProgram::FLAG_P},
    {GLProgramCache::TYPE_POSITION_COLOR, {}, GLProgram::FLAG_MVP},
    {GLProgramCache::TYPE_POSITION_COLOR_TEXASPOINTSIZE, {"u_alpha"}, GLProgram::FLAG_MVP},
    {GLProgramCache::TYPE_POSITION_COLOR_NO_MVP, {}, GLProgram::FLAG_P},
    {GLProgramCache::TYPE_POSITION_TEXTURE, {}, GLProgram::FLAG_MVP},
    {GLProgramCache::TYPE_POSITION_TEXTURE_U_COLOR, {"u_color"}, GLProgram::FLAG_MVP},
    {GLProgramCache::TYPE_POSITION_TEXTURE_A8_COLOR, {}, GLProgram::FLAG_MVP},
    {GLProgramCache::TYPE_POSITION_U_COLOR, {"u_color", "u_pointSize"}, GLProgram::FLAG_MVP},
    {GLProgramCache::TYPE_POSITION_LENGTH_TEXTURE_COLOR, {"u_alpha"}, GLProgram::FLAG_MVP},
    {GLProgramCache::TYPE_LABEL_DISTANCEFIELD_NORMAL, {"u_textColor"}, GLProgram::FLAG_MVP},
    {GLProgramCache::TYPE_LABEL_DISTANCEFIELD_GLOW,
     {"u_textColor", "u_effectColor"},
     GLProgram::FLAG_MVP},
    {GLProgramCache::TYPE_UI_GRAYSCALE, {}, GLProgram::FLAG_P},
    {GLProgramCache::TYPE_LABEL_NORMAL, {"u_textColor"}, GLProgram::FLAG_MVP},
    {GLProgramCache::TYPE_LABEL_OUTLINE,
     {"u_textColor", "u_effectColor", "u_effectType"},
     GLProgram::FLAG_MVP},
    {GLProgramCache::TYPE_3D_POSITION, {"u_color"}, GLProgram::FLAG_MVP},
    {GLProgramCache::TYPE_3D_POSITION_TEXTURE, {"u_color"}, GLProgram::FLAG_MVP},
    {GLProgramCache::TYPE_3D_SKINPOSITION_TEXTURE,
     {"u_color", "u_matrixPalette"},
     GLProgram::FLAG_MVP},
    {GLProgramCache::TYPE_3D_POSITION_NORMAL,
     {"u_color", "u_AmbientLightSourceColor", "u_DirLightSourceColor", "u_PointLightSourceColor",
      "u_SpotLightSourceColor"},
     GLProgram::FLAG_MV | GLProgram::FLAG_P | GLProgram::FLAG_NORMAL_MATRIX},
    {GLProgramCache::TYPE_3D_POSITION_NORMAL_TEXTURE,
     {"u_color", "u_DirLightSourceDirection"},
     GLProgram::FLAG_MV | GLProgram::FLAG_P | GLProgram::FLAG_NORMAL_MATRIX},
    {GLProgramCache::TYPE_3D_SKINPOSITION_NORMAL_TEXTURE,
     {"u_color", "u_matrixPalette"},
     GLProgram::FLAG_MV | GLProgram::FLAG_P | GLProgram::FLAG_NORMAL_MATRIX},
    {GLProgramCache::TYPE_3D_POSITION_BUMPEDNORMAL_TEXTURE,
     {"u_color", "u_normalTex"},
     GLProgram::FLAG_MV | GLProgram::FLAG_P | GLProgram::FLAG_NORMAL_MATRIX},
    {GLProgramCache::TYPE_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE,
     {"u_color", "u_normalTex", "u_matrixPalette"},
     GLProgram::FLAG_MV | GLProgram::FLAG_P | GLProgram::FLAG_NORMAL_MATRIX},
    {GLProgramCache::TYPE_3D_PARTICLE_TEXTURE, {"u_color"}, GLProgram::FLAG_MVP},
    {GLProgramCache::TYPE_3D_PARTICLE_COLOR, {"u_color"}, GLProgram::FLAG_MVP},
    {GLProgramCache::TYPE_3D_SKYBOX, {"u_Env", "u_color", "u_cameraRot"}, 0},
    {GLProgramCache::TYPE_3D_TERRAIN,
     {"u_has_alpha", "u_has_light_map", "u_alphaMap", "u_texture0", "u_lightMap", "u_detailSize",
      "u_lightDir"},
     GLProgram::FLAG_MVP},
    {GLProgramCache::TYPE_CAMERA_CLEAR, {"depth"}, 0},
    {GLProgramCache::TYPE_ETC1AS_POSITION_TEXTURE_COLOR, {}, GLProgram::FLAG_MVP},
    {GLProgramCache::TYPE_ETC1AS_POSITION_TEXTURE_COLOR_NO_MVP, {}, GLProgram::FLAG_P},
    {GLProgramCache::TYPE_ETC1AS_POSITION_TEXTURE_GRAY, {}, GLProgram::FLAG_MVP},
    {GLProgramCache::TYPE_ETC1AS_POSITION_TEXTURE_GRAY_NO_MVP, {}, GLProgram::FLAG_P},
    {GLProgramCache::TYPE_LAYER_RADIAL_GRADIENT,
     {"u_startColor", "u_endColor", "u_center", "u_radius", "u_expand"},
     GLProgram::FLAG_MVP},
};

using BuiltinPrograms = gltest::RealGLTest;

}  // namespace

TEST_F(BuiltinPrograms, AllThirtyFiveLinkWithTheirUniforms)
{
    // Guards the table itself: dropping or adding a row fails here, before any program is looked
    // up.
    ASSERT_EQ(sizeof(kPrograms) / sizeof(kPrograms[0]), 35u);
    for (const ProgramCase& c : kPrograms) {
        // Each type maps to its cache key. SCOPED_TRACE tags every failure in this iteration with
        // that key, so a failing row can be told apart from the others.
        const char* key = GLProgramCache::getBuiltinKey(c.type);
        SCOPED_TRACE(key);
        GLProgram* program = programs->getGLProgram(key);
        ASSERT_NE(program, nullptr);
        EXPECT_NE(program->getProgram(), 0u);
        GLint linked = GL_FALSE;
        // Asks the driver directly instead of trusting the wrapper. This catches a program object
        // that exists but did not link.
        glGetProgramiv(program->getProgram(), GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE);
        for (const char* uniform : c.uniforms) {
            EXPECT_NE(program->getUniform(uniform), nullptr) << uniform;
        }
        // A subset check: the program may carry more flags than listed, but every listed bit must
        // be present. For example, FLAG_MV | FLAG_P | FLAG_NORMAL_MATRIX needs all three.
        EXPECT_EQ(program->getBuiltinFlags() & c.builtins, c.builtins);
        // The MVP matrix is a built-in, so it must never appear among the user uniforms, even in
        // programs whose flags show they declare it.
        EXPECT_EQ(program->getUniform("EN_MVPMatrix"), nullptr);
    }
}

TEST_F(BuiltinPrograms, FixedAttributeLocations)
{
    GLProgram* sprite =
        programs->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    ASSERT_NE(sprite, nullptr);
    // The sprite program's position, color and texture-coordinate attributes sit at indices 0, 1
    // and 2.
    EXPECT_EQ(sprite->getVertexAttrib("a_position")->index, 0u);
    EXPECT_EQ(sprite->getVertexAttrib("a_color")->index, 1u);
    EXPECT_EQ(sprite->getVertexAttrib("a_texCoord")->index, 2u);
    GLProgram* drawNode =
        programs->getGLProgram(GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR);
    // The draw-node program spells its coordinate a_texcoord in lower case. This assertion stops
    // the next line from dereferencing null, and that attribute must also land on index 2.
    ASSERT_NE(drawNode->getVertexAttrib("a_texcoord"), nullptr);
    EXPECT_EQ(drawNode->getVertexAttrib("a_texcoord")->index, 2u);
}

TEST_F(BuiltinPrograms, AlphaTestValueIsReachableOnlyByLocation)
{
    GLProgram* program =
        programs->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV);
    // A built-in is left out of the user uniform table. The next check shows the value is still a
    // real uniform with its own location.
    EXPECT_EQ(program->getUniform("EN_alpha_value"), nullptr);
    EXPECT_NE(program->getUniformLocation("EN_alpha_value"), -1);
}
