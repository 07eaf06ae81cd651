/*
 * Keeps one shared registry of named GL programs, building each built-in one on first request from
 * a static table of key, vertex source and fragment source indexed by type. getGLProgram looks a
 * key up in the map, then falls back to the table and builds the program through builtinProgram,
 * which records a failed type so it is never retried and asks the program to end.
 * loadDefaultGLProgram assembles each built-in's sources: lit types get light-count macros from
 * the render host, bumped types a normal-mapping define, textured lit types a fragment define and
 * skinned types a vertex prefix. A config event rebuilds the lit programs already built so they
 * take the new light counts.
 */
#include "engine/renderer/GLProgramCache.h"

#include <cstdio>
#include <new>

#include "engine/foundation/Log.h"
#include "engine/platform/ProgramEnd.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/RenderHost.h"
#include "engine/renderer/Shaders.h"

namespace engine {

namespace {

// Reached by the static accessors and by the event listener; destroyInstance sets it back to null
// so the listener stops calling into a released cache.
GLProgramCache* sharedCache = nullptr;  // owned; created on first use

struct BuiltinProgram {
    const char* key;
    const char* vertex;
    const char* fragment;
};

using namespace shaders;

// Indexed by type: each row's key must sit at the index of its TYPE_ constant, since
// getBuiltinKey, builtinProgram and the lit range checks all use the type as the index. Several
// types share one source pair and differ only by the prefixes loadDefaultGLProgram puts in front
// of it.
const BuiltinProgram kBuiltins[GLProgramCache::TYPE_MAX] = {
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, kPositionTextureColorVert, kTextureColorFrag},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, kPositionTextureColorNoMVPVert,
     kTextureColorFrag},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST, kPositionTextureColorVert, kAlphaTestFrag},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV, kPositionTextureColorNoMVPVert,
     kAlphaTestFrag},
    {GLProgram::SHADER_NAME_POSITION_COLOR, kPositionColorVert, kColorFrag},
    {GLProgram::SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE, kPositionColorTexAsPointsizeVert,
     kColorFrag},
    {GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP, kPositionTextureColorNoMVPVert, kColorFrag},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE, kPositionTextureVert, kTextureFrag},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR, kPositionTextureVert, kTextureUColorFrag},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR, kPositionTextureColorVert, kA8Frag},
    {GLProgram::SHADER_NAME_POSITION_U_COLOR, kPositionUColorVert, kColorFrag},
    {GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR, kPositionLengthTextureColorVert,
     kLengthFrag},
    {GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL, kPositionTextureColorVert,
     kLabelDistanceFieldFrag},
    {GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW, kPositionTextureColorVert,
     kLabelDistanceFieldGlowFrag},
    {GLProgram::SHADER_NAME_POSITION_GRAYSCALE, kPositionTextureColorNoMVPVert, kGrayFrag},
    {GLProgram::SHADER_NAME_LABEL_NORMAL, kPositionTextureColorVert, kLabelFrag},
    {GLProgram::SHADER_NAME_LABEL_OUTLINE, kPositionTextureColorVert, kLabelOutlineFrag},
    {GLProgram::SHADER_3D_POSITION, k3DPositionVert, k3DColorFrag},
    {GLProgram::SHADER_3D_POSITION_TEXTURE, k3DPositionTextureVert, k3DTextureFrag},
    {GLProgram::SHADER_3D_SKINPOSITION_TEXTURE, k3DPositionTextureVert, k3DTextureFrag},
    {GLProgram::SHADER_3D_POSITION_NORMAL, k3DPositionNormalVert, k3DLitFrag},
    {GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE, k3DPositionNormalVert, k3DLitFrag},
    {GLProgram::SHADER_3D_SKINPOSITION_NORMAL_TEXTURE, k3DPositionNormalVert, k3DLitFrag},
    {GLProgram::SHADER_3D_POSITION_BUMPEDNORMAL_TEXTURE, k3DPositionNormalVert, k3DLitFrag},
    {GLProgram::SHADER_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE, k3DPositionNormalVert, k3DLitFrag},
    {GLProgram::SHADER_3D_PARTICLE_TEXTURE, k3DParticleVert, k3DParticleTextureFrag},
    {GLProgram::SHADER_3D_PARTICLE_COLOR, k3DParticleVert, k3DParticleColorFrag},
    {GLProgram::SHADER_3D_SKYBOX, k3DSkyboxVert, k3DSkyboxFrag},
    {GLProgram::SHADER_3D_TERRAIN, k3DTerrainVert, k3DTerrainFrag},
    {GLProgram::SHADER_CAMERA_CLEAR, kCameraClearVert, kCameraClearFrag},
    {GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR, kPositionTextureColorVert, kEtc1Frag},
    {GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR_NO_MVP, kPositionTextureColorNoMVPVert,
     kEtc1Frag},
    {GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_GRAY, kPositionTextureColorVert, kEtc1GrayFrag},
    {GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_GRAY_NO_MVP, kPositionTextureColorNoMVPVert,
     kEtc1GrayFrag},
    {GLProgram::SHADER_LAYER_RADIAL_GRADIENT, kPositionRadialVert, kRadialFrag},
};

