#pragma once

#include "engine/foundation/Mat4.h"
#include "engine/foundation/Rect.h"
#include "engine/foundation/Size.h"
#include "engine/foundation/Vec2.h"
#include "engine/renderer/TrianglesCommand.h"
#include "engine/renderer/Types.h"
#include "engine/scene/BlendProtocol.h"
#include "engine/scene/Node.h"
#include "engine/scene/PolygonMesh.h"

#include <cstdint>
#include <string>

namespace engine {

class SpriteBatchNode;
class SpriteFrame;
class Texture2D;
class TextureAtlas;

// A rectangle of a texture: one quad, a triangle mesh from a frame, a nine-slice grid that
// stretches its centre, or a slot in a batch node's atlas. Main thread only.
class Sprite : public Node, public TextureProtocol {
public:
    enum class RenderMode : int32_t {
        QUAD = 0,
        POLYGON = 1,
        NINE_SLICE = 2,
        BATCHED_QUAD = 3,
    };

    // The key of the 2 x 2 white texture shown by sprites without a texture.
    static const char* const kWhiteTextureKey;
    // The slice grid: 4 x 4 vertices, 9 cells of two triangles.
    static constexpr int kSliceVertexCount = 16;
    static constexpr int kSliceIndexCount = 54;

    static Sprite* create();
    static Sprite* create(const std::string& filename) { return createWithFile(filename); }
    static Sprite* createWithFile(const std::string& filename);
    static Sprite* createWithTexture(Texture2D* texture);
    // Rect in points.
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // Null when the frame cache has no frame of that name.
    static Sprite* createWithSpriteFrameName(const std::string& name);
    static Sprite* createWithPolygon(const PolygonMesh& mesh);

    std::string getDescription() const override;

    // ---- geometry setters that also mark a batched sprite dirty
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    void setPosition(const Vec2& position) override;
    void setPosition(float x, float y) override;
    void setPositionZ(float positionZ) override;
    void setSkewX(float skewX) override;
    void setSkewY(float skewY) override;
    void setAnchorPoint(const Vec2& anchorPoint) override;
    void setVisible(bool visible) override;
    void setRotation(float rotation) override;
    void setRotationSkewX(float rotationX) override;
    void setRotationSkewY(float rotationY) override;
    void setIgnoreAnchorPointForPosition(bool ignore) override;
    void setContentSize(const Size& size) override;

    // ---- children (batched sprites keep their sprite children in the batch)
    using Node::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int localZOrder) override;
    void sortAllChildren() override;

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void updateTransform() override;
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return opacityModifyRGB_; }

    // ---- batch
    virtual SpriteBatchNode* getBatchNode() const { return batchNode_; }
    virtual void setBatchNode(SpriteBatchNode* batchNode);
    virtual bool isDirty() const { return dirty_; }
    virtual void setDirty(bool dirty) { dirty_ = dirty; }
    virtual void setReorderChildDirtyRecursively();
    virtual void setDirtyRecursively(bool value);
    V3F_C4B_T2F_Quad getQuad() const { return quad_; }
    int64_t getAtlasIndex() const { return atlasIndex_; }
    void setAtlasIndex(int64_t index) { atlasIndex_ = index; }
    TextureAtlas* getTextureAtlas() const { return textureAtlas_; }
    void setTextureAtlas(TextureAtlas* atlas) { textureAtlas_ = atlas; }
    const Mat4& getTransformToBatch() const { return transformToBatch_; }

    // ---- texture and rect
    virtual void setTextureFile(const std::string& filename);
    void setTexture(Texture2D* texture) override;
    Texture2D* getTexture() const override { return texture_; }
    // Points.
    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    virtual void setVertexRect(const Rect& rect) { rect_ = rect; }
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rotated_; }
    const Vec2& getOffsetPosition() const { return offsetPosition_; }
    const Vec2& getUnflippedOffset() const { return unflippedOffset_; }
    const Size& getUntrimmedSize() const { return untrimmedSize_; }
    RenderMode getRenderMode() const { return renderMode_; }
    const Vec2& getStretchFactor() const { return stretchFactor_; }
    const PolygonMesh& getPolygonMesh() const { return mesh_; }

    // ---- nine-slice. Fractions of the rect with the origin at the top; (0, 0, 1, 1) is a
    // plain quad. A rect with a zero or negative side is refused.
    virtual void setCenterRectNormalized(const Rect& rect);
    virtual Rect getCenterRectNormalized() const;
    // Points within the rect.
    virtual void setCenterRect(const Rect& rectInPoints);
    virtual Rect getCenterRect() const;

    // ---- frames. A null frame or an unknown name is logged and leaves the sprite as it is.
    virtual void setSpriteFrameByName(const std::string& name);
    virtual void setSpriteFrame(SpriteFrame* frame);
    virtual void setDisplayFrame(SpriteFrame* frame) { setSpriteFrame(frame); }
    virtual bool isFrameDisplayed(SpriteFrame* frame) const;
    // The kept frame, or a new one describing what is shown.
    virtual SpriteFrame* getSpriteFrame() const;
    virtual SpriteFrame* getDisplayFrame() const { return getSpriteFrame(); }
    // A frame of an animation of the animation cache; a missing animation or an index outside
    // its frames is logged and ignored.
    virtual void setDisplayFrameWithAnimationName(const std::string& animationName,
                                                  int64_t frameIndex);

    // ---- flips
    void setFlippedX(bool flippedX);
    bool isFlippedX() const { return flippedX_; }
    void setFlippedY(bool flippedY);
    bool isFlippedY() const { return flippedY_; }

    void setBlendFunc(const BlendFunc& blendFunc) override { blendFunc_ = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return blendFunc_; }

    // ---- initialisers
    bool init() override;
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithPolygon(const PolygonMesh& mesh);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const std::string& name);
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);

    // 0 made from an image file, 1 from a frame name.
    const std::string& getResourceName() const { return resourceName_; }
    int getResourceType() const { return resourceType_; }

