/*
 * Groups sprites that share one texture in a single texture atlas, so that one batch command draws
 * them all. A sprite enters through addChild, which checks that its whole subtree uses the atlas
 * texture; appendChild then gives the sprite and each sprite below it a slot, recording them in
 * descendants_, whose positions equal the sprites' atlas indices. Removal shifts the later indices
 * down. After a z-order change, sortAllChildren renumbers the slots by swapping quads. visit sorts
 * the children, then draw asks them to update and queues one command. The destructor detaches
 * every sprite in boundSprites_.
 */
#include "engine/scene/SpriteBatchNode.h"

#include "engine/foundation/Director.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtils.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/AtlasTexture.h"
#include "engine/scene/Sprite.h"

#include <algorithm>
#include <new>
#include <utility>

namespace engine {

// Returns an autoreleased node, or null when allocation or initWithFile fails; deleting a null
// pointer does nothing.
SpriteBatchNode* SpriteBatchNode::create(const std::string& imageFile, int64_t capacity)
{
    auto* node = new (std::nothrow) SpriteBatchNode();
    if (node != nullptr && node->initWithFile(imageFile, capacity)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, int64_t capacity)
{
    auto* node = new (std::nothrow) SpriteBatchNode();
    if (node != nullptr && node->initWithTexture(texture, capacity)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

SpriteBatchNode::SpriteBatchNode() = default;

SpriteBatchNode::~SpriteBatchNode()
{
    // The children are let go of only after this body, and a caller may hold any sprite that
    // points here: none may keep this node or its atlas once they are freed.
    const std::vector<Sprite*> bound(boundSprites_.begin(), boundSprites_.end());
    // Walks a snapshot, so the loop is unaffected if leaving the batch takes a sprite off
    // boundSprites_.
    for (Sprite* sprite : bound) {
        sprite->leaveBatch();
    }
    descendants_.clear();
    if (textureAtlas_ != nullptr) {
        textureAtlas_->release();
    }
}

bool SpriteBatchNode::init()
{
    auto* texture = new (std::nothrow) Texture2D();
    if (texture == nullptr) {
        return false;
    }
    texture->autorelease();
    // A capacity of 0 is raised to kDefaultCapacity by initWithTexture.
    return initWithTexture(texture, 0);
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, int64_t capacity)
{
    if (texture == nullptr) {
        log("SpriteBatchNode::initWithTexture: no texture");
        return false;
    }
    // The blend function comes from the texture before any atlas exists, so it is set even when
    // the atlas step fails.
    blendFunc_ = atlastexture::blendFuncFor(texture);
    if (capacity < 1) {
        capacity = kDefaultCapacity;
    }
    if (!atlastexture::replaceAtlas(textureAtlas_, texture, capacity)) {
        return false;
    }
    // A second init replaces the atlas under sprites already batched here.
    for (Sprite* sprite : boundSprites_) {
        sprite->textureAtlas_ = textureAtlas_;
    }
    updateBlendFunc();
    // Reserves room in children_ and descendants_ for the capacity, so adding up to that many
    // sprites does not reallocate them.
    children_.reserve(capacity);
    descendants_.reserve(static_cast<size_t>(capacity));
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(
        GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, texture));
    return true;
}

bool SpriteBatchNode::initWithFile(const std::string& imageFile, int64_t capacity)
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    // A missing cache or a failed load gives null, which initWithTexture logs and refuses.
    Texture2D* texture = cache != nullptr ? cache->addImage(imageFile) : nullptr;
    return initWithTexture(texture, capacity);
}

std::string SpriteBatchNode::getDescription() const
{
    return StringUtils::format("<SpriteBatchNode | tag = %d>", getTag());
}

Texture2D* SpriteBatchNode::getTexture() const
{
    return atlastexture::textureOf(textureAtlas_);
}

void SpriteBatchNode::setTexture(Texture2D* texture)
{
    if (atlastexture::replaceTexture(textureAtlas_, texture, "SpriteBatchNode::setTexture")) {
        updateBlendFunc();
    }
}

void SpriteBatchNode::updateBlendFunc()
{
    blendFunc_ = atlastexture::blendFuncFor(getTexture());
}

// ---- children

bool SpriteBatchNode::acceptsSprite(const Node* node, const char* operation) const
{
    // A null node is refused without a log. The texture is compared by pointer, and the check
    // recurses, so a sprite is refused if any descendant uses another texture or is not a sprite.
    if (node == nullptr) {
        return false;
    }
    const auto* sprite = dynamic_cast<const Sprite*>(node);
    if (sprite == nullptr) {
        log("%s: a sprite batch node takes only sprites, not %s", operation,
            node->getDescription().c_str());
        return false;
    }
    if (sprite->getTexture() != getTexture()) {
        log("%s: %s does not use the batch node's texture", operation,
            sprite->getDescription().c_str());
        return false;
    }
    for (const Node* child : sprite->getChildren()) {
        if (!acceptsSprite(child, operation)) {
            return false;
        }
    }
    return true;
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, int tag)
{
    if (!acceptsSprite(child, "SpriteBatchNode::addChild")) {
        return;
    }
    Node::addChild(child, localZOrder, tag);
    // Slots are given only when the child now has this node as its parent, so a child that
    // Node::addChild did not attach gets none.
    addChildToBatch(child, child->getParent() == this);
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (!acceptsSprite(child, "SpriteBatchNode::addChild")) {
        return;
    }
    Node::addChild(child, localZOrder, name);
    addChildToBatch(child, child->getParent() == this);
}

void SpriteBatchNode::addChildToBatch(Node* child, bool added)
{
    if (added) {
        appendChild(static_cast<Sprite*>(child));
    }
}

bool SpriteBatchNode::increaseAtlasCapacity()
{
    // Grows by about a third: a capacity of 29 becomes (29 + 1) * 4 / 3 = 40, and a capacity of 0
    // becomes 1.
    const int64_t capacity = (textureAtlas_->getCapacity() + 1) * 4 / 3;
    if (!textureAtlas_->resizeCapacity(capacity)) {
        log("SpriteBatchNode::increaseAtlasCapacity: cannot grow the atlas to %lld quads",
            static_cast<long long>(capacity));
        return false;
    }
    return true;
}

void SpriteBatchNode::appendChild(Sprite* sprite)
{
    if (sprite == nullptr || textureAtlas_ == nullptr) {
        return;
    }
    // Makes the next sortAllChildren renumber the slots in z order.
    reorderChildDirty_ = true;
    sprite->setBatchNode(this);
    sprite->setDirty(true);
    // When the atlas is full and cannot grow, the sprite is unbound and gets no slot, and its
    // children are never reached.
    if (textureAtlas_->getTotalQuads() == textureAtlas_->getCapacity() &&
        !increaseAtlasCapacity()) {
        sprite->setBatchNode(nullptr);
        return;
    }
    descendants_.push_back(sprite);
    // New sprites go to the end: with 3 descendants, the new sprite gets index 3, so descendants_
    // positions keep matching atlas indices.
    const auto index = static_cast<int64_t>(descendants_.size() - 1);
    sprite->setAtlasIndex(index);
    const V3F_C4B_T2F_Quad quad = sprite->getQuad();
    textureAtlas_->insertQuad(&quad, index);
    // Children follow their parent, so a subtree fills consecutive slots in depth-first order.
    for (Node* child : sprite->getChildren()) {
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) {
            appendChild(childSprite);
        }
    }
}

void SpriteBatchNode::removeSpriteFromAtlas(Sprite* sprite)
{
    if (sprite == nullptr || textureAtlas_ == nullptr) {
        return;
    }
    const int64_t index = sprite->getAtlasIndex();
    // An index outside the atlas, such as -1 for a sprite that has no slot, removes no quad.
    if (index >= 0 && index < textureAtlas_->getTotalQuads()) {
        textureAtlas_->removeQuadAtIndex(index);
    }
    sprite->setBatchNode(nullptr);
    auto it = std::find(descendants_.begin(), descendants_.end(), sprite);
    if (it != descendants_.end()) {
        // Moves each later sprite down one, so that stored indices match positions after the
        // erase: removing index 2 of 5 gives the former 3 and 4 the indices 2 and 3.
        for (auto later = it + 1; later != descendants_.end(); ++later) {
            (*later)->setAtlasIndex((*later)->getAtlasIndex() - 1);
        }
        descendants_.erase(it);
    }
    for (Node* child : sprite->getChildren()) {
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) {
            removeSpriteFromAtlas(childSprite);
        }
    }
}

