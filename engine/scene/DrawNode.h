#pragma once

#include "engine/foundation/Color.h"
#include "engine/foundation/Vec2.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/Types.h"
#include "engine/scene/Node.h"

#include <GLES2/gl2.h>

#include <cstdint>

namespace engine {

// Simple vector geometry (filled polygons with an optional anti-aliased border, and GL lines)
// collected in growable client buffers mirrored in GL buffers; each non-empty buffer draws
// with one custom command per frame.
class DrawNode : public Node {
public:
    // Initial room, in vertices.
    static constexpr int kInitialTriangleCapacity = 512;
    static constexpr int kInitialPointCapacity = 64;
    static constexpr int kInitialLineCapacity = 256;

    static DrawNode* create(float defaultLineWidth = 2.0f);

    // Fewer than 3 points are refused with a log line.
    void drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    void drawLine(const Vec2& from, const Vec2& to, const Color4F& color);
    // Empties every buffer and restores the default line width; capacities stay.
    void clear();
    void setLineWidth(float width) { lineWidth_ = width; }
    float getLineWidth() const { return lineWidth_; }
    // Drawn as if the parent transform were the identity.
    void setIsolated(bool isolated) { isolated_ = isolated; }
    bool isIsolated() const { return isolated_; }
    const BlendFunc& getBlendFunc() const { return blendFunc_; }
    void setBlendFunc(const BlendFunc& blendFunc) { blendFunc_ = blendFunc; }

    int getTriangleVertexCount() const { return bufferCount_; }
    int getTriangleVertexCapacity() const { return bufferCapacity_; }
    const V2F_C4B_T2F* getTriangleVertices() const { return buffer_; }
    int getLineVertexCount() const { return bufferCountGLLine_; }
    int getPointVertexCount() const { return bufferCountGLPoint_; }

    bool init() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;

    virtual void onDraw(const Mat4& transform, uint32_t flags);
    virtual void onDrawGLLine(const Mat4& transform, uint32_t flags);
    virtual void onDrawGLPoint(const Mat4& transform, uint32_t flags);

protected:
    explicit DrawNode(float defaultLineWidth);
    ~DrawNode() override;

    void ensureCapacity(int count);
    void ensureCapacityGLPoint(int count);
    void ensureCapacityGLLine(int count);
    void setupBuffer();

private:
    // Uses a cached program with the built-in uniforms and the node's opacity.
    bool useSharedProgram(const char* key, const Mat4& transform);
    void drawBuffer(GLuint vao, GLuint vbo, bool* dirty, const V2F_C4B_T2F* data, int capacity,
                    int count, GLenum mode);

    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    GLuint vaoGLPoint_ = 0;
    GLuint vboGLPoint_ = 0;
    GLuint vaoGLLine_ = 0;
    GLuint vboGLLine_ = 0;

    int bufferCapacity_ = 0;  // vertices
    int bufferCount_ = 0;
    V2F_C4B_T2F* buffer_ = nullptr;  // owned (malloc)

    int bufferCapacityGLPoint_ = 0;
    int bufferCountGLPoint_ = 0;
    V2F_C4B_T2F* bufferGLPoint_ = nullptr;  // owned (malloc)
    Color4F pointColor_;
    int pointSize_ = 0;

    int bufferCapacityGLLine_ = 0;
    int bufferCountGLLine_ = 0;
    V2F_C4B_T2F* bufferGLLine_ = nullptr;  // owned (malloc)

    BlendFunc blendFunc_ = BlendFunc::ALPHA_PREMULTIPLIED;
    CustomCommand customCommand_;
    CustomCommand customCommandGLPoint_;
    CustomCommand customCommandGLLine_;

    bool dirty_ = false;
    bool dirtyGLPoint_ = false;
    bool dirtyGLLine_ = false;
    bool isolated_ = false;

    float lineWidth_;
    float defaultLineWidth_;
};

// Releases the shared program state of immediate-mode primitives; this system never makes
// one, so there is nothing to release. Called by the director's reset.
void releaseSharedDrawState();

}  // namespace engine
