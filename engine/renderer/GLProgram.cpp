/*
 * Builds a GL program from vertex and fragment source and uploads its uniforms while skipping
 * redundant GL calls. The steps run in a fixed order, as createWithByteArrays shows:
 * initWithByteArrays compiles and attaches the shaders, link fixes attribute locations and records
 * the active attributes and user uniforms, and updateUniforms finds the built-in EN_ uniforms and
 * sets flags for each one present. setUniformsForBuiltins then uploads only the matrices, time and
 * random values whose flags are set. Every uniform setter goes through updateUniformLocation, a
 * byte cache keyed by location that holds the last value sent to this program.
 */
#include "engine/renderer/GLProgram.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/foundation/Log.h"
#include "engine/foundation/SceneChanges.h"
#include "engine/renderer/GLApi.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderHost.h"

namespace engine {

// None of these name constants is read anywhere in this file.
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR = "ShaderPositionTextureColor";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP =
    "ShaderPositionTextureColor_noMVP";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST =
    "ShaderPositionTextureColorAlphaTest";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV =
    "ShaderPositionTextureColorAlphaTest_NoMV";
const char* const GLProgram::SHADER_NAME_POSITION_COLOR = "ShaderPositionColor";
const char* const GLProgram::SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE =
    "ShaderPositionColorTexAsPointsize";
const char* const GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP = "ShaderPositionColor_noMVP";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE = "ShaderPositionTexture";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR = "ShaderPositionTexture_uColor";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR = "ShaderPositionTextureA8Color";
const char* const GLProgram::SHADER_NAME_POSITION_U_COLOR = "ShaderPosition_uColor";
const char* const GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR =
    "ShaderPositionLengthTextureColor";
const char* const GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL = "ShaderLabelDFNormal";
const char* const GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW = "ShaderLabelDFGlow";
const char* const GLProgram::SHADER_NAME_POSITION_GRAYSCALE = "ShaderUIGrayScale";
const char* const GLProgram::SHADER_NAME_LABEL_NORMAL = "ShaderLabelNormal";
const char* const GLProgram::SHADER_NAME_LABEL_OUTLINE = "ShaderLabelOutline";
const char* const GLProgram::SHADER_3D_POSITION = "Shader3DPosition";
const char* const GLProgram::SHADER_3D_POSITION_TEXTURE = "Shader3DPositionTexture";
const char* const GLProgram::SHADER_3D_SKINPOSITION_TEXTURE = "Shader3DSkinPositionTexture";
const char* const GLProgram::SHADER_3D_POSITION_NORMAL = "Shader3DPositionNormal";
const char* const GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE = "Shader3DPositionNormalTexture";
const char* const GLProgram::SHADER_3D_SKINPOSITION_NORMAL_TEXTURE =
    "Shader3DSkinPositionNormalTexture";
const char* const GLProgram::SHADER_3D_POSITION_BUMPEDNORMAL_TEXTURE =
    "Shader3DPositionBumpedNormalTexture";
const char* const GLProgram::SHADER_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE =
    "Shader3DSkinPositionBumpedNormalTexture";
const char* const GLProgram::SHADER_3D_PARTICLE_TEXTURE = "Shader3DParticleTexture";
const char* const GLProgram::SHADER_3D_PARTICLE_COLOR = "Shader3DParticleColor";
const char* const GLProgram::SHADER_3D_SKYBOX = "Shader3DSkybox";
const char* const GLProgram::SHADER_3D_TERRAIN = "Shader3DTerrain";
const char* const GLProgram::SHADER_CAMERA_CLEAR = "ShaderCameraClear";
const char* const GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR =
    "#ShaderETC1ASPositionTextureColor";
const char* const GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR_NO_MVP =
    "#ShaderETC1ASPositionTextureColor_noMVP";
const char* const GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_GRAY =
    "#ShaderETC1ASPositionTextureGray";
const char* const GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_GRAY_NO_MVP =
    "#ShaderETC1ASPositionTextureGray_noMVP";
const char* const GLProgram::SHADER_LAYER_RADIAL_GRADIENT = "ShaderLayerRadialGradient";

// The order must match the UNIFORM_* indexes, because updateUniforms stores each location at that
// index and computes sampler indexes as UNIFORM_SAMPLER0 plus the unit. EN_AmbientColor is absent
// from kBuiltinDeclarations, so a location is found for it only if the shader declares it itself.
const char* const GLProgram::kBuiltinUniformNames[UNIFORM_MAX] = {
    "EN_AmbientColor", "EN_PMatrix",   "EN_MultiViewPMatrix",
    "EN_MVMatrix",     "EN_MVPMatrix", "EN_MultiViewMVPMatrix",
    "EN_NormalMatrix", "EN_Time",      "EN_SinTime",
    "EN_CosTime",      "EN_Random01",  "EN_Texture0",
    "EN_Texture1",     "EN_Texture2",  "EN_Texture3",
};

// Index equals binding location for the first seven names, so a_position is bound to 0 and
// a_normal to 6. The remaining four get locations from the linker, which parseVertexAttribs reads
// back.
const char* const GLProgram::kAttributeNames[VERTEX_ATTRIB_MAX] = {
    "a_position", "a_color",       "a_texCoord",   "a_texCoord1", "a_texCoord2", "a_texCoord3",
    "a_normal",   "a_blendWeight", "a_blendIndex", "a_tangent",   "a_binormal",
};

namespace {

// Attributes bound to fixed locations before every link (the first seven names).
constexpr int kPredefinedAttributes = 7;
// Matrices in a multi-view uniform array.
constexpr size_t kMultiViewCount = 4;
// Room for a program's info log when it has no active attributes or uniforms.
constexpr GLsizei kInfoLogBytes = 1024;
// parseUniforms skips any active uniform whose name starts with this prefix, so userUniforms_
// holds only the shader's own uniforms.
const char* const kBuiltinPrefix = "EN_";

// Used only when the caller passes empty headers; non-empty headers replace these lines entirely.
const char* const kVertexPrecision = "precision highp float;\n precision highp int;\n";
const char* const kFragmentPrecision = "precision mediump float;\n precision mediump int;\n";

// Every shader gets these declarations, so shader source must not declare them again. The array
// length 4 matches kMultiViewCount. The linker drops the ones a program never uses, and for those
// getUniformLocation returns -1, which leaves their flags clear.
const char* const kBuiltinDeclarations =
    "uniform mat4 EN_PMatrix;\n"
    "uniform mat4 EN_MultiViewPMatrix[4];\n"
    "uniform mat4 EN_MVMatrix;\n"
    "uniform mat4 EN_MVPMatrix;\n"
    "uniform mat4 EN_MultiViewMVPMatrix[4];\n"
    "uniform mat3 EN_NormalMatrix;\n"
    "uniform vec4 EN_Time;\n"
    "uniform vec4 EN_SinTime;\n"
    "uniform vec4 EN_CosTime;\n"
    "uniform vec4 EN_Random01;\n"
    "uniform sampler2D EN_Texture0;\n"
    "uniform sampler2D EN_Texture1;\n"
    "uniform sampler2D EN_Texture2;\n"
    "uniform sampler2D EN_Texture3;\n"
    "//ENGINE INCLUDES END\n\n";

// GL_INFO_LOG_LENGTH counts the terminator, so the buffer is trimmed to strlen afterwards; a zero
// length yields an empty string without a second GL call.
std::string shaderInfoLog(GLuint shader)
{
    GLint length = 0;
    gl().getShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) {
        return std::string();
    }
    std::string text(static_cast<size_t>(length), '\0');
    gl().getShaderInfoLog(shader, length, nullptr, &text[0]);
    text.resize(std::strlen(text.c_str()));
    return text;
}

// Same steps as shaderInfoLog, applied to a program object.
std::string programInfoLog(GLuint program)
{
    GLint length = 0;
    gl().getProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) {
        return std::string();
    }
    std::string text(static_cast<size_t>(length), '\0');
    gl().getProgramInfoLog(program, length, nullptr, &text[0]);
    text.resize(std::strlen(text.c_str()));
    return text;
}

}  // namespace

