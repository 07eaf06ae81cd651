#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/foundation/Mat4.h"
#include "engine/foundation/Ref.h"

namespace engine {

// One linked GLSL ES vertex/fragment pair with its attributes, its own uniforms and a cache of
// the uniform values last sent, so setting an unchanged value costs no GL call. Every program
// is compiled behind a common prefix: a precision header and the engine's built-in uniforms.
class GLProgram : public Ref {
public:
    enum {
        UNIFORM_AMBIENT_COLOR,
        UNIFORM_P_MATRIX,
        UNIFORM_MULTIVIEW_P_MATRIX,
        UNIFORM_MV_MATRIX,
        UNIFORM_MVP_MATRIX,
        UNIFORM_MULTIVIEW_MVP_MATRIX,
        UNIFORM_NORMAL_MATRIX,
        UNIFORM_TIME,
        UNIFORM_SIN_TIME,
        UNIFORM_COS_TIME,
        UNIFORM_RANDOM01,
        UNIFORM_SAMPLER0,
        UNIFORM_SAMPLER1,
        UNIFORM_SAMPLER2,
        UNIFORM_SAMPLER3,
        UNIFORM_MAX,
    };

    enum {
        VERTEX_ATTRIB_POSITION,
        VERTEX_ATTRIB_COLOR,
        VERTEX_ATTRIB_TEX_COORD,
        VERTEX_ATTRIB_TEX_COORD1,
        VERTEX_ATTRIB_TEX_COORD2,
        VERTEX_ATTRIB_TEX_COORD3,
        VERTEX_ATTRIB_NORMAL,
        VERTEX_ATTRIB_BLEND_WEIGHT,
        VERTEX_ATTRIB_BLEND_INDEX,
        VERTEX_ATTRIB_TANGENT,
        VERTEX_ATTRIB_BINORMAL,
        VERTEX_ATTRIB_MAX,
    };

    // Built-in program keys, in type order (0..34).
    static const char* const SHADER_NAME_POSITION_TEXTURE_COLOR;
    static const char* const SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;
    static const char* const SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST;
    static const char* const SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV;
    static const char* const SHADER_NAME_POSITION_COLOR;
    static const char* const SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE;
    static const char* const SHADER_NAME_POSITION_COLOR_NO_MVP;
    static const char* const SHADER_NAME_POSITION_TEXTURE;
    static const char* const SHADER_NAME_POSITION_TEXTURE_U_COLOR;
    static const char* const SHADER_NAME_POSITION_TEXTURE_A8_COLOR;
    static const char* const SHADER_NAME_POSITION_U_COLOR;
    static const char* const SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR;
    static const char* const SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL;
    static const char* const SHADER_NAME_LABEL_DISTANCEFIELD_GLOW;
    static const char* const SHADER_NAME_POSITION_GRAYSCALE;
    static const char* const SHADER_NAME_LABEL_NORMAL;
    static const char* const SHADER_NAME_LABEL_OUTLINE;
    static const char* const SHADER_3D_POSITION;
    static const char* const SHADER_3D_POSITION_TEXTURE;
    static const char* const SHADER_3D_SKINPOSITION_TEXTURE;
    static const char* const SHADER_3D_POSITION_NORMAL;
    static const char* const SHADER_3D_POSITION_NORMAL_TEXTURE;
    static const char* const SHADER_3D_SKINPOSITION_NORMAL_TEXTURE;
    static const char* const SHADER_3D_POSITION_BUMPEDNORMAL_TEXTURE;
    static const char* const SHADER_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE;
    static const char* const SHADER_3D_PARTICLE_TEXTURE;
    static const char* const SHADER_3D_PARTICLE_COLOR;
    static const char* const SHADER_3D_SKYBOX;
    static const char* const SHADER_3D_TERRAIN;
    static const char* const SHADER_CAMERA_CLEAR;
    static const char* const SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR;
    static const char* const SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR_NO_MVP;
    static const char* const SHADER_NAME_ETC1AS_POSITION_TEXTURE_GRAY;
    static const char* const SHADER_NAME_ETC1AS_POSITION_TEXTURE_GRAY_NO_MVP;
    static const char* const SHADER_LAYER_RADIAL_GRADIENT;

