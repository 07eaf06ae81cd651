/*
 * Holds per-program draw state. UniformValue keeps one uniform's pending value as inline bytes, as
 * a caller-owned float array or as a callback, and VertexAttribValue keeps one attribute's pointer
 * setup or callback. A GLProgramState, obtained through GLProgramStateCache, retains its program
 * and builds one value per uniform, keyed by location with a name-to-location map, and one per
 * attribute. apply makes the program current, fills its built-in uniforms, points the enabled
 * attributes and then sends each uniform through the program's cached setters. Before any of that,
 * when the dirty flag is set, updateUniformsAndAttributes re-points the values at the program's
 * current records and recomputes the enabled-attribute bit word.
 */
#include "engine/renderer/GLProgramState.h"

#include <cstring>

#include "engine/foundation/CallbackGuards.h"
#include "engine/renderer/GLApi.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramStateCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2D.h"

namespace engine {

// Resolvers for auto bindings, which setNodeBinding consults in vector order.
std::vector<GLProgramState::AutoBindingResolver*> GLProgramState::autoBindingResolvers;

// ---- UniformValue

UniformValue::UniformValue() = default;

// Stores both pointers without taking a reference to either.
UniformValue::UniformValue(GLProgram::Uniform* uniform, GLProgram* program)
    : uniform_(uniform), program_(program)
{
}

// The copy shares the same texture but takes its own reference, so the original and the copy can
// each release theirs independently.
UniformValue::UniformValue(const UniformValue& other)
{
    copyFrom(other);
}

UniformValue& UniformValue::operator=(const UniformValue& other)
{
    // The self check matters: releasing first would null the held texture, and copyFrom would then
    // copy that nulled sampler, losing the texture.
    if (this != &other) {
        releaseTexture();
        copyFrom(other);
    }
    return *this;
}

UniformValue::~UniformValue()
{
    releaseTexture();
}

void UniformValue::copyFrom(const UniformValue& other)
{
    uniform_ = other.uniform_;
    program_ = other.program_;
    kind_ = other.kind_;
    // The whole byte buffer is copied whatever the kind, so a sampler's name, unit and texture
    // pointer come across with it; only the reference count needs the extra step below.
    std::memcpy(value_, other.value_, sizeof(value_));
    // A POINTER value shares the caller's array rather than a copy of it.
    pointer_ = other.pointer_;
    pointerCount_ = other.pointerCount_;
    callback_ = other.callback_;
    if (isSampler2D()) {
        Sampler sampler;
        std::memcpy(&sampler, value_, sizeof(sampler));
        if (sampler.texture != nullptr) {
            sampler.texture->retain();
        }
    }
}

bool UniformValue::isSampler2D() const
{
    // Texture references are tracked only for 2D samplers holding a VALUE; a callback or pointer
    // uniform of that type owns none.
    return kind_ == Kind::VALUE && uniform_ != nullptr && uniform_->type == GL_SAMPLER_2D;
}

void UniformValue::releaseTexture()
{
    if (isSampler2D()) {
        Sampler sampler;
        std::memcpy(&sampler, value_, sizeof(sampler));
        if (sampler.texture != nullptr) {
            sampler.texture->release();
            sampler.texture = nullptr;
            // The nulled pointer is written back so that a second call finds nothing to release.
            std::memcpy(value_, &sampler, sizeof(sampler));
        }
    }
}

void UniformValue::apply()
{
    // A value made by the default constructor has neither pointer and is skipped.
    if (uniform_ == nullptr || program_ == nullptr) {
        return;
    }
    const GLint location = uniform_->location;
    if (kind_ == Kind::CALLBACK) {
        // A copy runs, here and for attributes: the callback may give its value another one.
        if (callback_) {
            callCopy(callback_, program_, uniform_);
        }
        return;
    }
    if (kind_ == Kind::POINTER) {
        // Only float types are sent from a pointer; any other type set this way sends nothing.
        switch (uniform_->type) {
            case GL_FLOAT:
                // Only the array's address was stored, so the caller's array must still be alive
                // when this runs.
                program_->setUniformLocationWith1fv(location, pointer_, pointerCount_);
                break;
            case GL_FLOAT_VEC2:
                program_->setUniformLocationWith2fv(location, pointer_, pointerCount_);
                break;
            case GL_FLOAT_VEC3:
                program_->setUniformLocationWith3fv(location, pointer_, pointerCount_);
                break;
            case GL_FLOAT_VEC4:
                program_->setUniformLocationWith4fv(location, pointer_, pointerCount_);
                break;
            default:
                break;
        }
        return;
    }
    // All value kinds are read from the same bytes: an int, a float or a sampler sits at the start
    // of the buffer, and a 4x4 matrix fills 16 floats.
    float floats[16];
    std::memcpy(floats, value_, sizeof(floats));
    switch (uniform_->type) {
        case GL_INT: {
            int value;
            std::memcpy(&value, value_, sizeof(value));
            program_->setUniformLocationWith1i(location, value);
            break;
        }
        case GL_FLOAT:
            program_->setUniformLocationWith1f(location, floats[0]);
            break;
        case GL_FLOAT_VEC2:
            program_->setUniformLocationWith2f(location, floats[0], floats[1]);
            break;
        case GL_FLOAT_VEC3:
            program_->setUniformLocationWith3f(location, floats[0], floats[1], floats[2]);
            break;
        case GL_FLOAT_VEC4:
            program_->setUniformLocationWith4f(location, floats[0], floats[1], floats[2],
                                               floats[3]);
            break;
        case GL_FLOAT_MAT4:
            // A VALUE holds exactly one mat4, so the count is 1.
            program_->setUniformLocationWithMatrix4fv(location, floats, 1);
            break;
        case GL_SAMPLER_2D:
        case GL_SAMPLER_CUBE: {
            Sampler sampler;
            std::memcpy(&sampler, value_, sizeof(sampler));
            // The sampler uniform gets the unit number, and the texture is then bound on that same
            // unit.
            program_->setUniformLocationWith1i(location, static_cast<GLint>(sampler.unit));
            if (uniform_->type == GL_SAMPLER_2D) {
                GL::bindTexture2DN(sampler.unit, sampler.textureName);
            } else {
                GL::bindTextureN(sampler.unit, sampler.textureName, GL_TEXTURE_CUBE_MAP);
            }
            break;
        }
        default:
            break;
    }
}

void UniformValue::setInt(int value)
{
    // Each setter first releases any held texture before the kind or bytes change, so turning a
    // sampler value into another kind drops its reference.
    releaseTexture();
    kind_ = Kind::VALUE;
    std::memcpy(value_, &value, sizeof(value));
}

void UniformValue::setFloat(float value)
{
    releaseTexture();
    kind_ = Kind::VALUE;
    std::memcpy(value_, &value, sizeof(value));
}

// Only the address is kept, so the caller's array must outlive every apply that reads it.
void UniformValue::setFloatv(const float* pointer, unsigned count)
{
    releaseTexture();
    kind_ = Kind::POINTER;
    pointer_ = pointer;
    pointerCount_ = count;
}

void UniformValue::setVec4(const float* values)
{
    releaseTexture();
    kind_ = Kind::VALUE;
    std::memcpy(value_, values, sizeof(float) * 4);
}

void UniformValue::setMat4(const Mat4& value)
{
    releaseTexture();
    kind_ = Kind::VALUE;
    std::memcpy(value_, value.m, sizeof(value.m));
}

void UniformValue::setCallback(const std::function<void(GLProgram*, GLProgram::Uniform*)>& callback)
{
    releaseTexture();
    kind_ = Kind::CALLBACK;
    callback_ = callback;
}

// No reference is taken here: the caller must keep the texture alive while this value names it.
void UniformValue::setTexture(GLuint textureName, GLuint unit)
{
    releaseTexture();
    kind_ = Kind::VALUE;
    const Sampler sampler = {textureName, unit, nullptr};
    std::memcpy(value_, &sampler, sizeof(sampler));
}

void UniformValue::setTexture(Texture2D* texture, GLuint unit)
{
    // The new texture is retained before the old one is released, so setting the texture already
    // held never drops its count to zero in between.
    if (texture != nullptr) {
        texture->retain();
    }
    releaseTexture();
    kind_ = Kind::VALUE;
    // A null texture binds name 0 on the unit.
    const Sampler sampler = {texture != nullptr ? texture->getName() : 0, unit, texture};
    std::memcpy(value_, &sampler, sizeof(sampler));
}

// ---- VertexAttribValue

void VertexAttribValue::apply()
{
    // A value never given a pointer or a callback stays disabled and does nothing.
    if (!enabled_ || attrib_ == nullptr) {
        return;
    }
    if (useCallback_) {
        if (callback_) {
            callCopy(callback_, attrib_);
        }
        return;
    }
    // pointer_ is passed as stored: GL reads it as an offset into the bound array buffer, or as a
    // client-memory address when none is bound.
    gl().vertexAttribPointer(attrib_->index, size_, type_, normalized_, stride_, pointer_);
}

void VertexAttribValue::setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                   const void* pointer)
{
    // Switching to a pointer leaves the stored callback in place but unused.
    useCallback_ = false;
    size_ = size;
    type_ = type;
    normalized_ = normalized;
    stride_ = stride;
    pointer_ = pointer;
    enabled_ = true;
}