// Event that init subscribes to; its handler rebuilds the lit programs already built.
const char* const kConfigLoadedEvent = "config_file_loaded";
// Added to both stages of the two bumped-normal types only.
const char* const kNormalMappingDefine = "\n#define USE_NORMAL_MAPPING 1 \n";
// The lit programs share one fragment stage; the textured ones sample EN_Texture0.
const char* const kLitTextureDefine = "\n#define LIT_TEXTURE 1\n";

// The three skinned types; only their vertex stage gets kSkinningPrefix.
bool isSkinned(int type)
{
    return type == GLProgramCache::TYPE_3D_SKINPOSITION_TEXTURE ||
           type == GLProgramCache::TYPE_3D_SKINPOSITION_NORMAL_TEXTURE ||
           type == GLProgramCache::TYPE_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE;
}
// The light macros are formatted into at most this many characters.
constexpr size_t kLightMacrosBytes = 256;

// Types 20 through 24, TYPE_3D_POSITION_NORMAL to TYPE_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE: this
// relies on those five being contiguous in the enum, and reloadDefaultGLProgramsRelativeToLights
// walks the same range.
bool isLit(int type)
{
    return type >= GLProgramCache::TYPE_3D_POSITION_NORMAL &&
           type <= GLProgramCache::TYPE_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE;
}

}  // namespace

// Creates the cache on first call; a failed allocation or init leaves it null, so the next call
// tries again and callers must handle a null result.
GLProgramCache* GLProgramCache::getInstance()
{
    if (sharedCache == nullptr) {
        sharedCache = new (std::nothrow) GLProgramCache();
        if (sharedCache != nullptr && !sharedCache->init()) {
            sharedCache->release();
            sharedCache = nullptr;
        }
    }
    return sharedCache;
}

// Drops the cache's own reference; when that is the last one, the destructor releases every stored
// program.
void GLProgramCache::destroyInstance()
{
    if (sharedCache != nullptr) {
        sharedCache->release();
        sharedCache = nullptr;
    }
}

// Example: 0 gives the POSITION_TEXTURE_COLOR key, while -1 or 35 gives null.
const char* GLProgramCache::getBuiltinKey(int type)
{
    return type >= 0 && type < TYPE_MAX ? kBuiltins[type].key : nullptr;
}

// Each map entry holds exactly one reference, taken either by addGLProgram or by creation in
// builtinProgram.
GLProgramCache::~GLProgramCache()
{
    for (auto& entry : programs_) {
        entry.second->release();
    }
}

bool GLProgramCache::init()
{
    // The listener may outlive this cache: it reaches the cache only while one exists.
    renderHost().addCustomEventListener(kConfigLoadedEvent, [] {
        if (sharedCache != nullptr) {
            sharedCache->reloadDefaultGLProgramsRelativeToLights();
        }
    });
    return true;
}

// The map is searched before the table, so a program added under a built-in key before that
// built-in is first requested is returned in its place.
GLProgram* GLProgramCache::getGLProgram(const std::string& key) const
{
    auto it = programs_.find(key);
    if (it != programs_.end()) {
        return it->second;
    }
    // A linear scan of the 35 keys, reached only for a key not yet in the map; once a built-in is
    // stored under its key, later requests stop at the map lookup.
    for (int type = 0; type < TYPE_MAX; ++type) {
        if (key == kBuiltins[type].key) {
            return builtinProgram(type);
        }
    }
    return nullptr;
}

GLProgram* GLProgramCache::builtinProgram(int type) const
{
    // Expects 0 <= type < TYPE_MAX, because kBuiltins is indexed here without a check.
    auto it = programs_.find(kBuiltins[type].key);
    if (it != programs_.end()) {
        return it->second;
    }
    // A type that failed once returns null at once, so the log line and the end request happen at
    // most once per type.
    if (failedBuiltins_.count(type) != 0) {
        return nullptr;
    }
    auto* program = new (std::nothrow) GLProgram();
    if (program == nullptr || !loadDefaultGLProgram(program, type)) {
        // Whatever draws with it draws nothing; asking again would only fail again.
        log("GLProgramCache: built-in program %s failed", kBuiltins[type].key);
        // Every screen is drawn with the built-in programs: without one it would be blank or
        // half drawn and still take input.
        ProgramEnd::request(EndCause::kCannotDraw,
                            std::string("the built-in program ") + kBuiltins[type].key +
                                " could not be built");
        if (program != nullptr) {
            program->release();
        }
        failedBuiltins_.insert(type);
        return nullptr;
    }
    programs_[kBuiltins[type].key] = program;  // the creation reference is the cache's
    return program;
}

