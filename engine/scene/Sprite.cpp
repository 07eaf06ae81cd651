/*
 * Builds and draws a textured sprite in the render modes QUAD, BATCHED_QUAD, POLYGON and
 * NINE_SLICE. Initialisers and frame setters funnel into setTexture and setTextureRect, which
 * store the sizes, recompute the stretch factor and rebuild the geometry for the current mode;
 * flips and colour changes rewrite that same vertex data. Outside a batch, draw submits mesh_,
 * which points at quad_, the nine-slice grid or a polygon mesh. Inside a batch, setters only mark
 * the sprite dirty, and updateTransform later writes batch-space corners into its atlas slot.
 * setBatchNode and leaveBatch switch between the two regimes.
 */
#include "engine/scene/Sprite.h"

#include "engine/foundation/Director.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtils.h"
#include "engine/platform/Image.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace engine {

const char* const Sprite::kWhiteTextureKey = "/engine_2x2_white_image";

namespace {

// The white texture: 2 x 2 RGBA8888 pixels.
constexpr int kWhiteTextureSide = 2;
// Four bytes per pixel, one per RGBA8888 component: 2 x 2 x 4 = 16 bytes.
constexpr int kWhiteTextureBytes = kWhiteTextureSide * kWhiteTextureSide * 4;
constexpr int kBitsPerComponent = 8;
// A normalized centre rect that covers the whole sprite; setting it turns nine-slicing off and
// returns the sprite to QUAD mode.
const Rect kNoSlicing(0.0f, 0.0f, 1.0f, 1.0f);

float contentScaleFactor()
{
    return Director::getInstance()->getContentScaleFactor();
}

TextureCache* textureCache()
{
    return Director::getInstance()->getTextureCache();
}

// Returns the cached white texture, creating it on first use from 16 bytes of 0xFF, so a sprite
// given no texture still has one to draw with. Yields null when the cache is missing, allocation
// fails or the image cannot be initialised; nothing is cached then, and the next call tries again.
Texture2D* whiteTexture()
{
    TextureCache* cache = textureCache();
    if (cache == nullptr) {
        return nullptr;
    }
    Texture2D* texture = cache->getTextureForKey(Sprite::kWhiteTextureKey);
    if (texture != nullptr) {
        return texture;
    }
    unsigned char pixels[kWhiteTextureBytes];
    std::memset(pixels, 0xFF, sizeof(pixels));
    auto* image = new (std::nothrow) Image();
    if (image == nullptr) {
        return nullptr;
    }
    if (image->initWithRawData(pixels, kWhiteTextureBytes, kWhiteTextureSide, kWhiteTextureSide,
                               kBitsPerComponent, false)) {
        texture = cache->addImage(image, Sprite::kWhiteTextureKey);
    }
    // Drops this function's reference to the image whether or not the cache produced a texture.
    image->release();
    return texture;
}

// Writes axis-aligned corners, with (x1, y1) as bottom-left and (x2, y2) as top-right, all at
// depth z.
void setCorners(V3F_C4B_T2F_Quad* quad, float x1, float y1, float x2, float y2, float z)
{
    quad->bl.vertices = Vec3(x1, y1, z);
    quad->br.vertices = Vec3(x2, y1, z);
    quad->tl.vertices = Vec3(x1, y2, z);
    quad->tr.vertices = Vec3(x2, y2, z);
}

// Truncates a component to its share of the opacity, as premultiplied blending expects.
uint8_t premultiplied(uint8_t component, uint8_t opacity)
{
    // For example, component 200 at opacity 128 gives 200 * 0.502 = 100.4, truncated to 100;
    // opacity 255 leaves the component unchanged.
    return static_cast<uint8_t>(component * (opacity / 255.0f));
}

}  // namespace

// ---- creation