// Runs init, link and updateUniforms in the required order and stops at the first failure. Every
// failure, including a failed nothrow allocation where delete of null does nothing, deletes the
// object, and the destructor frees whatever shader or program objects were already made.
GLProgram* GLProgram::createWithByteArrays(const char* vertexSource, const char* fragmentSource,
                                           const std::string& defines)
{
    auto* program = new (std::nothrow) GLProgram();
    if (program != nullptr && program->initWithByteArrays(vertexSource, fragmentSource, defines) &&
        program->link()) {
        program->updateUniforms();
        program->autorelease();
        return program;
    }
    delete program;
    return nullptr;
}

// -1 marks each built-in as absent, the same value GL returns for an unknown uniform name.
GLProgram::GLProgram()
{
    std::fill(std::begin(builtinLocations_), std::end(builtinLocations_), -1);
}

// The shaders are still nonzero here only if link never ran or failed, because a successful link
// deletes them and zeroes the fields.
GLProgram::~GLProgram()
{
    if (vertShader_ != 0) {
        gl().deleteShader(vertShader_);
    }
    if (fragShader_ != 0) {
        gl().deleteShader(fragShader_);
    }
    if (program_ != 0) {
        GL::deleteProgram(program_);
    }
}

// Turns a ';'-separated list into #define lines. For example "A;B 2" gives "\n#define A\n#define B
// 2\n", and "A;;B" skips the empty segment because end equals start.
std::string GLProgram::makeDefinesText(const std::string& defines)
{
    if (defines.empty()) {
        return std::string();
    }
    std::string list = defines;
    // The appended ';' guarantees find always succeeds, so end never becomes npos inside the loop.
    if (list.back() != ';') {
        list += ';';
    }
    std::string text;
    size_t start = 0;
    while (start < list.size()) {
        const size_t end = list.find(';', start);
        if (end > start) {
            text += "\n#define ";
            text.append(list, start, end - start);
        }
        start = end + 1;
    }
    text += "\n";
    return text;
}