void GLProgramCache::addGLProgram(GLProgram* program, const std::string& key)
{
    // A null program or a taken key is ignored without taking a reference, so the caller keeps
    // sole ownership of a rejected program.
    if (program == nullptr || programs_.count(key) != 0) {
        return;
    }
    program->retain();
    programs_[key] = program;
}

bool GLProgramCache::loadDefaultGLPrograms()
{
    bool built = true;
    for (int type = 0; type < TYPE_MAX; ++type) {
        // The call is placed before && built, so it is never short-circuited and every type is
        // tried. Example: if type 3 fails, built turns false there, yet types 4 to 34 are still
        // built.
        built = builtinProgram(type) != nullptr && built;
    }
    return built;
}

bool GLProgramCache::loadDefaultGLProgram(GLProgram* program, int type) const
{
    // Also rejects out-of-range types, which builtinProgram does not check.
    if (program == nullptr || type < 0 || type >= TYPE_MAX) {
        return false;
    }
    const BuiltinProgram& builtin = kBuiltins[type];
    // The 3D variants share sources and differ by what is put in front of them.
    std::string prefix;
    // Example: for TYPE_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE the vertex stage gets the light
    // macros, the normal-mapping define and kSkinningPrefix, while the fragment stage gets the
    // light macros, the normal-mapping define and LIT_TEXTURE. For TYPE_3D_POSITION_NORMAL both
    // stages get the light macros only.
    if (isLit(type)) {
        prefix = getShaderMacrosForLight();
        if (type == TYPE_3D_POSITION_BUMPEDNORMAL_TEXTURE ||
            type == TYPE_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE) {
            prefix += kNormalMappingDefine;
        }
    }
    // Copied before the skinning prefix is appended, so the fragment stage never receives that
    // prefix.
    std::string fragmentPrefix = prefix;
    if (isLit(type) && type != TYPE_3D_POSITION_NORMAL) {
        fragmentPrefix += kLitTextureDefine;
    }
    if (isSkinned(type)) {
        prefix += kSkinningPrefix;
    }
    if (!program->initWithByteArrays((prefix + builtin.vertex).c_str(),
                                     (fragmentPrefix + builtin.fragment).c_str())) {
        return false;
    }
    // These bindings must come before link, because GL applies attribute locations only when the
    // program is linked.
    if (type == TYPE_POSITION_U_COLOR) {
        program->bindAttribLocation("aVertex", GLProgram::VERTEX_ATTRIB_POSITION);
    } else if (type == TYPE_POSITION_LENGTH_TEXTURE_COLOR) {
        // The draw node's lower-case attribute would otherwise land wherever the linker puts it.
        program->bindAttribLocation("a_texcoord", GLProgram::VERTEX_ATTRIB_TEX_COORD);
    }
    if (!program->link()) {
        return false;
    }
    // Reads the uniform locations, which exist only after a successful link.
    program->updateUniforms();
    return true;
}

std::string GLProgramCache::getShaderMacrosForLight() const
{
    const RenderHost& host = renderHost();
    char text[kLightMacrosBytes];
    // snprintf truncates rather than overflows if the three counts print longer than the buffer
    // allows.
    std::snprintf(text, sizeof(text),
                  "\n#define MAX_DIRECTIONAL_LIGHT_NUM %d \n\n#define MAX_POINT_LIGHT_NUM %d "
                  "\n\n#define MAX_SPOT_LIGHT_NUM %d \n",
                  host.getMaxDirectionalLights(), host.getMaxPointLights(),
                  host.getMaxSpotLights());
    return text;
}

void GLProgramCache::reloadDefaultGLProgramsRelativeToLights()
{
    // Only these five types embed light counts. Each built program is reset and rebuilt in place,
    // so holders of its pointer keep a valid program; a failed rebuild is only logged, and the
    // entry stays under its key.
    for (int type = TYPE_3D_POSITION_NORMAL; type <= TYPE_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE;
         ++type) {
        // Only programs already built: the others take the new macros when first built.
        auto it = programs_.find(kBuiltins[type].key);
        if (it != programs_.end()) {
            GLProgram* program = it->second;
            program->reset();
            if (!loadDefaultGLProgram(program, type)) {
                log("GLProgramCache::reloadDefaultGLProgramsRelativeToLights: %s failed",
                    kBuiltins[type].key);
            }
        }
    }
}

}  // namespace engine
