/*
 * Tracks GL pipeline state so that draws change only what they need. Each StateBlock holds values
 * plus bits marking which differ from the defaults that restore sets: blending on with ONE/ZERO,
 * culling off on the back face, counter-clockwise front faces, depth test on, depth write off,
 * depth function LESS. The default block, built by initialize and released by finalize, mirrors
 * what GL currently holds. Binding first resets any state no bound block sets, then applies each
 * block's values, skipping GL calls the mirror shows are already made. RenderState walks its
 * parent chain so that a child's settings win.
 */
#include "engine/renderer/RenderState.h"

#include <new>
#include <vector>

#include "engine/renderer/GLApi.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Retained.h"
#include "engine/renderer/Texture2D.h"

namespace engine {

namespace {

RenderState::StateBlock* defaultBlock = nullptr;  // retained between initialize and finalize

}  // namespace

RenderState::StateBlock* RenderState::StateBlock::create()
{
    // create hands out an autoreleased block; initialize instead keeps its own reference, and does
    // nothing while that block exists.
    auto* block = new (std::nothrow) StateBlock();
    if (block != nullptr) {
        block->autorelease();
    }
    return block;
}

void RenderState::StateBlock::initialize()
{
    if (defaultBlock == nullptr) {
        defaultBlock = new (std::nothrow) StateBlock();
    }
}

void RenderState::StateBlock::finalize()
{
    if (defaultBlock != nullptr) {
        defaultBlock->release();
        defaultBlock = nullptr;
    }
}

RenderState::StateBlock* RenderState::StateBlock::getDefaultStateBlock()
{
    return defaultBlock;
}

void RenderState::StateBlock::setBit(int64_t bit, bool differsFromDefault)
{
    // A bit means differs from the default, so a field set back to its default clears the bit and
    // bindNoRestore no longer applies it.
    if (differsFromDefault) {
        bits_ |= bit;
    } else {
        bits_ &= ~bit;
    }
}

void RenderState::StateBlock::setBlend(bool enabled)
{
    blendEnabled_ = enabled;
    setBit(RS_BLEND, !enabled);
}

void RenderState::StateBlock::setBlendSrc(GLenum src)
{
    blendSrc_ = src;
    setBit(RS_BLEND_FUNC, !(blendSrc_ == GL_ONE && blendDst_ == GL_ZERO));
}

void RenderState::StateBlock::setBlendDst(GLenum dst)
{
    blendDst_ = dst;
    setBit(RS_BLEND_FUNC, !(blendSrc_ == GL_ONE && blendDst_ == GL_ZERO));
}

void RenderState::StateBlock::setCullFace(bool enabled)
{
    cullFaceEnabled_ = enabled;
    setBit(RS_CULL_FACE, enabled);
}

void RenderState::StateBlock::setCullFaceSide(GLenum side)
{
    cullFaceSide_ = side;
    setBit(RS_CULL_FACE_SIDE, side != GL_BACK);
}

void RenderState::StateBlock::setFrontFace(GLenum winding)
{
    frontFace_ = winding;
    setBit(RS_FRONT_FACE, winding != GL_CCW);
}

void RenderState::StateBlock::setDepthTest(bool enabled)
{
    depthTestEnabled_ = enabled;
    setBit(RS_DEPTH_TEST, !enabled);
}

void RenderState::StateBlock::setDepthWrite(bool enabled)
{
    depthWriteEnabled_ = enabled;
    setBit(RS_DEPTH_WRITE, enabled);
}

void RenderState::StateBlock::setDepthFunction(GLenum func)
{
    depthFunction_ = func;
    setBit(RS_DEPTH_FUNC, func != GL_LESS);
}

void RenderState::StateBlock::restore(int64_t overrideBits)
{
    StateBlock* d = defaultBlock;
    // Only states the mirror marks as off default and no caller block sets are reset. With mirror
    // bits BLEND and DEPTH_FUNC and override DEPTH_FUNC, only blending is re-enabled.
    if (d == nullptr || (d->bits_ & ~overrideBits) == 0) {
        return;
    }
    auto needs = [&](int64_t bit) { return (overrideBits & bit) == 0 && (d->bits_ & bit) != 0; };
    if (needs(RS_BLEND)) {
        gl().enable(GL_BLEND);
        d->blendEnabled_ = true;
        d->bits_ &= ~RS_BLEND;
    }
    if (needs(RS_BLEND_FUNC)) {
        GL::blendFunc(GL_ONE, GL_ZERO);
        d->blendSrc_ = GL_ONE;
        d->blendDst_ = GL_ZERO;
        d->bits_ &= ~RS_BLEND_FUNC;
    }
    if (needs(RS_CULL_FACE)) {
        gl().disable(GL_CULL_FACE);
        d->cullFaceEnabled_ = false;
        d->bits_ &= ~RS_CULL_FACE;
    }
    if (needs(RS_CULL_FACE_SIDE)) {
        gl().cullFace(GL_BACK);
        d->cullFaceSide_ = GL_BACK;
        d->bits_ &= ~RS_CULL_FACE_SIDE;
    }
    if (needs(RS_FRONT_FACE)) {
        gl().frontFace(GL_CCW);
        d->frontFace_ = GL_CCW;
        d->bits_ &= ~RS_FRONT_FACE;
    }
    if (needs(RS_DEPTH_TEST)) {
        gl().enable(GL_DEPTH_TEST);
        d->depthTestEnabled_ = true;
        d->bits_ &= ~RS_DEPTH_TEST;
    }
    if (needs(RS_DEPTH_WRITE)) {
        gl().depthMask(GL_FALSE);
        d->depthWriteEnabled_ = false;
        d->bits_ &= ~RS_DEPTH_WRITE;
    }
    if (needs(RS_DEPTH_FUNC)) {
        gl().depthFunc(GL_LESS);
        d->depthFunction_ = GL_LESS;
        d->bits_ &= ~RS_DEPTH_FUNC;
    }
}

void RenderState::StateBlock::bind()
{
    // This block's own bits are kept out of the reset because bindNoRestore sets them next.
    restore(bits_);
    bindNoRestore();
}

void RenderState::StateBlock::bindNoRestore()
{
    StateBlock* d = defaultBlock;
    if (d == nullptr) {
        return;
    }
    // Each state goes to GL only when this block sets it and the mirror holds another value; the
    // mirror is then updated to match.
    if ((bits_ & RS_BLEND) != 0 && blendEnabled_ != d->blendEnabled_) {
        if (blendEnabled_) {
            gl().enable(GL_BLEND);
        } else {
            gl().disable(GL_BLEND);
        }
        d->blendEnabled_ = blendEnabled_;
    }
    if ((bits_ & RS_BLEND_FUNC) != 0 && (blendSrc_ != d->blendSrc_ || blendDst_ != d->blendDst_)) {
        GL::blendFunc(blendSrc_, blendDst_);
        d->blendSrc_ = blendSrc_;
        d->blendDst_ = blendDst_;
    }
    if ((bits_ & RS_CULL_FACE) != 0 && cullFaceEnabled_ != d->cullFaceEnabled_) {
        if (cullFaceEnabled_) {
            gl().enable(GL_CULL_FACE);
        } else {
            gl().disable(GL_CULL_FACE);
        }
        d->cullFaceEnabled_ = cullFaceEnabled_;
    }
    if ((bits_ & RS_CULL_FACE_SIDE) != 0 && cullFaceSide_ != d->cullFaceSide_) {
        gl().cullFace(cullFaceSide_);
        d->cullFaceSide_ = cullFaceSide_;
    }
    if ((bits_ & RS_FRONT_FACE) != 0 && frontFace_ != d->frontFace_) {
        gl().frontFace(frontFace_);
        d->frontFace_ = frontFace_;
    }
    if ((bits_ & RS_DEPTH_TEST) != 0 && depthTestEnabled_ != d->depthTestEnabled_) {
        if (depthTestEnabled_) {
            gl().enable(GL_DEPTH_TEST);
        } else {
            gl().disable(GL_DEPTH_TEST);
        }
        d->depthTestEnabled_ = depthTestEnabled_;
    }
    if ((bits_ & RS_DEPTH_WRITE) != 0 && depthWriteEnabled_ != d->depthWriteEnabled_) {
        gl().depthMask(depthWriteEnabled_ ? GL_TRUE : GL_FALSE);
        d->depthWriteEnabled_ = depthWriteEnabled_;
    }
    if ((bits_ & RS_DEPTH_FUNC) != 0 && depthFunction_ != d->depthFunction_) {
        gl().depthFunc(depthFunction_);
        d->depthFunction_ = depthFunction_;
    }
    // Marks these states as possibly off default in GL, so a later restore may reset them.
    d->bits_ |= bits_;
}

RenderState::~RenderState()
{
    if (texture_ != nullptr) {
        texture_->release();
    }
    if (state_ != nullptr) {
        state_->release();
    }
}

void RenderState::setTexture(Texture2D* texture)
{
    setRetained(texture_, texture);
}

RenderState::StateBlock* RenderState::getStateBlock()
{
    if (state_ == nullptr) {
        // Built on first use and released with the RenderState; null if allocation fails.
        state_ = new (std::nothrow) StateBlock();
    }
    return state_;
}

void RenderState::bind()
{
    if (texture_ != nullptr) {
        GL::bindTexture2D(texture_->getName());
    }
    std::vector<RenderState*> chain;
    int64_t overrideBits = 0;
    // Every block from this state up through its parents counts as overriding, so restore leaves
    // those states for them to set.
    for (RenderState* node = this; node != nullptr; node = node->parent_) {
        chain.push_back(node);
        if (node->state_ != nullptr) {
            overrideBits |= node->state_->bits_;
        }
    }
    StateBlock::restore(overrideBits);
    // Applied root first, so a child's value for the same state comes last and wins: a parent
    // enabling culling and a child disabling it leaves culling off.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if ((*it)->state_ != nullptr) {
            (*it)->state_->bindNoRestore();
        }
    }
}

}  // namespace engine