void VertexAttribValue::setCallback(const std::function<void(GLProgram::VertexAttrib*)>& callback)
{
    useCallback_ = true;
    callback_ = callback;
    enabled_ = true;
}

// ---- GLProgramState

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& key)
{
    GLProgramCache* programs = GLProgramCache::getInstance();
    // Null when the program cache cannot be had or the key has no program, such as a built-in that
    // failed to build.
    GLProgram* program = programs != nullptr ? programs->getGLProgram(key) : nullptr;
    return program != nullptr ? getOrCreateWithGLProgram(program) : nullptr;
}

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& key,
                                                             Texture2D* texture)
{
    // Remaps only for textures with a separate alpha texture. Three keys go to their ETC1
    // variants; for example, SHADER_NAME_POSITION_GRAYSCALE becomes the ETC1AS gray NO_MVP
    // program. Every other key is used unchanged.
    if (texture == nullptr || texture->getAlphaTextureName() == 0) {
        return getOrCreateWithGLProgramName(key);
    }
    if (key == GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR) {
        return getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR);
    }
    if (key == GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP) {
        return getOrCreateWithGLProgramName(
            GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR_NO_MVP);
    }
    if (key == GLProgram::SHADER_NAME_POSITION_GRAYSCALE) {
        return getOrCreateWithGLProgramName(
            GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_GRAY_NO_MVP);
    }
    return getOrCreateWithGLProgramName(key);
}

