#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/foundation/Mat4.h"
#include "engine/foundation/Ref.h"
#include "engine/renderer/GLProgram.h"

namespace engine {

class Node;
class Texture2D;

// The value of one of a program's own uniforms: a plain value (int, floats, matrix or a
// sampler's texture), a pointer to floats, or a callback.
class UniformValue {
public:
    UniformValue();
    UniformValue(GLProgram::Uniform* uniform, GLProgram* program);
    UniformValue(const UniformValue& other);
    UniformValue& operator=(const UniformValue& other);
    ~UniformValue();

    void apply();

    void setInt(int value);
    void setFloat(float value);
    void setFloatv(const float* pointer, unsigned count);
    void setVec4(const float* values);
    void setMat4(const Mat4& value);
    void setCallback(const std::function<void(GLProgram*, GLProgram::Uniform*)>& callback);
    void setTexture(GLuint textureName, GLuint unit);
    void setTexture(Texture2D* texture, GLuint unit);

    void setUniform(GLProgram::Uniform* uniform) { uniform_ = uniform; }
    GLProgram::Uniform* getUniform() const { return uniform_; }

private:
    enum class Kind { VALUE, POINTER, CALLBACK };
    static constexpr size_t kValueBytes = 64;
    struct Sampler {
        GLuint textureName;
        GLuint unit;
        Texture2D* texture;  // retained while the value holds it
    };

    bool isSampler2D() const;
    void releaseTexture();
    void copyFrom(const UniformValue& other);

    GLProgram::Uniform* uniform_ = nullptr;  // weak: owned by the program
    GLProgram* program_ = nullptr;           // weak: the program state retains it
    Kind kind_ = Kind::VALUE;
    alignas(8) uint8_t value_[kValueBytes] = {};
    const float* pointer_ = nullptr;  // weak: the caller keeps it alive
    unsigned pointerCount_ = 0;
    std::function<void(GLProgram*, GLProgram::Uniform*)> callback_;
};

// How one vertex attribute is fed: a client pointer with its layout, or a callback.
class VertexAttribValue {
public:
    VertexAttribValue() = default;
    explicit VertexAttribValue(GLProgram::VertexAttrib* attrib) : attrib_(attrib) {}

    void apply();
    void setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                    const void* pointer);
    void setCallback(const std::function<void(GLProgram::VertexAttrib*)>& callback);

    void setAttrib(GLProgram::VertexAttrib* attrib) { attrib_ = attrib; }
    GLProgram::VertexAttrib* getAttrib() const { return attrib_; }
    bool isEnabled() const { return enabled_; }

private:
    GLProgram::VertexAttrib* attrib_ = nullptr;  // weak: owned by the program
    bool useCallback_ = false;
    bool enabled_ = false;
    GLint size_ = 0;
    GLenum type_ = 0;
    GLboolean normalized_ = GL_FALSE;
    GLsizei stride_ = 0;
    const void* pointer_ = nullptr;  // weak: the caller keeps it alive
    std::function<void(GLProgram::VertexAttrib*)> callback_;
};

// A program with the values of its own uniforms and attributes. One state per program,
// shared through GLProgramStateCache.
class GLProgramState : public Ref {
public:
    class AutoBindingResolver {
    public:
        virtual ~AutoBindingResolver() = default;
        virtual bool resolveAutoBinding(GLProgramState* state, Node* node,
                                        const std::string& uniformName,
                                        const std::string& autoBinding) = 0;
    };
    // Registered resolvers, asked in order; none are registered in this program.
    static std::vector<AutoBindingResolver*> autoBindingResolvers;

    static GLProgramState* getOrCreateWithGLProgramName(const std::string& key);
    // An ETC1 texture with a separate alpha texture switches the sprite keys to their
    // two-texture programs.
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& key, Texture2D* texture);
    static GLProgramState* getOrCreateWithGLProgram(GLProgram* program);

    GLProgramState() = default;
    ~GLProgramState() override;
    bool init(GLProgram* program);

    void apply(const Mat4& modelView);
    void applyGLProgram(const Mat4& modelView);
    void applyAttributes(bool applyAttribFlags = true);
    void applyUniforms();

    uint32_t getVertexAttribsFlags() const { return vertexAttribsFlags_; }
    GLProgram* getGLProgram() const { return program_; }
    void setNodeBinding(Node* node);
    Node* getNodeBinding() const { return nodeBinding_; }

    UniformValue* getUniformValue(GLint location);
    UniformValue* getUniformValue(const std::string& name);
    VertexAttribValue* getVertexAttribValue(const std::string& name);

private:
    void updateUniformsAndAttributes();

    bool uniformAttributeValueDirty_ = true;
    std::unordered_map<std::string, GLint> uniformsByName_;
    std::unordered_map<GLint, UniformValue> uniforms_;
    std::unordered_map<std::string, VertexAttribValue> attributes_;
    std::unordered_map<std::string, int> boundTextureUnits_;
    int textureUnitIndex_ = 4;  // units 0-3 belong to the built-in samplers
    uint32_t vertexAttribsFlags_ = 0;
    GLProgram* program_ = nullptr;  // retained
    Node* nodeBinding_ = nullptr;   // weak: the node outlives its binding
    std::unordered_map<std::string, std::string> autoBindings_;
};

}  // namespace engine
