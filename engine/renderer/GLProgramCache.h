#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/foundation/Ref.h"

namespace engine {

class GLProgram;

// The registry of named programs. Each of the 35 built-in ones is compiled and linked the first
// time it is asked for: a program only sits in the driver's compiler when something draws
// with it, which keeps a start with a cold shader cache short.
class GLProgramCache : public Ref {
public:
    // Built-in program types, in key order.
    enum {
        TYPE_POSITION_TEXTURE_COLOR,
        TYPE_POSITION_TEXTURE_COLOR_NO_MVP,
        TYPE_POSITION_TEXTURE_COLOR_ALPHA_TEST,
        TYPE_POSITION_TEXTURE_COLOR_ALPHA_TEST_NO_MV,
        TYPE_POSITION_COLOR,
        TYPE_POSITION_COLOR_TEXASPOINTSIZE,
        TYPE_POSITION_COLOR_NO_MVP,
        TYPE_POSITION_TEXTURE,
        TYPE_POSITION_TEXTURE_U_COLOR,
        TYPE_POSITION_TEXTURE_A8_COLOR,
        TYPE_POSITION_U_COLOR,
        TYPE_POSITION_LENGTH_TEXTURE_COLOR,
        TYPE_LABEL_DISTANCEFIELD_NORMAL,
        TYPE_LABEL_DISTANCEFIELD_GLOW,
        TYPE_UI_GRAYSCALE,
        TYPE_LABEL_NORMAL,
        TYPE_LABEL_OUTLINE,
        TYPE_3D_POSITION,
        TYPE_3D_POSITION_TEXTURE,
        TYPE_3D_SKINPOSITION_TEXTURE,
        TYPE_3D_POSITION_NORMAL,
        TYPE_3D_POSITION_NORMAL_TEXTURE,
        TYPE_3D_SKINPOSITION_NORMAL_TEXTURE,
        TYPE_3D_POSITION_BUMPEDNORMAL_TEXTURE,
        TYPE_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE,
        TYPE_3D_PARTICLE_TEXTURE,
        TYPE_3D_PARTICLE_COLOR,
        TYPE_3D_SKYBOX,
        TYPE_3D_TERRAIN,
        TYPE_CAMERA_CLEAR,
        TYPE_ETC1AS_POSITION_TEXTURE_COLOR,
        TYPE_ETC1AS_POSITION_TEXTURE_COLOR_NO_MVP,
        TYPE_ETC1AS_POSITION_TEXTURE_GRAY,
        TYPE_ETC1AS_POSITION_TEXTURE_GRAY_NO_MVP,
        TYPE_LAYER_RADIAL_GRADIENT,
        TYPE_MAX,
    };

    static GLProgramCache* getInstance();
    static void destroyInstance();

    // The key of a built-in type; null for an unknown type.
    static const char* getBuiltinKey(int type);

    // The program under the key; a built-in one is built on the first request. Null for an
    // unknown key and for a built-in that fails to build (logged once, not tried again).
    GLProgram* getGLProgram(const std::string& key) const;
    // Stores the program under the key (retained) unless the key is taken.
    void addGLProgram(GLProgram* program, const std::string& key);

    // Builds every built-in program not built yet; false when one fails.
    bool loadDefaultGLPrograms();
    bool loadDefaultGLProgram(GLProgram* program, int type) const;
    std::string getShaderMacrosForLight() const;
    void reloadDefaultGLProgramsRelativeToLights();

private:
    GLProgramCache() = default;
    ~GLProgramCache() override;
    bool init();

    // The built-in program of that type, built now when it is not yet; null when it fails.
    GLProgram* builtinProgram(int type) const;

    // Filled on demand by the const lookup: building a built-in does not change what the cache
    // answers, only when the work is done.
    mutable std::unordered_map<std::string, GLProgram*> programs_;  // each retained
    mutable std::unordered_set<int> failedBuiltins_;                // logged, never retried
};

}  // namespace engine