GLProgramState* GLProgramState::getOrCreateWithGLProgram(GLProgram* program)
{
    GLProgramStateCache* cache = GLProgramStateCache::getInstance();
    // States are shared per program through the state cache; null when that cache cannot be had.
    return cache != nullptr ? cache->getGLProgramState(program) : nullptr;
}

GLProgramState::~GLProgramState()
{
    uniforms_.clear();  // values may hold textures; release them before the program
    if (program_ != nullptr) {
        program_->release();
    }
}

bool GLProgramState::init(GLProgram* program)
{
    // With a load factor of 1, a map rehashes only once it holds more entries than buckets.
    uniformsByName_.max_load_factor(1.0f);
    uniforms_.max_load_factor(1.0f);
    attributes_.max_load_factor(1.0f);
    boundTextureUnits_.max_load_factor(1.0f);
    program_ = program;
    // The state keeps the program alive until its destructor releases it.
    program_->retain();
    for (auto& entry : program_->getVertexAttribs()) {
        attributes_[entry.first] = VertexAttribValue(program_->getVertexAttrib(entry.first));
    }
    for (auto& entry : program_->getUniforms()) {
        GLProgram::Uniform* uniform = program_->getUniform(entry.first);
        // Uniforms are keyed by location, and the name map lets lookups by name reach the same
        // value.
        uniforms_[uniform->location] = UniformValue(uniform, program_);
        uniformsByName_[entry.first] = uniform->location;
    }
    return true;
}