Sprite* Sprite::create()
{
    // Each factory follows the same pattern: a nothrow allocation, the matching initialiser, then
    // autorelease on success. On failure the half-built sprite is deleted (deleting null does
    // nothing) and null is returned.
    auto* sprite = new (std::nothrow) Sprite();
    if (sprite != nullptr && sprite->init()) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

Sprite* Sprite::createWithFile(const std::string& filename)
{
    auto* sprite = new (std::nothrow) Sprite();
    if (sprite != nullptr && sprite->initWithFile(filename)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

Sprite* Sprite::createWithTexture(Texture2D* texture)
{
    auto* sprite = new (std::nothrow) Sprite();
    if (sprite != nullptr && sprite->initWithTexture(texture)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated)
{
    auto* sprite = new (std::nothrow) Sprite();
    if (sprite != nullptr && sprite->initWithTexture(texture, rect, rotated)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame)
{
    // A null frame returns null before any allocation, which also covers an unknown name passed in
    // from createWithSpriteFrameName.
    if (frame == nullptr) {
        return nullptr;
    }
    auto* sprite = new (std::nothrow) Sprite();
    if (sprite != nullptr && sprite->initWithSpriteFrame(frame)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name)
{
    return createWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

Sprite* Sprite::createWithPolygon(const PolygonMesh& mesh)
{
    auto* sprite = new (std::nothrow) Sprite();
    if (sprite != nullptr && sprite->initWithPolygon(mesh)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

Sprite::Sprite()
{
    // Starts from a zero-filled quad; the initialisers give it colours and corners.
    quad_ = V3F_C4B_T2F_Quad();
}

Sprite::~Sprite()
{
    // A caller may hold a batched sprite past its leaving the batch's tree (or a letter the
    // batch was only lent); the batch node must not keep a pointer to it.
    if (batchNode_ != nullptr) {
        batchNode_->forgetSprite(this);
    }
    // The grid is freed while mesh_ is still intact, so freeSliceBuffers can repoint a mesh that
    // views it.
    freeSliceBuffers();
    if (spriteFrame_ != nullptr) {
        spriteFrame_->release();
    }
    if (texture_ != nullptr) {
        texture_->release();
    }
}

// ---- initialisers

bool Sprite::init()
{
    // Delegates with a null texture, which setTexture replaces by the white texture, and an empty
    // rect.
    initWithTexture(nullptr, Rect());
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture)
{
    // Uses the whole texture in points, unrotated; a null texture gives an empty rect.
    Rect rect;
    if (texture != nullptr) {
        rect.size = texture->getContentSize();
    }
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect)
{
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated)
{
    // Resets all sprite state in a fixed order. It leaves any batch first and clears the dirty
    // flags while fields are reset. The texture is set before the rect because setTextureCoords
    // returns early without one. setBatchNode(nullptr) then settles the render mode and points
    // mesh_ at quad_. The dirty flags are raised last, so the first updateTransform rebuilds
    // everything. Returns Node::init's result.
    const bool result = Node::init();
    bindBatch(nullptr);
    recursiveDirty_ = false;
    setDirty(false);
    opacityModifyRGB_ = true;
    flippedX_ = false;
    flippedY_ = false;
    blendFunc_ = BlendFunc::ALPHA_PREMULTIPLIED;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    offsetPosition_ = Vec2();
    quad_ = V3F_C4B_T2F_Quad();
    // Opaque white vertex colours; updateColor later replaces them with the displayed colour.
    const Color4B white(255, 255, 255, 255);
    quad_.bl.colors = white;
    quad_.br.colors = white;
    quad_.tl.colors = white;
    quad_.tr.colors = white;
    setTexture(texture);
    // Passing the rect's own size as the untrimmed size means there is no trim margin.
    setTextureRect(rect, rotated, rect.size);
    setBatchNode(nullptr);
    recursiveDirty_ = true;
    setDirty(true);
    return result;
}

bool Sprite::initWithFile(const std::string& filename)
{
    Texture2D* texture = loadResource(filename);
    // Short-circuits on a failed load; otherwise shows the whole texture.
    return texture != nullptr && initWithTexture(texture, Rect(Vec2(), texture->getContentSize()));
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect)
{
    Texture2D* texture = loadResource(filename);
    return texture != nullptr && initWithTexture(texture, rect);
}

// Records what the sprite was built from before loading through the shared texture cache. Type 0
// is set here for a file and type 1 in initWithSpriteFrameName for a frame name. An empty name
// loads nothing and leaves the record untouched.
Texture2D* Sprite::loadResource(const std::string& filename)
{
    if (filename.empty()) {
        return nullptr;
    }
    resourceName_ = filename;
    resourceType_ = 0;
    TextureCache* cache = textureCache();
    return cache != nullptr ? cache->addImage(filename) : nullptr;
}

bool Sprite::initWithSpriteFrameName(const std::string& name)
{
    if (name.empty()) {
        return false;
    }
    resourceName_ = name;
    resourceType_ = 1;
    // An unknown name yields a null frame, which initWithSpriteFrame rejects after the name has
    // already been recorded.
    return initWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame)
{
    if (frame == nullptr) {
        return false;
    }
    // The texture state comes from the frame first. setSpriteFrame then applies what
    // initWithTexture does not handle: the frame offset, original size, polygon mesh, anchor point
    // and centre rect.
    const bool result = initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated());
    setSpriteFrame(frame);
    return result;
}

bool Sprite::initWithPolygon(const PolygonMesh& mesh)
{
    TextureCache* cache = textureCache();
    Texture2D* texture = cache != nullptr ? cache->addImage(mesh.filename) : nullptr;
    // initWithTexture sets the content size from the texture; it is overwritten below from the
    // mesh rect.
    if (texture == nullptr || !initWithTexture(texture)) {
        return false;
    }
    mesh_ = mesh;
    renderMode_ = RenderMode::POLYGON;
    const float f = contentScaleFactor();
    // The mesh rect is in pixels: a 200 x 100 rect at content scale 2 gives 100 x 50 points. The
    // Node version is called directly, bypassing the stretch-factor update.
    Node::setContentSize(Size(mesh.rect.size.width / f, mesh.rect.size.height / f));
    return true;
}

std::string Sprite::getDescription() const
{
    GLuint name = 0;
    // A batched sprite draws from its atlas texture, so that texture's name is reported; otherwise
    // its own texture's name, or 0 when it has none.
    if (batchNode_ != nullptr && textureAtlas_ != nullptr && textureAtlas_->getTexture()) {
        name = textureAtlas_->getTexture()->getName();
    } else if (texture_ != nullptr) {
        name = texture_->getName();
    }
    return StringUtils::format("<Sprite | Tag = %d, TextureID = %d>", getTag(),
                               static_cast<int>(name));
}

// ---- texture and rect

void Sprite::setTexture(Texture2D* texture)
{
    // The program state is created only on the first call, using the position-texture-colour
    // shader; later texture changes keep it.
    if (getGLProgramState() == nullptr) {
        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(
            GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, texture));
    }
    if (texture == nullptr) {
        // Null means the shared white texture, so texture_ stays non-null whenever that texture
        // exists and draw does not skip the sprite.
        texture = whiteTexture();
    }
    // Batched sprites draw from the atlas texture, so their own texture is left as it is. Setting
    // the current texture again is a no-op that keeps the blend function.
    if (renderMode_ == RenderMode::BATCHED_QUAD || texture == texture_) {
        return;
    }
    // Swaps the retained texture, then derives the blend mode and colour premultiplication from
    // the new one.
    assignRetained(texture_, texture);
    updateBlendFunc();
}

void Sprite::setTextureFile(const std::string& filename)
{
    TextureCache* cache = textureCache();
    Texture2D* texture = cache != nullptr ? cache->addImage(filename) : nullptr;
    setTexture(texture);
    // A whole-file texture has no trim offset, so any offset left by a previous frame is cleared
    // before the rect rebuilds the vertices.
    unflippedOffset_ = Vec2();
    Rect rect;
    if (texture != nullptr) {
        rect.size = texture->getContentSize();
    }
    setTextureRect(rect);
}

void Sprite::setTextureRect(const Rect& rect)
{
    setTextureRect(rect, false, rect.size);
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize)
{
    // Content size and untrimmed size are stored before computeStretchFactor, which reads both;
    // rebuildGeometry then uses the new factor.
    rotated_ = rotated;
    Node::setContentSize(untrimmedSize);
    untrimmedSize_ = untrimmedSize;
    setVertexRect(rect);
    computeStretchFactor();
    rebuildGeometry();
}

void Sprite::setContentSize(const Size& size)
{
    // Resizing stretches the image instead of cropping it: the stretch factor is recomputed from
    // the new size and the geometry is rebuilt.
    Node::setContentSize(size);
    computeStretchFactor();
    rebuildGeometry();
}

// Maps the content size onto the image. In QUAD mode the factor is content divided by untrimmed
// size: 200 x 100 over 100 x 50 gives (2, 2). In NINE_SLICE mode only the centre stretches, so the
// factor is whatever remains after the trim margin and both borders, divided by the centre size.
// For example, rect width 90 with no trim, centre origin 1/3, width 1/3 and content 150 gives (150
// - 30 - 30) / 30 = 3. Other modes keep the previous factor. Negative results clamp to 0.
void Sprite::computeStretchFactor()
{
    const Size size = getContentSize();
    Vec2 factor = stretchFactor_;
    if (renderMode_ == RenderMode::QUAD) {
        factor = Vec2(size.width / untrimmedSize_.width, size.height / untrimmedSize_.height);
    } else if (renderMode_ == RenderMode::NINE_SLICE) {
        const float rw = rect_.size.width;
        const float rh = rect_.size.height;
        const Rect& c = centerRect_;
        factor.x = (size.width - (untrimmedSize_.width - rw) - rw * c.origin.x -
                    rw * (1.0f - c.origin.x - c.size.width)) /
                   (rw * c.size.width);
        factor.y = (size.height - (untrimmedSize_.height - rh) - rh * c.origin.y -
                    rh * (1.0f - c.origin.y - c.size.height)) /
                   (rh * c.size.height);
    }
    // A zero rect gives 0 / 0 or x / 0: such a sprite shows nothing rather than NaN corners.
    factor.x = std::isfinite(factor.x) ? std::max(0.0f, factor.x) : 0.0f;
    factor.y = std::isfinite(factor.y) ? std::max(0.0f, factor.y) : 0.0f;
    stretchFactor_ = factor;
}

void Sprite::rebuildGeometry()
{
    switch (renderMode_) {
    case RenderMode::QUAD:
    case RenderMode::BATCHED_QUAD: {
        // The quad covers the rect scaled by the stretch factor, so a 50 x 25 rect at factor 2
        // spans 100 x 50 points; mesh_ is then pointed at quad_.
        const Rect vertexRect(0.0f, 0.0f, rect_.size.width * stretchFactor_.x,
                              rect_.size.height * stretchFactor_.y);
        setTextureCoords(rect_, &quad_);
        setVertexCoords(vertexRect, &quad_);
        mesh_.setQuad(&quad_);
        break;
    }
    // A polygon mesh carries its own vertices and texture coordinates, so nothing is rebuilt here.
    case RenderMode::POLYGON:
        break;
    case RenderMode::NINE_SLICE:
        rebuildNineSlice();
        break;
    }
}

void Sprite::setTextureCoords(const Rect& rect)
{
    setTextureCoords(rect, &quad_);
}

// Converts a point rect to normalised texture coordinates and writes them into the quad's corners,
// flipped and rotated to match the sprite. Batched sprites measure against the atlas texture. With
// no texture the quad is left untouched.
void Sprite::setTextureCoords(const Rect& rectInPoints, V3F_C4B_T2F_Quad* outQuad)
{
    Texture2D* texture = renderMode_ == RenderMode::BATCHED_QUAD
                             ? (textureAtlas_ != nullptr ? textureAtlas_->getTexture() : nullptr)
                             : texture_;
    if (texture == nullptr) {
        return;
    }
    // Converts points to pixels, so 16 points at content scale 2 become 32 pixels. A rotated rect
    // spans its height along the texture's x axis, so width and height swap.
    const float f = contentScaleFactor();
    const float x = rectInPoints.origin.x * f;
    const float y = rectInPoints.origin.y * f;
    float w = rectInPoints.size.width * f;
    float h = rectInPoints.size.height * f;
    if (rotated_) {
        std::swap(w, h);
    }
    const float atlasWidth = static_cast<float>(texture->getPixelsWide());
    const float atlasHeight = static_cast<float>(texture->getPixelsHigh());

    // Every edge sits half a texel inside the rect, so filtering never reads a neighbour.
    float left = (2.0f * x + 1.0f) / (2.0f * atlasWidth);
    // For x = 0 and w = 32 in a 64-pixel-wide texture: left = 1/128 and right = 1/128 + 62/128 =
    // 63/128, which runs from the first texel's centre to the last texel's centre.
    float right = left + (2.0f * w - 2.0f) / (2.0f * atlasWidth);
    float top = (2.0f * y + 1.0f) / (2.0f * atlasHeight);
    float bottom = top + (2.0f * h - 2.0f) / (2.0f * atlasHeight);

    // In a rotated rect the texture axes are turned, so a horizontal flip swaps top and bottom, a
    // vertical flip swaps left and right, and each corner takes its rotated neighbour's
    // coordinate.
    if (rotated_) {
        if (flippedX_) {
            std::swap(top, bottom);
        }
        if (flippedY_) {
            std::swap(left, right);
        }
        outQuad->bl.texCoords = {left, top};
        outQuad->br.texCoords = {left, bottom};
        outQuad->tl.texCoords = {right, top};
        outQuad->tr.texCoords = {right, bottom};
    } else {
        if (flippedX_) {
            std::swap(left, right);
        }
        if (flippedY_) {
            std::swap(top, bottom);
        }
        outQuad->bl.texCoords = {left, bottom};
        outQuad->br.texCoords = {right, bottom};
        outQuad->tl.texCoords = {left, top};
        outQuad->tr.texCoords = {right, top};
    }
}

// Computes offsetPosition_, the bottom-left of the trimmed rect inside the untrimmed frame, then
// writes the given rect shifted by it into the quad. The trim offset is mirrored on flipped axes.
// For example, untrimmed width 100, rect width 80 and offset 0 give x = 10.
void Sprite::setVertexCoords(const Rect& rect, V3F_C4B_T2F_Quad* outQuad)
{
    Vec2 relativeOffset = unflippedOffset_;
    if (flippedX_) {
        relativeOffset.x = -relativeOffset.x;
    }
    if (flippedY_) {
        relativeOffset.y = -relativeOffset.y;
    }
    offsetPosition_.x = relativeOffset.x + (untrimmedSize_.width - rect_.size.width) / 2.0f;
    offsetPosition_.y = relativeOffset.y + (untrimmedSize_.height - rect_.size.height) / 2.0f;
    // Batched sprites keep only offsetPosition_; updateTransform writes their batch-space corners
    // later.
    if (renderMode_ == RenderMode::BATCHED_QUAD) {
        setDirty(true);
        return;
    }
    // In QUAD mode the whole image is scaled, so the trim margin scales with it; nine-slice cells
    // pass rects that are already laid out and keep the margin unscaled.
    if (renderMode_ == RenderMode::QUAD) {
        offsetPosition_.x *= stretchFactor_.x;
        offsetPosition_.y *= stretchFactor_.y;
    }
    const float x1 = offsetPosition_.x + rect.origin.x;
    const float y1 = offsetPosition_.y + rect.origin.y;
    setCorners(outQuad, x1, y1, x1 + rect.size.width, y1 + rect.size.height, 0.0f);
}

// ---- nine-slice

void Sprite::setCenterRectNormalized(const Rect& rectTopLeft)
{
    // Only plain and nine-slice quads can be sliced; batched and polygon sprites ignore the call.
    if (renderMode_ != RenderMode::QUAD && renderMode_ != RenderMode::NINE_SLICE) {
        return;
    }
    // A centre without width or height cannot be stretched: the factor would divide by zero.
    if (!(rectTopLeft.size.width > 0.0f) || !(rectTopLeft.size.height > 0.0f)) {
        log("Sprite::setCenterRectNormalized: refused centre rect of size %g x %g",
            rectTopLeft.size.width, rectTopLeft.size.height);
        return;
    }
    // The argument is measured from the top-left and stored from the bottom-left: origin y 0.2 and
    // height 0.5 become y = 1 - 0.2 - 0.5 = 0.3.
    const Rect stored(rectTopLeft.origin.x,
                      1.0f - rectTopLeft.origin.y - rectTopLeft.size.height,
                      rectTopLeft.size.width, rectTopLeft.size.height);
    if (stored.equals(centerRect_)) {
        return;
    }
    centerRect_ = stored;
    // Slicing the whole rect is the same as plain quad drawing, so the grid is freed. Entering
    // nine-slice from QUAD allocates the grid, and an existing grid is reused.
    if (centerRect_.equals(kNoSlicing)) {
        renderMode_ = RenderMode::QUAD;
        freeSliceBuffers();
    } else if (renderMode_ != RenderMode::NINE_SLICE) {
        renderMode_ = RenderMode::NINE_SLICE;
        allocateSliceBuffers();
    }
    // A new centre changes the stretch factor and every cell, and updateColor recolours the mesh
    // the sprite now uses.
    computeStretchFactor();
    rebuildGeometry();
    updateColor();
}

Rect Sprite::getCenterRectNormalized() const
{
    // Undoes the conversion made in setCenterRectNormalized, returning to a top-left origin.
    return Rect(centerRect_.origin.x, 1.0f - centerRect_.origin.y - centerRect_.size.height,
                centerRect_.size.width, centerRect_.size.height);
}

// Converts a point rect to fractions of the texture rect: with a 90 x 60 rect, (30, 20, 30, 20)
// becomes (1/3, 1/3, 1/3, 1/3). The call is dropped when there is no untrimmed size or the rect
// lacks a positive size, which avoids a division by zero.
void Sprite::setCenterRect(const Rect& rectInPoints)
{
    if (renderMode_ != RenderMode::QUAD && renderMode_ != RenderMode::NINE_SLICE) {
        return;
    }
    if (untrimmedSize_.equals(Size()) || !(rect_.size.width > 0.0f) ||
        !(rect_.size.height > 0.0f)) {
        return;
    }
    const float w = rect_.size.width;
    const float h = rect_.size.height;
    setCenterRectNormalized(Rect(rectInPoints.origin.x / w, rectInPoints.origin.y / h,
                                 rectInPoints.size.width / w, rectInPoints.size.height / h));
}

Rect Sprite::getCenterRect() const
{
    const Rect n = getCenterRectNormalized();
    const float w = rect_.size.width;
    const float h = rect_.size.height;
    return Rect(n.origin.x * w, n.origin.y * h, n.size.width * w, n.size.height * h);
}

// Allocates zero-filled grid storage. The index pattern is fixed and written only here, while
// rebuildNineSlice rewrites just the vertices. rebuildNineSlice does nothing while either buffer
// is null.
void Sprite::allocateSliceBuffers()
{
    freeSliceBuffers();
    sliceVertices_ =
        static_cast<V3F_C4B_T2F*>(std::calloc(kSliceVertexCount, sizeof(V3F_C4B_T2F)));
    sliceIndices_ = static_cast<GLushort*>(std::calloc(kSliceIndexCount, sizeof(GLushort)));
    if (sliceVertices_ == nullptr || sliceIndices_ == nullptr) {
        return;
    }
    // Two triangles per cell over the 4 x 4 grid, row 0 at the bottom.
    for (int cell = 0; cell < 9; ++cell) {
        // A cell's bottom-left grid vertex is row * 4 + column, which 4 * cell / 3 yields with
        // integer division: cell 4 gives 5 and cell 8 gives 10. The six indices form the triangles
        // (tl, bl, tr) and (br, tr, bl), with tl and tr one grid row up at base + 4 and base + 5.
        const auto base = static_cast<GLushort>(4 * cell / 3);
        GLushort* out = sliceIndices_ + cell * 6;
        out[0] = base + 4;
        out[1] = base;
        out[2] = base + 5;
        out[3] = base + 1;
        out[4] = base + 5;
        out[5] = base;
    }
}

void Sprite::freeSliceBuffers()
{
    if (sliceVertices_ != nullptr || sliceIndices_ != nullptr) {
        // The mesh may still view the grid.
        if (!mesh_.ownsData() && mesh_.getTriangles().verts == sliceVertices_) {
            // Repointing the mesh at quad_ before the free keeps draw from reading released
            // vertices; a mesh that owns its data is left alone.
            mesh_.setQuad(&quad_);
        }
    }
    std::free(sliceVertices_);
    std::free(sliceIndices_);
    sliceVertices_ = nullptr;
    sliceIndices_ = nullptr;
}

// Lays out the 3 x 3 cells: the borders keep their texture size, while the centre row and column
// stretch by stretchFactor_. Each corner cell starts as a copy of quad_, so it keeps the current
// colours. Its texture and vertex coordinates are set for the cell, and it is then stored in the
// grid that mesh_ is given.
void Sprite::rebuildNineSlice()
{
    if (sliceVertices_ == nullptr || sliceIndices_ == nullptr) {
        return;
    }
    const float x = rect_.origin.x;
    const float y = rect_.origin.y;
    const float w = rect_.size.width;
    const float h = rect_.size.height;
    const float cx = centerRect_.origin.x;
    const float cy = centerRect_.origin.y;
    const float cw = centerRect_.size.width;
    const float ch = centerRect_.size.height;

    // Texture rects of the cells, points; texture y grows downward.
    const float texColX[3] = {x, x + cx * w, x + (cx + cw) * w};
    const float texColW[3] = {cx * w, cw * w, (1.0f - cx - cw) * w};
    // Row 0 is the bottom cell but has the largest texture y: with y = 0, h = 90 and cy = ch =
    // 1/3, the rows start at 60, 30 and 0.
    const float texRowY[3] = {y + (1.0f - cy) * h, y + (1.0f - cy - ch) * h, y};
    const float texRowH[3] = {cy * h, ch * h, (1.0f - cy - ch) * h};
    // For a rotated rect the cell offsets swap axes, with row offsets running along texture x and
    // column offsets along texture y.
    const float rotRowX[3] = {0.0f, cy * h, (cy + ch) * h};
    const float rotColY[3] = {0.0f, cx * w, (cx + cw) * w};

    // Vertex rects of the cells, sprite space.
    const Size& content = getContentSize();
    float left = cx * w;
    float right = (1.0f - cx - cw) * w;
    float bottom = cy * h;
    float top = (1.0f - cy - ch) * h;
    const float centreW = stretchFactor_.x * cw * w;
    const float centreH = stretchFactor_.y * ch * h;
    // Content narrower than both borders shrinks each border to half the content, so borders of 30
    // + 30 at width 40 become 20 each. The centre then has zero width, because
    // computeStretchFactor clamped its negative factor.
    if (content.width < left + right) {
        left = right = content.width / 2.0f;
    }
    if (content.height < bottom + top) {
        bottom = top = content.height / 2.0f;
    }
    const float colW[3] = {left, centreW, right};
    const float rowH[3] = {bottom, centreH, top};
    float colX[3] = {0.0f, left, left + centreW};
    // Flipping reverses the cell order along that axis, so the left border moves to the right
    // edge.
    if (flippedX_) {
        colX[0] = right + centreW;
        colX[1] = right;
        colX[2] = 0.0f;
    }
    float rowY[3] = {0.0f, bottom, bottom + centreH};
    if (flippedY_) {
        rowY[0] = top + centreH;
        rowY[1] = top;
        rowY[2] = 0.0f;
    }

    // The four corner cells between them cover all 16 grid vertices.
    const int corners[4] = {0, 2, 6, 8};
    for (int cell : corners) {
        const int row = cell / 3;
        const int col = cell % 3;
        const Rect textureRect =
            rotated_ ? Rect(x + rotRowX[row], y + rotColY[col], texColW[col], texRowH[row])
                     : Rect(texColX[col], texRowY[row], texColW[col], texRowH[row]);
        V3F_C4B_T2F_Quad quad = quad_;
        setTextureCoords(textureRect, &quad);
        setVertexCoords(Rect(colX[col], rowY[row], colW[col], rowH[row]), &quad);
        copySliceCorner(cell, quad);
    }
    TrianglesCommand::Triangles grid;
    grid.verts = sliceVertices_;
    grid.indices = sliceIndices_;
    grid.vertCount = kSliceVertexCount;
    grid.indexCount = kSliceIndexCount;
    mesh_.setTriangles(grid);
}

void Sprite::copySliceCorner(int cell, const V3F_C4B_T2F_Quad& quad)
{
    int target = cell;
    if (flippedX_) {
        // Flips also mirror the grid slot: 0 with 2 and 6 with 8 horizontally, 0 with 6 and 2 with
        // 8 vertically. This matches the mirrored positions from rebuildNineSlice, so the fixed
        // index list still joins neighbouring vertices.
        target += (target % 3 == 0) ? 2 : -2;
    }
    if (flippedY_) {
        target += (target / 3 == 0) ? 6 : -6;
    }
    // Uses the same row * 4 + column base as the index pattern: slots 0, 2, 6 and 8 give bases 0,
    // 2, 8 and 10.
    const int base = 4 * target / 3;
    sliceVertices_[base] = quad.bl;
    sliceVertices_[base + 1] = quad.br;
    sliceVertices_[base + 4] = quad.tl;
    sliceVertices_[base + 5] = quad.tr;
}

// ---- frames

void Sprite::setSpriteFrameByName(const std::string& name)
{
    // An empty name is ignored silently; an unknown one is logged and the current frame is kept.
    if (name.empty()) {
        return;
    }
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (frame == nullptr) {
        log("Sprite::setSpriteFrameByName: unknown frame %s", name.c_str());
        return;
    }
    setSpriteFrame(frame);
}

// Applies a frame in full. It retains the frame, takes its offset and texture, and sets the rect
// with the frame's original size. It then overlays the frame's polygon mesh, anchor point and
// centre rect where the frame has them. A null frame is logged and ignored.
void Sprite::setSpriteFrame(SpriteFrame* frame)
{
    if (frame == nullptr) {
        log("Sprite::setSpriteFrame: no frame given");
        return;
    }
    // Reapplying the frame already held skips the retain swap but still refreshes everything
    // below.
    if (frame != spriteFrame_) {
        frame->retain();
        if (spriteFrame_ != nullptr) {
            spriteFrame_->release();
        }
        spriteFrame_ = frame;
    }
    unflippedOffset_ = frame->getOffset();
    Texture2D* texture = frame->getTexture();
    if (texture != texture_) {
        setTexture(texture);
    }
    // A frame without a mesh after one with a mesh shows its rect, not the old mesh.
    if (renderMode_ == RenderMode::POLYGON && !frame->hasPolygonMesh()) {
        renderMode_ = RenderMode::QUAD;
    }
    rotated_ = frame->isRotated();
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
    // The frame's mesh replaces any slice grid. It arrives unflipped, so the current flips are
    // reapplied to its vertices and the current colour is written into them.
    if (frame->hasPolygonMesh()) {
        freeSliceBuffers();
        mesh_ = frame->getPolygonMesh();
        renderMode_ = RenderMode::POLYGON;
        if (flippedX_) {
            flipX();
        }
        if (flippedY_) {
            flipY();
        }
        updateColor();
    }
    if (frame->hasAnchorPoint()) {
        setAnchorPoint(frame->getAnchorPoint());
    }
    // The centre rect is applied after setTextureRect because it is converted using the new rect_
    // size.
    if (frame->hasCenterRect()) {
        setCenterRect(frame->getCenterRect());
    }
}

SpriteFrame* Sprite::getSpriteFrame() const
{
    if (spriteFrame_ != nullptr) {
        return spriteFrame_;
    }
    // Without a retained frame, builds a new one that describes the current texture, rect, offset
    // and untrimmed size, converted from points to pixels by the content scale factor.
    const float f = contentScaleFactor();
    return SpriteFrame::createWithTexture(
        texture_,
        Rect(rect_.origin.x * f, rect_.origin.y * f, rect_.size.width * f, rect_.size.height * f),
        rotated_, Vec2(unflippedOffset_.x * f, unflippedOffset_.y * f),
        Size(untrimmedSize_.width * f, untrimmedSize_.height * f));
}

// Compares the frame's rect, texture GL name and offset with the sprite's; a missing texture on
// either side counts as name 0.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const
{
    if (frame == nullptr) {
        return false;
    }
    Texture2D* frameTexture = frame->getTexture();
    const GLuint frameName = frameTexture != nullptr ? frameTexture->getName() : 0;
    const GLuint ownName = texture_ != nullptr ? texture_->getName() : 0;
    return frame->getRect().equals(rect_) && frameName == ownName &&
           frame->getOffset().equals(unflippedOffset_);
}

void Sprite::setDisplayFrameWithAnimationName(const std::string& animationName,
                                              int64_t frameIndex)
{
    if (animationName.empty()) {
        return;
    }
    Animation* animation = AnimationCache::getInstance()->getAnimation(animationName);
    if (animation == nullptr) {
        log("Sprite::setDisplayFrameWithAnimationName: unknown animation %s",
            animationName.c_str());
        return;
    }
    const Vector<AnimationFrame*>& frames = animation->getFrames();
    // The index is checked against the frame count before use, so a negative or past-the-end index
    // is logged and changes nothing.
    if (frameIndex < 0 || frameIndex >= static_cast<int64_t>(frames.size())) {
        log("Sprite::setDisplayFrameWithAnimationName: animation %s has no frame %lld",
            animationName.c_str(), static_cast<long long>(frameIndex));
        return;
    }
    setSpriteFrame(frames.at(frameIndex)->getSpriteFrame());
}

// ---- flips

void Sprite::setFlippedX(bool flippedX)
{
    // flipX mirrors polygon vertices in place, so running it again for an unchanged state would
    // undo the flip.
    if (flippedX_ == flippedX) {
        return;
    }
    flippedX_ = flippedX;
    flipX();
}

void Sprite::setFlippedY(bool flippedY)
{
    if (flippedY_ == flippedY) {
        return;
    }
    flippedY_ = flippedY;
    flipY();
}

// Applies the current flip state. Batched sprites defer through the dirty flag to updateTransform,
// whose texture coordinates read flippedX_. Quads and nine-slices are rebuilt. Polygon vertices
// are mirrored in place about the content width, so x = 10 at width 100 becomes 90, and each call
// toggles them.
void Sprite::flipX()
{
    if (renderMode_ == RenderMode::BATCHED_QUAD) {
        setDirty(true);
    } else if (renderMode_ == RenderMode::POLYGON) {
        TrianglesCommand::Triangles& triangles = mesh_.getTriangles();
        const float width = getContentSize().width;
        for (int i = 0; i < triangles.vertCount; ++i) {
            triangles.verts[i].vertices.x = width - triangles.verts[i].vertices.x;
        }
    } else {
        rebuildGeometry();
    }
}

// Vertical counterpart of flipX; polygon y is mirrored about the content height.
void Sprite::flipY()
{
    if (renderMode_ == RenderMode::BATCHED_QUAD) {
        setDirty(true);
    } else if (renderMode_ == RenderMode::POLYGON) {
        TrianglesCommand::Triangles& triangles = mesh_.getTriangles();
        const float height = getContentSize().height;
        for (int i = 0; i < triangles.vertCount; ++i) {
            triangles.verts[i].vertices.y = height - triangles.verts[i].vertices.y;
        }
    } else {
        rebuildGeometry();
    }
}

// ---- colour and blending

void Sprite::setOpacityModifyRGB(bool modify)
{
    if (opacityModifyRGB_ == modify) {
        return;
    }
    opacityModifyRGB_ = modify;
    updateColor();
}

// Builds one colour from the displayed colour and opacity, premultiplied when opacityModifyRGB_ is
// set, and writes it to every mesh vertex and to quad_. A batched sprite that has an atlas slot
// pushes the quad at once; otherwise it waits for updateTransform through the dirty flag.
void Sprite::updateColor()
{
    Color4B color(displayedColor_, displayedOpacity_);
    if (opacityModifyRGB_) {
        color.r = premultiplied(color.r, displayedOpacity_);
        color.g = premultiplied(color.g, displayedOpacity_);
        color.b = premultiplied(color.b, displayedOpacity_);
    }
    TrianglesCommand::Triangles& triangles = mesh_.getTriangles();
    for (int i = 0; i < triangles.vertCount; ++i) {
        triangles.verts[i].colors = color;
    }
    quad_.bl.colors = color;
    quad_.br.colors = color;
    quad_.tl.colors = color;
    quad_.tr.colors = color;
    if (renderMode_ == RenderMode::BATCHED_QUAD) {
        if (atlasIndex_ != -1 && textureAtlas_ != nullptr) {
            textureAtlas_->updateQuad(&quad_, atlasIndex_);
        } else {
            setDirty(true);
        }
    }
}

// Matches blending to the texture: premultiplied textures get premultiplied blending and
// opacity-scaled vertex colours, other textures get neither. setOpacityModifyRGB recolours only
// when the flag actually changes.
void Sprite::updateBlendFunc()
{
    if (texture_ == nullptr) {
        blendFunc_ = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    } else if (texture_->hasPremultipliedAlpha()) {
        blendFunc_ = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    } else {
        blendFunc_ = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    }
}

// ---- drawing

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    // Nothing is queued without a texture or a renderer; culled sprites are skipped, with the
    // visibility test writing insideBounds_.
    if (texture_ == nullptr || renderer == nullptr) {
        return;
    }
    updateInsideBounds(renderer, transform, flags, &insideBounds_);
    if (!insideBounds_) {
        return;
    }
    // The command is a member that is re-initialised each frame and passed by address, so the
    // sprite must outlive the renderer's processing of it.
    trianglesCommand_.init(getGlobalZOrder(), texture_, getGLProgramState(), blendFunc_,
                           mesh_.getTriangles(), transform, flags);
    renderer->addCommand(&trianglesCommand_);
}

// ---- batch

void Sprite::setBatchNode(SpriteBatchNode* batchNode)
{
    // Entering a batch binds the sprite, switches to BATCHED_QUAD and takes the batch's atlas;
    // transformToBatch_ stays identity until updateTransform computes it.
    if (batchNode != nullptr) {
        bindBatch(batchNode);
        renderMode_ = RenderMode::BATCHED_QUAD;
        transformToBatch_ = Mat4::IDENTITY;
        textureAtlas_ = batchNode->getTextureAtlas();
        return;
    }
    leaveBatch();
    setDirty(false);
}

// Keeps the batch's boundSprites_ set in step with batchNode_: the old batch drops the sprite and
// the new one records it. Rebinding the same batch changes nothing.
void Sprite::bindBatch(SpriteBatchNode* batchNode)
{
    if (batchNode_ == batchNode) {
        return;
    }
    if (batchNode_ != nullptr) {
        batchNode_->boundSprites_.erase(this);
    }
    batchNode_ = batchNode;
    if (batchNode_ != nullptr) {
        batchNode_->boundSprites_.insert(this);
    }
}

void Sprite::leaveBatch()
{
    bindBatch(nullptr);
    // A nine-slice sprite keeps its mode; any other mode returns to QUAD.
    if (renderMode_ != RenderMode::NINE_SLICE) {
        renderMode_ = RenderMode::QUAD;
    }
    atlasIndex_ = -1;
    textureAtlas_ = nullptr;
    recursiveDirty_ = false;
    dirty_ = false;
    // While batched, quad_ held batch-space corners. They are reset to the unstretched local rect
    // at offsetPosition_, and QUAD sprites point mesh_ at quad_ again.
    resetQuadVertices();
    if (renderMode_ == RenderMode::QUAD) {
        mesh_.setQuad(&quad_);
    }
}

void Sprite::resetQuadVertices()
{
    const float x1 = offsetPosition_.x;
    const float y1 = offsetPosition_.y;
    setCorners(&quad_, x1, y1, x1 + rect_.size.width, y1 + rect_.size.height, 0.0f);
}

// Writes this sprite's batch-space quad when it is dirty. A sprite that is invisible, or whose
// sprite parent other than the batch is hidden, collapses its corners to the origin and is marked
// hidden itself, so hiding cascades down a sprite subtree. Otherwise transformToBatch_ chains
// through a sprite parent's own transform, so the parent must have been updated first.
void Sprite::updateTransform()
{
    if (isDirty()) {
        auto* parentSprite = dynamic_cast<Sprite*>(parent_);
        const bool parentIsBatch = parent_ == nullptr || parent_ == batchNode_;
        if (!visible_ ||
            (!parentIsBatch && parentSprite != nullptr && parentSprite->shouldBeHidden_)) {
            quad_.bl.vertices = Vec3();
            quad_.br.vertices = Vec3();
            quad_.tl.vertices = Vec3();
            quad_.tr.vertices = Vec3();
            shouldBeHidden_ = true;
        } else {
            shouldBeHidden_ = false;
            if (parentIsBatch || parentSprite == nullptr) {
                transformToBatch_ = getNodeToParentTransform();
            } else {
                Mat4::multiply(parentSprite->transformToBatch_, getNodeToParentTransform(),
                               &transformToBatch_);
            }
            const float x1 = offsetPosition_.x;
            const float y1 = offsetPosition_.y;
            const float x2 = x1 + rect_.size.width;
            const float y2 = y1 + rect_.size.height;
            // Only the 2D affine part is used: m[0..1] and m[4..5] scale, rotate and skew the
            // corner, m[12..13] translate it, and z comes from positionZ_.
            const float* m = transformToBatch_.m;
            auto corner = [&](float x, float y) {
                return Vec3(m[12] + x * m[0] + y * m[4], m[13] + x * m[1] + y * m[5],
                            positionZ_);
            };
            quad_.bl.vertices = corner(x1, y1);
            quad_.br.vertices = corner(x2, y1);
            quad_.tl.vertices = corner(x1, y2);
            quad_.tr.vertices = corner(x2, y2);
            setTextureCoords(rect_);
        }
        // The quad reaches the atlas only once the sprite has a slot (atlasIndex_ >= 0); both
        // dirty flags are cleared either way.
        if (textureAtlas_ != nullptr && atlasIndex_ >= 0) {
            textureAtlas_->updateQuad(&quad_, atlasIndex_);
        }
        recursiveDirty_ = false;
        setDirty(false);
    }
    Node::updateTransform();
}

// Marks this sprite and each sprite ancestor up to the batch node as needing a child sort,
// stopping at the first non-sprite. The early return does each ancestor's work once and ends the
// walk at the first ancestor already flagged.
void Sprite::setReorderChildDirtyRecursively()
{
    if (reorderChildDirty_) {
        return;
    }
    reorderChildDirty_ = true;
    for (Node* node = parent_; node != nullptr && node != batchNode_; node = node->getParent()) {
        auto* sprite = dynamic_cast<Sprite*>(node);
        if (sprite == nullptr) {
            break;
        }
        sprite->setReorderChildDirtyRecursively();
    }
}

// Sets this sprite's flags to value but marks sprite children dirty regardless, recursing through
// the sprite subtree; non-sprite children are skipped.
void Sprite::setDirtyRecursively(bool value)
{
    recursiveDirty_ = value;
    setDirty(value);
    for (Node* child : children_) {
        if (auto* sprite = dynamic_cast<Sprite*>(child)) {
            sprite->setDirtyRecursively(true);
        }
    }
}

// A sprite already marked recursively dirty is skipped because its subtree was marked too;
// otherwise the sprite and all its sprite descendants are marked.
void Sprite::setDirtyRecursivelyOnChange()
{
    if (recursiveDirty_) {
        return;
    }
    recursiveDirty_ = true;
    setDirty(true);
    if (!children_.empty()) {
        setDirtyRecursively(true);
    }
}

// ---- children

void Sprite::addChild(Node* child, int localZOrder, int tag)
{
    // A batched sprite refuses null children and those its batch rejects. wasOrdered is read
    // before Node::addChild raises reorderChildDirty_.
    if (renderMode_ == RenderMode::BATCHED_QUAD && !acceptsBatchedChild(child)) {
        return;
    }
    const bool wasOrdered = !reorderChildDirty_;
    Node::addChild(child, localZOrder, tag);
    joinBatch(child, wasOrdered);
}

void Sprite::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (renderMode_ == RenderMode::BATCHED_QUAD && !acceptsBatchedChild(child)) {
        return;
    }
    const bool wasOrdered = !reorderChildDirty_;
    Node::addChild(child, localZOrder, name);
    joinBatch(child, wasOrdered);
}

bool Sprite::acceptsBatchedChild(Node* child) const
{
    if (child == nullptr) {
        return false;
    }
    return batchNode_ == nullptr || batchNode_->acceptsSprite(child, "Sprite::addChild");
}

// Registers a child with the batch's atlas only if it really became this batched sprite's child;
// the cast relies on the batch's acceptsSprite check made in addChild.
void Sprite::joinBatch(Node* child, bool wasOrdered)
{
    if (renderMode_ != RenderMode::BATCHED_QUAD || batchNode_ == nullptr || child == nullptr ||
        child->getParent() != this) {
        return;
    }
    batchNode_->appendChild(static_cast<Sprite*>(child));
    if (wasOrdered) {
        // Node::addChild raised the flag on this sprite only; the ancestors need it too.
        reorderChildDirty_ = false;
        // The flag is cleared first because setReorderChildDirtyRecursively returns at once when
        // it is already set.
        setReorderChildDirtyRecursively();
    }
}

void Sprite::removeChild(Node* child, bool cleanup)
{
    // A null or foreign child goes straight to Node; the atlas is touched only for this sprite's
    // own children.
    if (child == nullptr || child->getParent() != this) {
        Node::removeChild(child, cleanup);
        return;
    }
    if (renderMode_ == RenderMode::BATCHED_QUAD && batchNode_ != nullptr) {
        if (auto* sprite = dynamic_cast<Sprite*>(child)) {
            batchNode_->removeSpriteFromAtlas(sprite);
        }
    }
    Node::removeChild(child, cleanup);
}

void Sprite::removeAllChildrenWithCleanup(bool cleanup)
{
    if (renderMode_ == RenderMode::BATCHED_QUAD && batchNode_ != nullptr) {
        // The atlas removals walk a copy of the child list, so changes to children_ during the
        // loop cannot disturb it; Node then detaches the children.
        const Vector<Node*> snapshot = children_;
        for (Node* child : snapshot) {
            if (auto* sprite = dynamic_cast<Sprite*>(child)) {
                batchNode_->removeSpriteFromAtlas(sprite);
            }
        }
    }
    Node::removeAllChildrenWithCleanup(cleanup);
}

void Sprite::reorderChild(Node* child, int localZOrder)
{
    if (child == nullptr || child->getParent() != this) {
        Node::reorderChild(child, localZOrder);
        return;
    }
    // Only the first reorder before a sort propagates the flag and tells the batch to reorder.
    if (renderMode_ == RenderMode::BATCHED_QUAD && !reorderChildDirty_) {
        setReorderChildDirtyRecursively();
        if (batchNode_ != nullptr) {
            batchNode_->setReorderBatch(true);
        }
    }
    Node::reorderChild(child, localZOrder);
}

void Sprite::sortAllChildren()
{
    // Sorts only when flagged. In a batch, every child also sorts its own children; then the flag
    // clears.
    if (!reorderChildDirty_) {
        return;
    }
    sortByOrderingKey(children_);
    if (renderMode_ == RenderMode::BATCHED_QUAD) {
        for (Node* child : children_) {
            child->sortAllChildren();
        }
    }
    reorderChildDirty_ = false;
}

// ---- geometry setters

void Sprite::setScaleX(float scaleX)
{
    // Each transform setter below marks this sprite and its sprite descendants dirty after the
    // Node change, so updateTransform recomputes their batch-space quads.
    Node::setScaleX(scaleX);
    setDirtyRecursivelyOnChange();
}

void Sprite::setScaleY(float scaleY)
{
    Node::setScaleY(scaleY);
    setDirtyRecursivelyOnChange();
}

void Sprite::setScale(float scale)
{
    Node::setScale(scale);
    setDirtyRecursivelyOnChange();
}

void Sprite::setScale(float scaleX, float scaleY)
{
    Node::setScale(scaleX, scaleY);
    setDirtyRecursivelyOnChange();
}

void Sprite::setPosition(const Vec2& position)
{
    Node::setPosition(position);
    setDirtyRecursivelyOnChange();
}

void Sprite::setPosition(float x, float y)
{
    Node::setPosition(x, y);
    setDirtyRecursivelyOnChange();
}

void Sprite::setPositionZ(float positionZ)
{
    Node::setPositionZ(positionZ);
    setDirtyRecursivelyOnChange();
}

void Sprite::setSkewX(float skewX)
{
    Node::setSkewX(skewX);
    setDirtyRecursivelyOnChange();
}

void Sprite::setSkewY(float skewY)
{
    Node::setSkewY(skewY);
    setDirtyRecursivelyOnChange();
}

void Sprite::setAnchorPoint(const Vec2& anchorPoint)
{
    Node::setAnchorPoint(anchorPoint);
    setDirtyRecursivelyOnChange();
}

void Sprite::setVisible(bool visible)
{
    Node::setVisible(visible);
    setDirtyRecursivelyOnChange();
}

void Sprite::setRotation(float rotation)
{
    Node::setRotation(rotation);
    setDirtyRecursivelyOnChange();
}

void Sprite::setRotationSkewX(float rotationX)
{
    Node::setRotationSkewX(rotationX);
    setDirtyRecursivelyOnChange();
}

void Sprite::setRotationSkewY(float rotationY)
{
    Node::setRotationSkewY(rotationY);
    setDirtyRecursivelyOnChange();
}

void Sprite::setIgnoreAnchorPointForPosition(bool ignore)
{
    Node::setIgnoreAnchorPointForPosition(ignore);
}

}  // namespace engine