// Empty headers select the default precision lines, and empty defines add nothing.
bool GLProgram::initWithByteArrays(const char* vertexSource, const char* fragmentSource)
{
    return initWithByteArrays(vertexSource, fragmentSource, std::string(), std::string());
}

bool GLProgram::initWithByteArrays(const char* vertexSource, const char* fragmentSource,
                                   const std::string& defines)
{
    return initWithByteArrays(vertexSource, fragmentSource, std::string(), defines);
}

// The program object is created before compiling. A compile failure returns at once and leaves
// program_ and any shader already made for the destructor. A null source skips that stage, so the
// stage is never attached.
bool GLProgram::initWithByteArrays(const char* vertexSource, const char* fragmentSource,
                                   const std::string& headers, const std::string& defines)
{
    program_ = gl().createProgram();
    const std::string definesText = makeDefinesText(defines);
    vertShader_ = 0;
    fragShader_ = 0;
    if (vertexSource != nullptr &&
        !compileShader(&vertShader_, GL_VERTEX_SHADER, vertexSource, headers, definesText)) {
        return false;
    }
    if (fragmentSource != nullptr &&
        !compileShader(&fragShader_, GL_FRAGMENT_SHADER, fragmentSource, headers, definesText)) {
        return false;
    }
    if (vertShader_ != 0) {
        gl().attachShader(program_, vertShader_);
    }
    if (fragShader_ != 0) {
        gl().attachShader(program_, fragShader_);
    }
    // A new program object makes any cached uniform bytes meaningless.
    clearUniformCache();
    return true;
}

// The four strings are joined in order: precision or headers, built-in declarations, #define
// lines, then the source. Defines therefore cannot affect the built-in declarations. On failure
// the shader name stays in *shader so the destructor deletes it.
bool GLProgram::compileShader(GLuint* shader, GLenum type, const char* source,
                              const std::string& headers, const std::string& definesText)
{
    if (source == nullptr) {
        return false;
    }
    const char* precision = type == GL_VERTEX_SHADER ? kVertexPrecision : kFragmentPrecision;
    const GLchar* strings[] = {headers.empty() ? precision : headers.c_str(), kBuiltinDeclarations,
                               definesText.c_str(), source};
    *shader = gl().createShader(type);
    gl().shaderSource(*shader, 4, strings, nullptr);
    gl().compileShader(*shader);
    GLint status = 0;
    gl().getShaderiv(*shader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        log("GLProgram::compileShader: %s shader failed to compile: %s",
            type == GL_VERTEX_SHADER ? "vertex" : "fragment", shaderInfoLog(*shader).c_str());
        return false;
    }
    return true;
}

