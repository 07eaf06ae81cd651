/*
 * Drives GLProgram, GLProgramCache and GLProgramState over the recording GL fake and checks both
 * what they send and what they refuse to send. It covers the define text built from a semicolon
 * list, the order of shader sources, and user-uniform discovery that skips built-ins. It also
 * covers a uniform cache that resends only changed bytes, built-ins set only when declared, and
 * failure paths that log the info log. Cache tests show that built-ins are linked lazily, failures
 * are remembered, and program states are shared per program. The last test has value callbacks
 * replace themselves while they run.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLProgramStateCache.h"
#include "engine/renderer/Texture2D.h"
#include "tests/gl/GLFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SelfReplacing.h"

using namespace engine;
using gltest::RecorderTest;

namespace {

// One semicolon-separated list of defines and the exact text makeDefinesText must produce for it.
struct DefinesCase {
    const char* defines;
    const char* text;
};
// Empty pieces vanish: a trailing ";" adds nothing, and "A;;B=1" still gives two lines. Each piece
// is copied verbatim after "#define ", so "B=1" is kept as it stands.
const DefinesCase kDefinesCases[] = {
    {"", ""},
    {"A;B", "\n#define A\n#define B\n"},
    {"A;B;", "\n#define A\n#define B\n"},
    {"A;", "\n#define A\n"},
    {"A;;B=1", "\n#define A\n#define B=1\n"},
};

// Each test gets a fresh recorder and state cache from RecorderTest, so call counts start from the
// program creation inside the test.
class GLProgramTest : public RecorderTest {
protected:
    // A linked program over the recorder with the given active uniforms.
    GLProgram* linkedProgram(std::vector<gltest::GLRecorder::Active> uniforms)
    {
        // Must be set before the create call, because the uniforms the recorder reports during
        // that call are the ones the tests read back.
        gl.activeUniforms = std::move(uniforms);
        GLProgram* program = GLProgram::createWithByteArrays("void main(){}", "void main(){}");
        EXPECT_NE(program, nullptr);
        return program;
    }
};

}  // namespace

TEST(GLProgramDefines, EachPieceBecomesOneDefineLine)
{
    for (const DefinesCase& c : kDefinesCases) {
        SCOPED_TRACE(c.defines);
        EXPECT_EQ(GLProgram::makeDefinesText(c.defines), c.text);
    }
}

TEST_F(GLProgramTest, SourcesFollowThePrecisionHeaderAndBuiltinBlock)
{
    ASSERT_NE(linkedProgram({}), nullptr);
    // The first source sent is the vertex shader and the second the fragment shader. Each is
    // prefixed with its own precision line, and only the user text follows the built-in block's
    // end marker.
    const auto sources = gl.matching("shaderSource");
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_NE(sources[0].find("precision highp float;"), std::string::npos);
    EXPECT_NE(sources[1].find("precision mediump float;"), std::string::npos);
    EXPECT_NE(sources[0].find("uniform mat4 EN_MVPMatrix;\n"), std::string::npos);
    EXPECT_NE(sources[0].find("//ENGINE INCLUDES END\n\nvoid main(){}"), std::string::npos);
    // The predefined attribute locations are bound before the link.
    EXPECT_EQ(gl.count("bindAttribLocation"), 7);
}

TEST_F(GLProgramTest, UserUniformsSkipBuiltinsAndDropArrayBrackets)
{
    // Locations come from this map, while the active list below decides which names exist. A name
    // missing from the map would get location -1.
    gl.uniformLocations = {{"u_color", 3}, {"u_palette", 4}};
    GLProgram* program = linkedProgram({{"u_color", 1, GL_FLOAT_VEC4},
                                        {"u_palette[0]", 4, GL_FLOAT_VEC4},
                                        {"EN_MVPMatrix", 1, GL_FLOAT_MAT4},
                                        {"EN_alpha_value", 1, GL_FLOAT}});
    ASSERT_NE(program, nullptr);
    // Of the four active uniforms, only u_color and u_palette survive. The two EN_ names are
    // built-ins, and "u_palette[0]" is stored under "u_palette" with the location the map gives
    // that bare name, 4.
    EXPECT_EQ(program->getUniforms().size(), 2u);
    ASSERT_NE(program->getUniform("u_palette"), nullptr);
    EXPECT_EQ(program->getUniform("u_palette")->location, 4);
    EXPECT_EQ(program->getUniform("EN_alpha_value"), nullptr);
}

TEST_F(GLProgramTest, UniformCacheSendsOnlyChangedBytes)
{
    GLProgram* program = linkedProgram({});
    gl.clear();
    program->setUniformLocationWith4f(2, 1, 2, 3, 4);
    // Same location, same four values: the cached bytes match, so the second call sends nothing.
    program->setUniformLocationWith4f(2, 1, 2, 3, 4);
    EXPECT_EQ(gl.count("uniform4f 2"), 1);
    // A shorter value compares only its own bytes against the longer cached one.
    const GLfloat first = 9.0f;
    program->setUniformLocationWith1f(2, first);
    program->setUniformLocationWith1f(2, first);
    EXPECT_EQ(gl.count("uniform1f 2"), 1);
    // Location -1 means no uniform, and nothing is sent for it.
    program->setUniformLocationWith1f(-1, 1.0f);
    EXPECT_EQ(gl.count("uniform1f -1"), 0);
}

TEST_F(GLProgramTest, BuiltinsAreSentOnlyWhenDeclaredAndOnlyWhenChanged)
{
    // Declaring only EN_PMatrix yields exactly FLAG_P. EN_Texture0 is pointed at unit 0 once
    // during the link, which is the "uniform1i 5 0" counted next.
    gl.uniformLocations = {{"EN_PMatrix", 1}, {"EN_Texture0", 5}};
    GLProgram* program = linkedProgram({});
    EXPECT_EQ(program->getBuiltinFlags(), GLProgram::FLAG_P);
    EXPECT_EQ(gl.count("uniform1i 5 0"), 1);
    gl.clear();
    program->setUniformsForBuiltins(Mat4());
    program->setUniformsForBuiltins(Mat4());
    // Two identical identity matrices give a single upload of one matrix at location 1. The second
    // call matches the cached value, and undeclared built-ins send nothing.
    EXPECT_EQ(gl.calls, std::vector<std::string>{call("uniformMatrix4fv", {1, 1})});
}

TEST_F(GLProgramTest, CompileFailureLogsTheInfoLog)
{
    testsupport::LogCapture logs;
    gl.compileStatus = GL_FALSE;
    gl.infoLog = "0:3(1): error: syntax error";
    // A failed compile makes the factory return null rather than a half-built program, and the
    // driver's info log reaches the log once.
    EXPECT_EQ(GLProgram::createWithByteArrays("bad", "bad"), nullptr);
    EXPECT_EQ(logs.count("syntax error"), 1);
}

TEST_F(GLProgramTest, LinkFailureLogsAndDeletesTheProgram)
{
    testsupport::LogCapture logs;
    gl.linkStatus = GL_FALSE;
    gl.infoLog = "varying mismatch";
    EXPECT_EQ(GLProgram::createWithByteArrays("v", "f"), nullptr);
    EXPECT_EQ(logs.count("varying mismatch"), 1);
    // A failed link also deletes the program object, so the failure leaves no program behind.
    EXPECT_EQ(gl.count("deleteProgram"), 1);
}

TEST_F(GLProgramTest, CacheBuildsEachBuiltinOnlyWhenFirstAsked)
{
    GLProgramCache* cache = GLProgramCache::getInstance();
    ASSERT_NE(cache, nullptr);
    // Getting the cache links nothing. A built-in is linked the first time its key is asked for,
    // and the same pointer is returned after that.
    EXPECT_EQ(gl.count("linkProgram"), 0);
    GLProgram* color = cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP);
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(gl.count("linkProgram"), 1);
    EXPECT_EQ(cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP), color);
    // An unknown key gives null without any link attempt.
    EXPECT_EQ(cache->getGLProgram("NoSuchProgram"), nullptr);
    EXPECT_EQ(gl.count("linkProgram"), 1);
}

TEST_F(GLProgramTest, BuiltinThatFailsIsNullAndTriedOnce)
{
    testsupport::LogCapture logs;
    gl.compileStatus = GL_FALSE;
    GLProgramCache* cache = GLProgramCache::getInstance();
    ASSERT_NE(cache, nullptr);
    // Two rounds, each asking both the cache and the program-state factory. Everything stays null,
    // but the failure is logged once and compileShader runs only once in total, so the failed
    // built-in is never rebuilt.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR), nullptr);
        EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName(
                      GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR),
                  nullptr);
    }
    EXPECT_EQ(logs.count("built-in program ShaderPositionTextureColor failed"), 1);
    EXPECT_EQ(gl.count("compileShader"), 1);
}

TEST_F(GLProgramTest, CacheBuildsEveryBuiltinAndBindsTheDrawNodeTexcoord)
{
    GLProgramCache* cache = GLProgramCache::getInstance();
    ASSERT_NE(cache, nullptr);
    // TYPE_MAX is the number of built-in types, 35 as the real-GL test also checks. Every one must
    // build on the fake.
    for (int type = 0; type < GLProgramCache::TYPE_MAX; ++type) {
        EXPECT_NE(cache->getGLProgram(GLProgramCache::getBuiltinKey(type)), nullptr) << type;
    }
    // Seven predefined attribute bindings per program gives 35 * 7 = 245, plus two more. The loop
    // below requires one of them to bind a_texcoord at index 2.
    EXPECT_EQ(gl.count("bindAttribLocation"), 35 * 7 + 2);
    bool boundTexcoord = false;
    for (const std::string& c : gl.matching("bindAttribLocation")) {
        boundTexcoord |= c.find(" 2 a_texcoord") != std::string::npos;
    }
    EXPECT_TRUE(boundTexcoord);
}

TEST_F(GLProgramTest, StatesAreSharedPerProgramAndEtc1KeysFollowTheTexture)
{
    GLProgramState* first = GLProgramState::getOrCreateWithGLProgramName(
        GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    ASSERT_NE(first, nullptr);
    // A second lookup by the same name returns the same state object.
    EXPECT_EQ(first, GLProgramState::getOrCreateWithGLProgramName(
                         GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("NoSuchProgram"), nullptr);

    GLProgramCache* programs = GLProgramCache::getInstance();
    const unsigned char pixel[4] = {1, 2, 3, 4};
    auto* color = new Texture2D();
    auto* alpha = new Texture2D();
    // A 1x1 RGBA8888 texture from one 4-byte pixel, with no alpha texture yet.
    ASSERT_TRUE(color->initWithData(pixel, 4, Texture2D::PixelFormat::RGBA8888, 1, 1, Size()));
    auto programFor = [](Texture2D* texture) {
        return GLProgramState::getOrCreateWithGLProgramName(
                   GLProgram::SHADER_NAME_POSITION_GRAYSCALE, texture)
            ->getGLProgram();
    };
    // Without an alpha texture the grayscale key gives the plain grayscale program.
    EXPECT_EQ(programFor(color), programs->getGLProgram(GLProgram::SHADER_NAME_POSITION_GRAYSCALE));
    ASSERT_TRUE(alpha->initWithData(pixel, 4, Texture2D::PixelFormat::RGBA8888, 1, 1, Size()));
    color->setAlphaTexture(alpha);
    // Once an alpha texture is attached, the same key gives the ETC1 grayscale variant.
    EXPECT_EQ(programFor(color),
              programs->getGLProgram(GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_GRAY_NO_MVP));
    // Attaching the alpha texture left the color texture reporting premultiplied alpha.
    EXPECT_TRUE(color->hasPremultipliedAlpha());
    alpha->release();
    color->release();
}

// A uniform's or an attribute's callback may give its value another callback while it runs,
// and read what it captured afterwards.
TEST_F(GLProgramTest, ValueCallbacksMayReplaceThemselves)
{
    using UniformCallback = std::function<void(GLProgram*, GLProgram::Uniform*)>;
    using AttribCallback = std::function<void(GLProgram::VertexAttrib*)>;
    // The same scenario runs once for a uniform value and once for a vertex attribute value, each
    // on a freshly linked program.
    const char* const cases[] = {"uniform", "attribute"};
    for (const char* kind : cases) {
        SCOPED_TRACE(kind);
        const bool uniform = std::string(kind) == "uniform";
        gl.uniformLocations = {{"u_tint", 3}};
        gl.activeAttribs = {{"a_weight", 1, GL_FLOAT}};
        GLProgram* program = linkedProgram({{"u_tint", 1, GL_FLOAT_VEC4}});
        ASSERT_NE(program, nullptr);
        GLProgramState* state = GLProgramState::getOrCreateWithGLProgram(program);
        ASSERT_NE(state, nullptr);
        std::vector<std::string> heard;
        if (uniform) {
            UniformValue* value = state->getUniformValue("u_tint");
            ASSERT_NE(value, nullptr);
            value->setCallback(testsupport::startStop<UniformCallback>(
                [value](UniformCallback next) { value->setCallback(next); }, &heard));
        } else {
            VertexAttribValue* value = state->getVertexAttribValue("a_weight");
            ASSERT_NE(value, nullptr);
            value->setCallback(testsupport::startStop<AttribCallback>(
                [value](AttribCallback next) { value->setCallback(next); }, &heard));
        }
        // Three applications must produce the three runs the helper expects, which shows each
        // replacement took effect on the next draw.
        for (int draw = 0; draw < 3; ++draw) {
            if (uniform) {
                state->applyUniforms();
            } else {
                state->applyAttributes();
            }
        }
        EXPECT_EQ(heard, testsupport::startStopRuns(3));
        // Clears the attribute list so the recorder holds no attribute past this round.
        gl.activeAttribs.clear();
    }
}
