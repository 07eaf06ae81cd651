#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/Types.h"

namespace engine {

class GLProgramState;
class Texture2D;

// Triangles the renderer merges into its batch with neighbours of the same material
// (program state, texture and blend function).
class TrianglesCommand : public RenderCommand {
public:
    struct Triangles {
        V3F_C4B_T2F* verts = nullptr;  // weak: the caller keeps it until the frame is drawn
        GLushort* indices = nullptr;   // weak: likewise
        int vertCount = 0;
        int indexCount = 0;
    };

    TrianglesCommand();

    void initWithTextureName(float globalOrder, GLuint textureID, GLProgramState* programState,
                             BlendFunc blendType, const Triangles& triangles, const Mat4& modelView,
                             uint32_t flags);
    void init(float globalOrder, Texture2D* texture, GLProgramState* programState,
              BlendFunc blendType, const Triangles& triangles, const Mat4& modelView,
              uint32_t flags);

    // Binds the texture(s), blend function and program state for a batched draw.
    void useMaterial() const;

    uint32_t getMaterialID() const { return materialID_; }
    GLuint getTextureID() const { return textureID_; }
    GLuint getAlphaTextureID() const { return alphaTextureID_; }
    GLProgramState* getGLProgramState() const { return programState_; }
    BlendFunc getBlendType() const { return blendType_; }
    const Triangles& getTriangles() const { return triangles_; }
    const V3F_C4B_T2F* getVertices() const { return triangles_.verts; }
    const GLushort* getIndices() const { return triangles_.indices; }
    int getVertexCount() const { return triangles_.vertCount; }
    int getIndexCount() const { return triangles_.indexCount; }
    const Mat4& getModelView() const { return modelView_; }

protected:
    void generateMaterialID();

    uint32_t materialID_ = 0;
    GLuint textureID_ = 0;
    GLProgramState* programState_ = nullptr;  // weak: the node keeps it
    BlendFunc blendType_ = BlendFunc::DISABLE;
    Triangles triangles_;
    Mat4 modelView_;
    GLuint alphaTextureID_ = 0;
};

}  // namespace engine