// Bindings take effect only at the next link, so link calls this first.
void GLProgram::bindPredefinedVertexAttribs()
{
    for (int i = 0; i < kPredefinedAttributes; ++i) {
        gl().bindAttribLocation(program_, i, kAttributeNames[i]);
    }
}

// The active attribute and uniform lists exist only after a successful link, so parsing happens
// here. The shaders are deleted after the parse. On failure the program is deleted and zeroed
// while the shaders stay for the destructor.
bool GLProgram::link()
{
    if (program_ == 0) {
        log("GLProgram::link: no program object");
        return false;
    }
    bindPredefinedVertexAttribs();
    gl().linkProgram(program_);
    GLint status = 0;
    gl().getProgramiv(program_, GL_LINK_STATUS, &status);
    if (status == GL_TRUE) {
        parseVertexAttribs();
        parseUniforms();
        if (vertShader_ != 0) {
            gl().deleteShader(vertShader_);
        }
        if (fragShader_ != 0) {
            gl().deleteShader(fragShader_);
        }
        vertShader_ = 0;
        fragShader_ = 0;
        return true;
    }
    log("GLProgram::link: program %u failed to link: %s", program_,
        programInfoLog(program_).c_str());
    GL::deleteProgram(program_);
    program_ = 0;
    return false;
}

// The buffer is one byte larger than GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, and the returned length is
// clamped into it before terminating. The location is read back for every attribute, so it covers
// bound and linker-chosen ones alike. A repeated name overwrites the earlier entry.
void GLProgram::parseVertexAttribs()
{
    vertexAttribs_.clear();
    GLint count = 0;
    gl().getProgramiv(program_, GL_ACTIVE_ATTRIBUTES, &count);
    if (count < 1) {
        return;
    }
    GLint maxLength = 0;
    gl().getProgramiv(program_, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &maxLength);
    std::vector<GLchar> name(static_cast<size_t>(std::max(maxLength, 0)) + 1, '\0');
    for (GLint i = 0; i < count; ++i) {
        VertexAttrib attrib;
        GLsizei length = 0;
        gl().getActiveAttrib(program_, i, static_cast<GLsizei>(name.size()), &length, &attrib.size,
                             &attrib.type, name.data());
        name[std::min<size_t>(static_cast<size_t>(std::max(length, 0)), name.size() - 1)] = '\0';
        attrib.name = name.data();
        attrib.index = gl().getAttribLocation(program_, attrib.name.c_str());
        vertexAttribs_[attrib.name] = attrib;
    }
}