protected:
    Sprite();
    ~Sprite() override;

    void updateColor() override;
    virtual void setTextureCoords(const Rect& rect);
    virtual void setTextureCoords(const Rect& rect, V3F_C4B_T2F_Quad* outQuad);
    virtual void setVertexCoords(const Rect& rect, V3F_C4B_T2F_Quad* outQuad);
    virtual void updateBlendFunc();
    virtual void flipX();
    virtual void flipY();

    void computeStretchFactor();
    void rebuildGeometry();
    // Marks a batched sprite (and its sprite children) dirty after a transform change.
    void setDirtyRecursivelyOnChange();

private:
    // Records the file as the sprite's resource and loads it through the texture cache.
    Texture2D* loadResource(const std::string& filename);
    bool acceptsBatchedChild(Node* child) const;
    // Gives a child just added to a batched sprite its slots in the batch.
    void joinBatch(Node* child, bool wasOrdered);
    void rebuildNineSlice();
    void copySliceCorner(int cell, const V3F_C4B_T2F_Quad& quad);
    void allocateSliceBuffers();
    void freeSliceBuffers();
    void resetQuadVertices();
    // The one place that changes batchNode_: the batch node lists every sprite that points at
    // it, so that whichever of the two goes first can clear the other's pointer.
    void bindBatch(SpriteBatchNode* batchNode);
    // Draws on its own again. Calls nothing virtual: the batch node's destructor calls it for
    // every sprite it lists, and no caller's code may run while a node is being freed.
    void leaveBatch();

    friend class SpriteBatchNode;

    TextureAtlas* textureAtlas_ = nullptr;  // weak: the batch node's atlas while batched
    int64_t atlasIndex_ = -1;
    SpriteBatchNode* batchNode_ = nullptr;  // weak: the batch node lists this sprite
    bool dirty_ = false;
    bool recursiveDirty_ = false;
    bool shouldBeHidden_ = false;
    Mat4 transformToBatch_;
    BlendFunc blendFunc_ = BlendFunc::ALPHA_PREMULTIPLIED;
    Texture2D* texture_ = nullptr;          // retained
    SpriteFrame* spriteFrame_ = nullptr;    // retained
    TrianglesCommand trianglesCommand_;
    Rect rect_;  // points; upright sizes for a rotated frame
    bool rotated_ = false;
    Rect centerRect_{0.0f, 0.0f, 1.0f, 1.0f};  // fractions, origin at the bottom
    RenderMode renderMode_ = RenderMode::QUAD;
    Vec2 stretchFactor_{1.0f, 1.0f};
    Size untrimmedSize_;    // points
    Vec2 offsetPosition_;   // points, where the quad starts in the content box
    Vec2 unflippedOffset_;  // points, the frame's trim offset before flipping
    V3F_C4B_T2F_Quad quad_;
    V3F_C4B_T2F* sliceVertices_ = nullptr;  // owned (malloc), kSliceVertexCount
    GLushort* sliceIndices_ = nullptr;      // owned (malloc), kSliceIndexCount
    PolygonMesh mesh_;                      // what is drawn
    bool opacityModifyRGB_ = false;
    bool flippedX_ = false;
    bool flippedY_ = false;
    bool insideBounds_ = true;
    std::string resourceName_;
    int resourceType_ = 0;
};

}  // namespace engine
