#pragma once

#include "engine/renderer/BatchCommand.h"
#include "engine/renderer/Types.h"
#include "engine/scene/BlendProtocol.h"
#include "engine/scene/Node.h"

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace engine {

class Sprite;
class Texture2D;
class TextureAtlas;

// Draws every sprite below it, all cut from one texture, with one render command: each
// sprite owns a quad slot in the node's atlas, and the slots are kept in drawing order.
// Children must be sprites of the node's texture (and their children likewise); others are
// refused with a log line. Main thread only.
class SpriteBatchNode : public Node, public TextureProtocol {
public:
    static constexpr int64_t kDefaultCapacity = 29;

    static SpriteBatchNode* create(const std::string& imageFile,
                                   int64_t capacity = kDefaultCapacity);
    static SpriteBatchNode* createWithTexture(Texture2D* texture,
                                              int64_t capacity = kDefaultCapacity);

    std::string getDescription() const override;

    using Node::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int localZOrder) override;
    void sortAllChildren() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;

    // A null texture is refused.
    void setTexture(Texture2D* texture) override;
    Texture2D* getTexture() const override;
    void setBlendFunc(const BlendFunc& blendFunc) override { blendFunc_ = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return blendFunc_; }

    TextureAtlas* getTextureAtlas() const { return textureAtlas_; }
    // Every sprite with a slot through the child tree, in slot order.
    const std::vector<Sprite*>& getDescendants() const { return descendants_; }
    void reserveAtlasCapacity(int64_t capacity);
    // Gives a sprite a slot without making it a child (letters of a label).
    void insertSpriteQuad(Sprite* sprite, int64_t index);
    void setReorderBatch(bool reorder) { reorderChildDirty_ = reorder; }

    // Used by batched sprites for their own children.
    // True when the node and its whole subtree are sprites of this node's texture; logs the
    // refusal under the caller's name otherwise.
    bool acceptsSprite(const Node* node, const char* operation) const;
    // Gives the sprite and its sprite children slots at the end of the atlas.
    void appendChild(Sprite* sprite);
    // Takes the sprite's and its children's quads out of the atlas.
    void removeSpriteFromAtlas(Sprite* sprite);

    bool init() override;
    virtual bool initWithTexture(Texture2D* texture, int64_t capacity = kDefaultCapacity);
    virtual bool initWithFile(const std::string& imageFile, int64_t capacity = kDefaultCapacity);

protected:
    SpriteBatchNode();
    ~SpriteBatchNode() override;

    void updateBlendFunc();

private:
    // Grows the atlas to floor((capacity + 1) x 4 / 3); false when it could not.
    bool increaseAtlasCapacity();
    // Slots in drawing order: after the children of negative z, before the others.
    void renumberSprite(Sprite* sprite, int64_t* index);
    void placeAt(Sprite* sprite, int64_t* index);
    void swapSlots(Sprite* sprite, int64_t oldIndex, int64_t newIndex);
    void addChildToBatch(Node* child, bool added);
    // Called by a sprite's destructor while it still points at this node.
    void forgetSprite(Sprite* sprite);

    friend class Sprite;

    TextureAtlas* textureAtlas_ = nullptr;  // owned (a retained Ref)
    BlendFunc blendFunc_ = BlendFunc::ALPHA_PREMULTIPLIED;
    BatchCommand batchCommand_;
    std::vector<Sprite*> descendants_;  // weak: the child tree retains them
    // weak: every sprite whose batch node is this one (the descendants, and any sprite lent a
    // slot by insertSpriteQuad); kept by Sprite::bindBatch, so either side may go first.
    std::unordered_set<Sprite*> boundSprites_;
};

}  // namespace engine