// Works like parseVertexAttribs, but array uniforms are reported as, for example, "u_lights[0]".
// Cutting at the last '[' stores them as "u_lights", so getUniform takes base names. Names
// starting with EN_ are left out.
void GLProgram::parseUniforms()
{
    userUniforms_.clear();
    GLint count = 0;
    gl().getProgramiv(program_, GL_ACTIVE_UNIFORMS, &count);
    if (count < 1) {
        return;
    }
    GLint maxLength = 0;
    gl().getProgramiv(program_, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    std::vector<GLchar> name(static_cast<size_t>(std::max(maxLength, 0)) + 1, '\0');
    for (GLint i = 0; i < count; ++i) {
        Uniform uniform;
        GLsizei length = 0;
        gl().getActiveUniform(program_, i, static_cast<GLsizei>(name.size()), &length,
                              &uniform.size, &uniform.type, name.data());
        name[std::min<size_t>(static_cast<size_t>(std::max(length, 0)), name.size() - 1)] = '\0';
        std::string text = name.data();
        if (text.compare(0, std::strlen(kBuiltinPrefix), kBuiltinPrefix) == 0) {
            continue;
        }
        const size_t bracket = text.rfind('[');
        if (maxLength >= 4 && bracket != std::string::npos) {
            text.erase(bracket);
        }
        uniform.name = text;
        uniform.location = gl().getUniformLocation(program_, text.c_str());
        // Reads and discards one pending error flag after the lookup.
        gl().getError();
        userUniforms_[text] = uniform;
    }
}

// Must run after a successful link, since locations exist only then. Each EN_ location is looked
// up, and a flag is set for each group found. The program is made current before the sampler
// uniforms are set, because uniform calls apply to the current program. EN_TextureN is set to unit
// N, for example EN_Texture2 to 2.
void GLProgram::updateUniforms()
{
    for (int i = 0; i < UNIFORM_MAX; ++i) {
        builtinLocations_[i] = gl().getUniformLocation(program_, kBuiltinUniformNames[i]);
    }
    auto present = [this](int index) { return builtinLocations_[index] != -1; };
    flags_ = 0;
    if (present(UNIFORM_TIME) || present(UNIFORM_SIN_TIME) || present(UNIFORM_COS_TIME)) {
        flags_ |= FLAG_TIME;
    }
    if (present(UNIFORM_NORMAL_MATRIX)) {
        flags_ |= FLAG_NORMAL_MATRIX;
    }
    if (present(UNIFORM_MVP_MATRIX)) {
        flags_ |= FLAG_MVP;
    }
    if (present(UNIFORM_MULTIVIEW_MVP_MATRIX)) {
        flags_ |= FLAG_MULTIVIEW_MVP;
    }
    if (present(UNIFORM_MV_MATRIX)) {
        flags_ |= FLAG_MV;
    }
    if (present(UNIFORM_P_MATRIX)) {
        flags_ |= FLAG_P;
    }
    if (present(UNIFORM_MULTIVIEW_P_MATRIX)) {
        flags_ |= FLAG_MULTIVIEW_P;
    }
    if (present(UNIFORM_RANDOM01)) {
        flags_ |= FLAG_RANDOM;
    }
    use();
    for (int unit = 0; unit < 4; ++unit) {
        const int index = UNIFORM_SAMPLER0 + unit;
        if (present(index)) {
            setUniformLocationWith1i(builtinLocations_[index], unit);
        }
    }
    gl().getError();
}

void GLProgram::use()
{
    GL::useProgram(program_);
}

// Forgets the GL object names without deleting them, so the destructor later frees nothing; flags_
// is left unchanged.
void GLProgram::reset()
{
    program_ = 0;
    vertShader_ = 0;
    fragShader_ = 0;
    std::fill(std::begin(builtinLocations_), std::end(builtinLocations_), 0);
    clearUniformCache();
}

// Queries GL on every call; neither the location nor the result is cached.
GLint GLProgram::getUniformLocation(const char* name) const
{
    return gl().getUniformLocation(program_, name);
}

void GLProgram::bindAttribLocation(const char* name, GLuint index)
{
    gl().bindAttribLocation(program_, index, name);
}

// The pointer stays valid only until the next parseUniforms clears the map.
GLProgram::Uniform* GLProgram::getUniform(const std::string& name)
{
    auto it = userUniforms_.find(name);
    return it == userUniforms_.end() ? nullptr : &it->second;
}

GLProgram::VertexAttrib* GLProgram::getVertexAttrib(const std::string& name)
{
    auto it = vertexAttribs_.find(name);
    return it == vertexAttribs_.end() ? nullptr : &it->second;
}

void GLProgram::clearUniformCache()
{
    uniformCache_.clear();
}

// Returns true when the caller must send the value to GL. A negative location returns false, so
// setters make no GL call for absent uniforms. The first write at a location stores a copy, and a
// longer write grows the entry and copies. Otherwise only the first length bytes are compared, so
// repeating the same 64-byte matrix returns false and skips the upload.
bool GLProgram::updateUniformLocation(GLint location, const void* data, size_t length)
{
    if (location < 0) {
        return false;
    }
    auto it = uniformCache_.find(location);
    if (it == uniformCache_.end()) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        uniformCache_.emplace(location, std::vector<uint8_t>(bytes, bytes + length));
        return true;
    }
    std::vector<uint8_t>& cached = it->second;
    if (cached.size() < length) {
        cached.resize(length);
    } else if (std::memcmp(cached.data(), data, length) == 0) {
        return false;
    }
    std::memcpy(cached.data(), data, length);
    return true;
}