void SpriteBatchNode::forgetSprite(Sprite* sprite)
{
    // Only a sprite given its slots by appendChild owns one; a sprite lent a slot by
    // insertSpriteQuad (a label's reused letter) leaves the quads it wrote to their owner.
    if (std::find(descendants_.begin(), descendants_.end(), sprite) != descendants_.end()) {
        removeSpriteFromAtlas(sprite);
    }
    sprite->bindBatch(nullptr);
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup)
{
    if (child == nullptr) {
        return;
    }
    // Only a direct child of this node frees atlas slots here; Node::removeChild is still called
    // for any child.
    if (child->getParent() == this) {
        if (auto* sprite = dynamic_cast<Sprite*>(child)) {
            removeSpriteFromAtlas(sprite);
        }
    }
    Node::removeChild(child, cleanup);
}

void SpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup)
{
    // Every sprite is unbound first, then the atlas is emptied in one call instead of removing the
    // quads one by one.
    for (Sprite* sprite : descendants_) {
        sprite->setBatchNode(nullptr);
    }
    Node::removeAllChildrenWithCleanup(cleanup);
    descendants_.clear();
    if (textureAtlas_ != nullptr) {
        textureAtlas_->removeAllQuads();
    }
}

void SpriteBatchNode::reorderChild(Node* child, int localZOrder)
{
    // Returns without work when the z-order is unchanged.
    if (child == nullptr || localZOrder == child->getLocalZOrder()) {
        return;
    }
    Node::reorderChild(child, localZOrder);
}