void GLProgramState::updateUniformsAndAttributes()
{
    // Skipped unless the state is marked dirty, since the refresh costs one lookup per uniform and
    // per attribute.
    if (!uniformAttributeValueDirty_) {
        return;
    }
    for (auto& entry : uniformsByName_) {
        // Each value is re-pointed at the record the program now holds under the same name; the
        // stored value itself is kept.
        uniforms_[entry.second].setUniform(program_->getUniform(entry.first));
    }
    vertexAttribsFlags_ = 0;
    for (auto& entry : attributes_) {
        entry.second.setAttrib(program_->getVertexAttrib(entry.first));
        if (entry.second.isEnabled() && entry.second.getAttrib() != nullptr) {
            // One bit per enabled attribute index, taken modulo 32 to stay inside the word.
            // Example: enabled attributes at indices 0, 1 and 2 give 0b111, which is 7.
            vertexAttribsFlags_ |= 1u << (entry.second.getAttrib()->index % 32);
        }
    }
    uniformAttributeValueDirty_ = false;
}

// The values' callbacks may let go of this state (drop the node that held it, empty the state
// cache): it is held while its values are applied.
void GLProgramState::apply(const Mat4& modelView)
{
    RefHold hold(this);
    // glUniform calls go to the program in use, so the program is made current first; the
    // attributes are pointed next and the uniforms are sent last.
    applyGLProgram(modelView);
    applyAttributes(true);
    applyUniforms();
}

void GLProgramState::applyGLProgram(const Mat4& modelView)
{
    updateUniformsAndAttributes();
    program_->use();
    program_->setUniformsForBuiltins(modelView);
}

void GLProgramState::applyAttributes(bool applyAttribFlags)
{
    // Held here as well, because this can be called directly without going through apply.
    RefHold hold(this);
    updateUniformsAndAttributes();
    // No attribute is enabled, so there is nothing to enable or point.
    if (vertexAttribsFlags_ == 0) {
        return;
    }
    // With false, the enabled-attribute set is left as it is and only the pointers are sent.
    if (applyAttribFlags) {
        GL::enableVertexAttribs(vertexAttribsFlags_);
    }
    for (auto& entry : attributes_) {
        entry.second.apply();
    }
}

void GLProgramState::applyUniforms()
{
    RefHold hold(this);
    updateUniformsAndAttributes();
    for (auto& entry : uniforms_) {
        entry.second.apply();
    }
}

void GLProgramState::setNodeBinding(Node* node)
{
    nodeBinding_ = node;
    // Each auto binding is offered to the resolvers in vector order and stops at the first that
    // reports it handled; a binding that no resolver takes is left unresolved.
    for (auto& binding : autoBindings_) {
        for (AutoBindingResolver* resolver : autoBindingResolvers) {
            if (resolver->resolveAutoBinding(this, node, binding.first, binding.second)) {
                break;
            }
        }
    }
}

UniformValue* GLProgramState::getUniformValue(GLint location)
{
    // Refreshes first so the returned value points at the program's current uniform record.
    updateUniformsAndAttributes();
    auto it = uniforms_.find(location);
    return it == uniforms_.end() ? nullptr : &it->second;
}

UniformValue* GLProgramState::getUniformValue(const std::string& name)
{
    updateUniformsAndAttributes();
    auto it = uniformsByName_.find(name);
    // Null for a name the program has no uniform for.
    return it == uniformsByName_.end() ? nullptr : getUniformValue(it->second);
}

VertexAttribValue* GLProgramState::getVertexAttribValue(const std::string& name)
{
    // The caller may enable the attribute: the flag word is recomputed on the next apply.
    uniformAttributeValueDirty_ = true;
    auto it = attributes_.find(name);
    // Null for an attribute the program does not have.
    return it == attributes_.end() ? nullptr : &it->second;
}

}  // namespace engine