void GLProgram::setUniformLocationWith1i(GLint location, GLint i1)
{
    if (updateUniformLocation(location, &i1, sizeof(i1))) {
        gl().uniform1i(location, i1);
    }
}

void GLProgram::setUniformLocationWith1f(GLint location, GLfloat f1)
{
    if (updateUniformLocation(location, &f1, sizeof(f1))) {
        gl().uniform1f(location, f1);
    }
}

void GLProgram::setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2)
{
    const GLfloat values[] = {f1, f2};
    if (updateUniformLocation(location, values, sizeof(values))) {
        gl().uniform2f(location, f1, f2);
    }
}

void GLProgram::setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3)
{
    const GLfloat values[] = {f1, f2, f3};
    if (updateUniformLocation(location, values, sizeof(values))) {
        gl().uniform3f(location, f1, f2, f3);
    }
}

void GLProgram::setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3,
                                         GLfloat f4)
{
    const GLfloat values[] = {f1, f2, f3, f4};
    if (updateUniformLocation(location, values, sizeof(values))) {
        gl().uniform4f(location, f1, f2, f3, f4);
    }
}

// The cache size comes from the element count, so count 3 caches 12 bytes. Locations are the only
// key, so two setters of different types at one location share one entry.
void GLProgram::setUniformLocationWith1fv(GLint location, const GLfloat* values, unsigned count)
{
    if (updateUniformLocation(location, values, sizeof(GLfloat) * count)) {
        gl().uniform1fv(location, static_cast<GLsizei>(count), values);
    }
}

void GLProgram::setUniformLocationWith2fv(GLint location, const GLfloat* values, unsigned count)
{
    if (updateUniformLocation(location, values, sizeof(GLfloat) * 2 * count)) {
        gl().uniform2fv(location, static_cast<GLsizei>(count), values);
    }
}

void GLProgram::setUniformLocationWith3fv(GLint location, const GLfloat* values, unsigned count)
{
    if (updateUniformLocation(location, values, sizeof(GLfloat) * 3 * count)) {
        gl().uniform3fv(location, static_cast<GLsizei>(count), values);
    }
}

void GLProgram::setUniformLocationWith4fv(GLint location, const GLfloat* values, unsigned count)
{
    if (updateUniformLocation(location, values, sizeof(GLfloat) * 4 * count)) {
        gl().uniform4fv(location, static_cast<GLsizei>(count), values);
    }
}

void GLProgram::setUniformLocationWithMatrix3fv(GLint location, const GLfloat* values,
                                                unsigned count)
{
    if (updateUniformLocation(location, values, sizeof(GLfloat) * 9 * count)) {
        gl().uniformMatrix3fv(location, static_cast<GLsizei>(count), GL_FALSE, values);
    }
}

void GLProgram::setUniformLocationWithMatrix4fv(GLint location, const GLfloat* values,
                                                unsigned count)
{
    // For example, count 4, as the multi-view uniforms use, compares and stores 256 bytes.
    if (updateUniformLocation(location, values, sizeof(GLfloat) * 16 * count)) {
        gl().uniformMatrix4fv(location, static_cast<GLsizei>(count), GL_FALSE, values);
    }
}

void GLProgram::setUniformsForBuiltins()
{
    // Takes the model-view matrix the render host holds right now.
    setUniformsForBuiltins(renderHost().getModelViewMatrix());
}

