#pragma once

#include "engine/foundation/Clonable.h"
#include "engine/foundation/Rect.h"
#include "engine/foundation/Ref.h"
#include "engine/foundation/Size.h"
#include "engine/foundation/Vec2.h"
#include "engine/scene/PolygonMesh.h"

#include <string>

namespace engine {

class Texture2D;

// One rectangle of a texture with what a sprite needs to show it upright and untrimmed:
// the rotation flag, the trim offset and untrimmed size, and optionally an anchor point, a
// centre rect for nine-slicing and a triangle mesh.
class SpriteFrame : public Ref, public Clonable {
public:
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rectInPixels,
                                          bool rotated, const Vec2& offsetInPixels,
                                          const Size& untrimmedSizeInPixels);

    SpriteFrame* clone() const override;

    // The texture; without one, the texture cache's image of the file name (not kept).
    Texture2D* getTexture() const;
    void setTexture(Texture2D* texture);
    const std::string& getTextureFilename() const { return textureFilename_; }

    // Points.
    const Rect& getRect() const { return rect_; }
    void setRect(const Rect& rect);
    const Rect& getRectInPixels() const { return rectInPixels_; }
    void setRectInPixels(const Rect& rectInPixels);
    bool isRotated() const { return rotated_; }
    void setRotated(bool rotated) { rotated_ = rotated; }
    // Centre of the trimmed image relative to the untrimmed centre, points, y up.
    const Vec2& getOffset() const { return offset_; }
    void setOffset(const Vec2& offset);
    const Vec2& getOffsetInPixels() const { return offsetInPixels_; }
    void setOffsetInPixels(const Vec2& offsetInPixels);
    const Size& getOriginalSize() const { return untrimmedSize_; }
    void setOriginalSize(const Size& size) { untrimmedSize_ = size; }
    const Size& getOriginalSizeInPixels() const { return untrimmedSizeInPixels_; }
    void setOriginalSizeInPixels(const Size& size) { untrimmedSizeInPixels_ = size; }

    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    void setAnchorPoint(const Vec2& anchorPoint) { anchorPoint_ = anchorPoint; }
    bool hasAnchorPoint() const;
    // Points.
    const Rect& getCenterRect() const { return centerRect_; }
    void setCenterRectInPixels(const Rect& rectInPixels);
    bool hasCenterRect() const;
    const PolygonMesh& getPolygonMesh() const { return mesh_; }
    void setPolygonMesh(const PolygonMesh& mesh) { mesh_ = mesh; }
    bool hasPolygonMesh() const { return mesh_.getVertCount() != 0; }

    bool initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                         const Vec2& offsetInPixels, const Size& untrimmedSizeInPixels);

protected:
    SpriteFrame();
    ~SpriteFrame() override;

private:
    void storeGeometry(const Rect& rectInPixels, bool rotated, const Vec2& offsetInPixels,
                       const Size& untrimmedSizeInPixels);

    Vec2 offset_;
    Vec2 anchorPoint_;  // NaN x: none
    Size untrimmedSize_;
    Rect rectInPixels_;
    bool rotated_ = false;
    Rect rect_;
    Rect centerRect_;  // NaN x: none
    Vec2 offsetInPixels_;
    Size untrimmedSizeInPixels_;
    Texture2D* texture_ = nullptr;  // retained
    std::string textureFilename_;
    PolygonMesh mesh_;
};

}  // namespace engine
