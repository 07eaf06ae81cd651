/*
 * Holds a lazily created singleton with one dictionary of facts, plus typed fields for GL limits
 * and capability flags. getInstance creates it and runs init, which stores only build facts.
 * gatherGPUInfo must run later, while a GL context is current: it reads the GL strings and limits,
 * keeps the extension list, sets each flag, and mirrors every value into the dictionary under a
 * "gl." key. Extension checks search that kept list, so before gatherGPUInfo they all answer
 * false. getValue, setValue and getInfo read and write the same dictionary.
 */
#include "engine/foundation/Configuration.h"

#include "engine/foundation/EventCustom.h"
#include "engine/foundation/Log.h"

#include <GLES2/gl2.h>

#include <cstring>
#include <new>

namespace engine {

namespace {

// Set by getInstance and reset to null by destroyInstance, so a later getInstance builds a fresh
// instance.
Configuration* gInstance = nullptr;

// Not in the GLES 2 headers: the multisample limit of GLES 3 and of the multisample
// extensions, which share this value.
constexpr GLenum kGLMaxSamples = 0x8D57;

// glGetString yields null when no context is current; that becomes an empty string, which
// gatherGPUInfo reads as "no context".
std::string glText(GLenum name)
{
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text != nullptr ? std::string(text) : std::string();
}

// Leaves no earlier error behind to be blamed on the next query.
void clearGLErrors()
{
    // The cap of 32 passes keeps the loop finite if glGetError never reports GL_NO_ERROR.
    for (int guard = 0; guard < 32 && glGetError() != GL_NO_ERROR; ++guard) {
    }
}

}  // namespace

const char* engineVersion()
{
    return "engine-1.0.0";
}

Configuration* Configuration::getInstance()
{
    if (gInstance == nullptr) {
        // If allocation fails, gInstance stays null and the next call tries again; init's result
        // is not checked.
        gInstance = new (std::nothrow) Configuration();
        if (gInstance != nullptr) {
            gInstance->init();
        }
    }
    return gInstance;
}

void Configuration::destroyInstance()
{
    if (gInstance != nullptr) {
        gInstance->release();
        gInstance = nullptr;
    }
}

Configuration::Configuration()
{
    // May be null after a failed nothrow allocation; the destructor's delete accepts null.
    loadedEvent_ = new (std::nothrow) EventCustom("config_file_loaded");
}

Configuration::~Configuration()
{
    delete loadedEvent_;
}

bool Configuration::init()
{
    // The GPU keys are absent until gatherGPUInfo adds them.
    valueDict_[kVersionKey] = Value(engineVersion());
    valueDict_["engine.compiled_with_profiler"] = Value(false);
    valueDict_["engine.compiled_with_gl_state_cache"] = Value(true);
    valueDict_["engine.build_type"] = Value("RELEASE");
    return true;
}

bool Configuration::hasExtension(const char* extensions, const char* name)
{
    if (extensions == nullptr || name == nullptr || name[0] == '\0') {
        return false;
    }
    const size_t length = std::strlen(name);
    const char* cursor = extensions;
    while ((cursor = std::strstr(cursor, name)) != nullptr) {
        // Only a whole token counts. Searching "GL_EXT_a" in "GL_EXT_ab GL_EXT_a": the hit at 0 is
        // followed by 'b', so the search resumes 8 bytes on and finds the match at 10, which has a
        // space before it and '\0' after it, giving true.
        const bool startsToken = cursor == extensions || cursor[-1] == ' ';
        const bool endsToken = cursor[length] == ' ' || cursor[length] == '\0';
        if (startsToken && endsToken) {
            return true;
        }
        cursor += length;
    }
    return false;
}

bool Configuration::checkForGLExtension(const char* name) const
{
    // glExtensions_ stays null until gatherGPUInfo runs, so hasExtension returns false for every
    // name before then.
    return hasExtension(glExtensions_, name);
}

bool Configuration::gatherGPUInfo()
{
    clearGLErrors();
    const std::string version = glText(GL_VERSION);
    if (version.empty()) {
        log("Configuration::gatherGPUInfo: no current GL context");
        return false;
    }
    valueDict_["gl.vendor"] = Value(glText(GL_VENDOR));
    valueDict_["gl.renderer"] = Value(glText(GL_RENDERER));
    valueDict_["gl.version"] = Value(version);

    // Only the pointer is stored; the text stays owned by GL.
    glExtensions_ = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));

    // A query that fails leaves value untouched, so it is reset to 0 first and a failed query
    // reads 0.
    GLint value = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    maxTextureSize_ = value;
    valueDict_["gl.max_texture_size"] = Value(maxTextureSize_);

    value = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &value);
    maxTextureUnits_ = value;
    valueDict_["gl.max_texture_units"] = Value(maxTextureUnits_);

    // A GLES 2 context without a multisample extension rejects the query; the limit is then 0
    // and the error it raised is not left for the next caller.
    value = 0;
    clearGLErrors();
    glGetIntegerv(kGLMaxSamples, &value);
    // If the query raised an error, value is not trusted and the limit becomes 0.
    maxSamplesAllowed_ = glGetError() == GL_NO_ERROR ? value : 0;
    clearGLErrors();
    valueDict_["gl.max_samples_allowed"] = Value(maxSamplesAllowed_);

    // NPOT is not tied to an extension: this assignment is the value the loop below stores.
    supportsNPOT_ = true;
    const struct {
        const char* key;
        const char* extension;  // null: not tested
        // A pointer to member lets one loop both set each flag and write it to the dictionary.
        bool Configuration::*field;
    } capabilities[] = {
        {"gl.supports_ETC1", "GL_OES_compressed_ETC1_RGB8_texture", &Configuration::supportsETC1_},
        {"gl.supports_S3TC", "GL_EXT_texture_compression_s3tc", &Configuration::supportsS3TC_},
        {"gl.supports_ATITC", "GL_AMD_compressed_ATC_texture", &Configuration::supportsATITC_},
        {"gl.supports_PVRTC", "GL_IMG_texture_compression_pvrtc", &Configuration::supportsPVRTC_},
        {"gl.supports_NPOT", nullptr, &Configuration::supportsNPOT_},
        {"gl.supports_BGRA8888", "GL_IMG_texture_format_BGRA8888",
         &Configuration::supportsBGRA8888_},
        {"gl.supports_discard_framebuffer", "GL_EXT_discard_framebuffer",
         &Configuration::supportsDiscardFramebuffer_},
        {"gl.supports_vertex_array_object", "GL_OES_vertex_array_object",
         &Configuration::supportsShareableVAO_},
        {"gl.supports_OES_map_buffer", "GL_OES_mapbuffer", &Configuration::supportsOESMapBuffer_},
        {"gl.supports_OES_depth24", "GL_OES_depth24", &Configuration::supportsOESDepth24_},
        {"gl.supports_OES_packed_depth_stencil", "GL_OES_packed_depth_stencil",
         &Configuration::supportsOESPackedDepthStencil_},
    };
    for (const auto& capability : capabilities) {
        if (capability.extension != nullptr) {
            // An entry with no extension keeps whatever value its field already holds.
            this->*capability.field = checkForGLExtension(capability.extension);
        }
        // Every entry is written, tested or not, so each "gl.supports_" key exists after a
        // successful gather.
        valueDict_[capability.key] = Value(this->*capability.field);
    }
    return true;
}

const Value& Configuration::getValue(const std::string& key, const Value& defaultValue) const
{
    auto found = valueDict_.find(key);
    // The result may refer to the caller's defaultValue, so that object must outlive any use of
    // the returned reference.
    return found != valueDict_.end() ? found->second : defaultValue;
}

void Configuration::setValue(const std::string& key, const Value& value)
{
    // Any key may be overwritten, and a later gatherGPUInfo writes its "gl." keys again.
    valueDict_[key] = value;
}

std::string Configuration::getInfo() const
{
    return Value(valueDict_).getDescription();
}

}  // namespace engine