// At most kMultiViewCount views are filled, and slots past the host's stack size keep Mat4's
// default value. All four are always uploaded because the shader arrays hold four matrices.
void GLProgram::setUniformsForBuiltins(const Mat4& modelView)
{
    const RenderHost& host = renderHost();
    const Mat4& projection = host.getProjectionMatrix(0);
    const size_t views = std::min(host.getProjectionMatrixStackSize(), kMultiViewCount);

    if ((flags_ & FLAG_P) != 0) {
        setUniformLocationWithMatrix4fv(builtinLocations_[UNIFORM_P_MATRIX], projection.m, 1);
    }
    if ((flags_ & FLAG_MULTIVIEW_P) != 0) {
        Mat4 matrices[kMultiViewCount];
        for (size_t i = 0; i < views; ++i) {
            matrices[i] = host.getProjectionMatrix(i);
        }
        setUniformLocationWithMatrix4fv(builtinLocations_[UNIFORM_MULTIVIEW_P_MATRIX],
                                        matrices[0].m, kMultiViewCount);
    }
    if ((flags_ & FLAG_MV) != 0) {
        setUniformLocationWithMatrix4fv(builtinLocations_[UNIFORM_MV_MATRIX], modelView.m, 1);
    }
    if ((flags_ & FLAG_MVP) != 0) {
        Mat4 mvp;
        Mat4::multiply(projection, modelView, &mvp);
        setUniformLocationWithMatrix4fv(builtinLocations_[UNIFORM_MVP_MATRIX], mvp.m, 1);
    }
    if ((flags_ & FLAG_MULTIVIEW_MVP) != 0) {
        Mat4 matrices[kMultiViewCount];
        for (size_t i = 0; i < views; ++i) {
            Mat4::multiply(host.getProjectionMatrix(i), modelView, &matrices[i]);
        }
        setUniformLocationWithMatrix4fv(builtinLocations_[UNIFORM_MULTIVIEW_MVP_MATRIX],
                                        matrices[0].m, kMultiViewCount);
    }
    // Clears elements 12 to 14, which hold the translation, then inverts and transposes. It keeps
    // elements 0–2, 4–6 and 8–10, the upper-left 3x3.
    if ((flags_ & FLAG_NORMAL_MATRIX) != 0) {
        Mat4 normal = modelView;
        normal.m[12] = normal.m[13] = normal.m[14] = 0.0f;
        normal.inverse();
        normal.transpose();
        const GLfloat normal3[] = {normal.m[0], normal.m[1], normal.m[2], normal.m[4], normal.m[5],
                                   normal.m[6], normal.m[8], normal.m[9], normal.m[10]};
        setUniformLocationWithMatrix3fv(builtinLocations_[UNIFORM_NORMAL_MATRIX], normal3, 1);
    }
    if ((flags_ & (FLAG_TIME | FLAG_RANDOM)) != 0) {
        // What this program draws changes with every frame, so the next one must be drawn.
        SceneChanges::note();
    }
    // t is the frame interval times the total frame count. With interval 1/60 and 120 frames, t is
    // 2, so EN_Time gets (0.2, 2, 4, 8) and EN_SinTime gets (0.25, 0.5, 1, sin 2).
    if ((flags_ & FLAG_TIME) != 0) {
        const float t = host.getAnimationInterval() * static_cast<float>(host.getTotalFrames());
        setUniformLocationWith4f(builtinLocations_[UNIFORM_TIME], t / 10.0f, t, t * 2, t * 4);
        setUniformLocationWith4f(builtinLocations_[UNIFORM_SIN_TIME], t / 8.0f, t / 4.0f, t / 2.0f,
                                 std::sin(t));
        setUniformLocationWith4f(builtinLocations_[UNIFORM_COS_TIME], t / 8.0f, t / 4.0f, t / 2.0f,
                                 std::cos(t));
    }
    // Four new values are drawn on every call, so the cache almost never skips this upload.
    if ((flags_ & FLAG_RANDOM) != 0) {
        constexpr float kToUnit = 1.0f / 2147483648.0f;  // rand() in [0, 2^31) to [0, 1)
        const float x = static_cast<float>(std::rand()) * kToUnit;
        const float y = static_cast<float>(std::rand()) * kToUnit;
        const float z = static_cast<float>(std::rand()) * kToUnit;
        const float w = static_cast<float>(std::rand()) * kToUnit;
        setUniformLocationWith4f(builtinLocations_[UNIFORM_RANDOM01], x, y, z, w);
    }
}

// snprintf cuts the text at 127 characters; the object's address is printed in hex.
std::string GLProgram::getDescription() const
{
    char text[128];
    std::snprintf(text, sizeof(text),
                  "<GLProgram = %08zX | Program = %i, VertexShader = %i, FragmentShader = %i>",
                  reinterpret_cast<size_t>(this), static_cast<int>(program_),
                  static_cast<int>(vertShader_), static_cast<int>(fragShader_));
    return text;
}

}  // namespace engine