void SpriteBatchNode::sortAllChildren()
{
    // Does nothing until a child has been added, so an unchanged batch keeps its slot order.
    if (!reorderChildDirty_) {
        return;
    }
    sortByOrderingKey(children_);
    for (Node* child : children_) {
        child->sortAllChildren();
    }
    // Slots are handed out again from 0 in the sorted order of the children and their descendants.
    int64_t index = 0;
    for (Node* child : children_) {
        if (auto* sprite = dynamic_cast<Sprite*>(child)) {
            renumberSprite(sprite, &index);
        }
    }
    reorderChildDirty_ = false;
}

// A sprite takes its slot just before its first child with a z-order of 0 or more. For children at
// -1, 0 and 2 with the next index n: the -1 child gets n, the sprite n + 1, and the others n + 2
// and n + 3. If every child is negative, the sprite comes after all of them.
void SpriteBatchNode::renumberSprite(Sprite* sprite, int64_t* index)
{
    const Vector<Node*>& children = sprite->getChildren();
    if (children.empty()) {
        placeAt(sprite, index);
        return;
    }
    bool placed = false;
    for (Node* child : children) {
        if (!placed && child->getLocalZOrder() >= 0) {
            placeAt(sprite, index);
            placed = true;
        }
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) {
            renumberSprite(childSprite, index);
        }
    }
    if (!placed) {
        placeAt(sprite, index);
    }
}

void SpriteBatchNode::placeAt(Sprite* sprite, int64_t* index)
{
    const int64_t oldIndex = sprite->getAtlasIndex();
    sprite->setAtlasIndex(*index);
    if (oldIndex != *index) {
        // Only a change of index moves any quad.
        swapSlots(sprite, oldIndex, *index);
    }
    ++*index;
}

// Trades quads and descendants_ entries with the sprite that held newIndex, and that sprite takes
// oldIndex, so positions and stored indices stay equal.
void SpriteBatchNode::swapSlots(Sprite* sprite, int64_t oldIndex, int64_t newIndex)
{
    const auto count = static_cast<int64_t>(descendants_.size());
    if (oldIndex < 0 || newIndex < 0 || oldIndex >= count || newIndex >= count) {
        return;
    }
    V3F_C4B_T2F_Quad* quads = textureAtlas_->getQuads();
    std::swap(quads[oldIndex], quads[newIndex]);
    Sprite* other = descendants_[static_cast<size_t>(newIndex)];
    other->setAtlasIndex(oldIndex);
    descendants_[static_cast<size_t>(oldIndex)] = other;
    descendants_[static_cast<size_t>(newIndex)] = sprite;
}

void SpriteBatchNode::reserveAtlasCapacity(int64_t capacity)
{
    // Grows only; a capacity at or below the current one leaves the atlas unchanged.
    if (textureAtlas_ != nullptr && textureAtlas_->getCapacity() < capacity) {
        textureAtlas_->resizeCapacity(capacity);
    }
}

// Lends a slot at the given index without adding the sprite to descendants_, so forgetSprite
// leaves the quad it wrote in place.
void SpriteBatchNode::insertSpriteQuad(Sprite* sprite, int64_t index)
{
    if (sprite == nullptr || textureAtlas_ == nullptr || index < 0) {
        return;
    }
    // Grows until the index is within capacity and at least one slot is free; if growth fails, the
    // sprite is left unbound.
    while (index >= textureAtlas_->getCapacity() ||
           textureAtlas_->getCapacity() == textureAtlas_->getTotalQuads()) {
        if (!increaseAtlasCapacity()) {
            return;
        }
    }
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    const V3F_C4B_T2F_Quad quad = sprite->getQuad();
    textureAtlas_->insertQuad(&quad, index);
    sprite->setDirty(true);
    sprite->updateTransform();
}

// ---- drawing

void SpriteBatchNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    // Queues nothing when there is no atlas, no quad or no renderer.
    if (textureAtlas_ == nullptr || textureAtlas_->getTotalQuads() == 0 || renderer == nullptr) {
        return;
    }
    // Children are not drawn one by one; each is only asked to update, and the single batch
    // command draws the whole atlas.
    for (Node* child : children_) {
        child->updateTransform();
    }
    batchCommand_.init(getGlobalZOrder(), getGLProgram(), blendFunc_, textureAtlas_, transform,
                       flags);
    renderer->addCommand(&batchCommand_);
}

void SpriteBatchNode::visit(Renderer* renderer, const Mat4& parentTransform,
                            uint32_t parentFlags)
{
    if (!visible_) {
        return;
    }
    // Sorting comes before drawing so that the slots follow the current z-order. The children are
    // never visited themselves, and the node draws only when the visiting camera can see it.
    sortAllChildren();
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (isVisitableByVisitingCamera()) {
        director_->pushMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW, modelViewTransform_);
        draw(renderer, modelViewTransform_, flags);
        director_->popMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW);
    }
}

}  // namespace engine