    // Built-in uniform names, indexed by the UNIFORM_ enum.
    static const char* const kBuiltinUniformNames[UNIFORM_MAX];
    // Attribute names bound to fixed locations before every link, indexed by VERTEX_ATTRIB_.
    static const char* const kAttributeNames[VERTEX_ATTRIB_MAX];

    struct Uniform {
        GLint location = -1;
        GLint size = 0;
        GLenum type = 0;
        std::string name;
    };
    struct VertexAttrib {
        GLuint index = 0;
        GLint size = 0;
        GLenum type = 0;
        std::string name;
    };

    // Built-in flag bits: which built-in uniforms the program declares.
    enum : uint32_t {
        FLAG_TIME = 1,
        FLAG_NORMAL_MATRIX = 2,
        FLAG_MVP = 4,
        FLAG_MULTIVIEW_MVP = 8,
        FLAG_MV = 0x10,
        FLAG_P = 0x20,
        FLAG_MULTIVIEW_P = 0x40,
        FLAG_RANDOM = 0x80,
    };

    static GLProgram* createWithByteArrays(const char* vertexSource, const char* fragmentSource,
                                           const std::string& defines = std::string());

    GLProgram();
    ~GLProgram() override;

    bool initWithByteArrays(const char* vertexSource, const char* fragmentSource);
    bool initWithByteArrays(const char* vertexSource, const char* fragmentSource,
                            const std::string& defines);
    bool initWithByteArrays(const char* vertexSource, const char* fragmentSource,
                            const std::string& headers, const std::string& defines);
    bool link();
    void updateUniforms();
    void use();
    void reset();

    // The defines text handed to GL after the built-in block ("A;B" -> "\n#define A\n#define B\n").
    static std::string makeDefinesText(const std::string& defines);

    GLint getUniformLocation(const char* name) const;
    GLint getUniformLocationForName(const char* name) const { return getUniformLocation(name); }
    GLint getBuiltinUniformLocation(int index) const { return builtinLocations_[index]; }
    void bindAttribLocation(const char* name, GLuint index);
    Uniform* getUniform(const std::string& name);
    VertexAttrib* getVertexAttrib(const std::string& name);
    const std::unordered_map<std::string, Uniform>& getUniforms() const { return userUniforms_; }
    const std::unordered_map<std::string, VertexAttrib>& getVertexAttribs() const
    {
        return vertexAttribs_;
    }
    uint32_t getBuiltinFlags() const { return flags_; }

    // Cached setters: each sends its value only when it differs from the last one sent.
    void setUniformLocationWith1i(GLint location, GLint i1);
    void setUniformLocationWith1f(GLint location, GLfloat f1);
    void setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2);
    void setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3);
    void setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4);
    void setUniformLocationWith1fv(GLint location, const GLfloat* values, unsigned count);
    void setUniformLocationWith2fv(GLint location, const GLfloat* values, unsigned count);
    void setUniformLocationWith3fv(GLint location, const GLfloat* values, unsigned count);
    void setUniformLocationWith4fv(GLint location, const GLfloat* values, unsigned count);
    void setUniformLocationWithMatrix3fv(GLint location, const GLfloat* values, unsigned count);
    void setUniformLocationWithMatrix4fv(GLint location, const GLfloat* values, unsigned count);

    // Fills the built-in uniforms the program declares from the frame driver's matrices and
    // clock; the form without argument uses the top of the model-view stack.
    void setUniformsForBuiltins();
    void setUniformsForBuiltins(const Mat4& modelView);

    GLuint getProgram() const { return program_; }
    std::string getDescription() const;

    // The per-location cache: false when the bytes equal the cached ones (nothing to send).
    bool updateUniformLocation(GLint location, const void* data, size_t length);

private:
    bool compileShader(GLuint* shader, GLenum type, const char* source, const std::string& headers,
                       const std::string& definesText);
    void bindPredefinedVertexAttribs();
    void parseVertexAttribs();
    void parseUniforms();
    void clearUniformCache();

    GLuint program_ = 0;
    GLuint vertShader_ = 0;
    GLuint fragShader_ = 0;
    GLint builtinLocations_[UNIFORM_MAX] = {};
    std::unordered_map<std::string, Uniform> userUniforms_;
    std::unordered_map<std::string, VertexAttrib> vertexAttribs_;
    std::unordered_map<GLint, std::vector<uint8_t>> uniformCache_;
    uint32_t flags_ = 0;
};

}  // namespace engine
