/*
 * Holds quads for one retained texture in a CPU array, an index array sized to the whole capacity,
 * and two GL buffers (quads, indices). Calls that edit quads_ set dirty_, and the next draw
 * uploads the quads only when dirty_ is set, then draws any range with one glDrawElements. When
 * the host has shareable VAOs, the attribute setup is recorded once in vao_; otherwise it is
 * redone on every draw. initWithTexture must succeed first, because it makes the arrays and
 * buffers.
 */
#include "engine/renderer/TextureAtlas.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/foundation/Log.h"
#include "engine/renderer/GLApi.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderHost.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Retained.h"
#include "engine/renderer/Texture2D.h"

namespace engine {

namespace {

constexpr size_t kQuadBytes = sizeof(V3F_C4B_T2F_Quad);
constexpr size_t kIndicesPerQuad = 6;
// Six 16-bit indices take 12 bytes per quad, so quad n's indices start at byte 12 * n.
constexpr size_t kIndexBytesPerQuad = kIndicesPerQuad * sizeof(GLushort);

}  // namespace

TextureAtlas* TextureAtlas::createWithTexture(Texture2D* texture, int64_t capacity)
{
    auto* atlas = new (std::nothrow) TextureAtlas();
    // On success the atlas is autoreleased; on failure it is deleted and null is returned.
    if (atlas != nullptr && atlas->initWithTexture(texture, capacity)) {
        atlas->autorelease();
        return atlas;
    }
    delete atlas;
    return nullptr;
}

TextureAtlas::TextureAtlas() = default;

TextureAtlas::~TextureAtlas()
{
    freeArrays();
    gl().deleteBuffers(2, buffers_);
    // vao_ is only made on the shareable-VAO path.
    if (renderHost().supportsShareableVAO() && vao_ != 0) {
        gl().deleteVertexArrays(1, &vao_);
        GL::bindVAO(0);
    }
    if (texture_ != nullptr) {
        texture_->release();
    }
}

void TextureAtlas::freeArrays()
{
    std::free(quads_);
    std::free(indices_);
    quads_ = nullptr;
    indices_ = nullptr;
}

bool TextureAtlas::initWithTexture(Texture2D* texture, int64_t capacity)
{
    // A capacity above kMaxCapacity (16384 quads) would need vertex indices beyond 16 bits.
    if (capacity < 0 || capacity > kMaxCapacity) {
        log("TextureAtlas::initWithTexture: capacity %lld outside 0..%lld",
            static_cast<long long>(capacity), static_cast<long long>(kMaxCapacity));
        return false;
    }
    totalQuads_ = 0;
    capacity_ = capacity;
    if (texture != nullptr) {
        // Retained before it is stored, so the failure branch below can release it again.
        texture->retain();
    }
    texture_ = texture;
    // At least one slot is allocated, so a capacity of 0 still gets non-null, zeroed arrays.
    quads_ = static_cast<V3F_C4B_T2F_Quad*>(std::calloc(capacity > 0 ? capacity : 1, kQuadBytes));
    indices_ = static_cast<GLushort*>(std::calloc(capacity > 0 ? capacity : 1, kIndexBytesPerQuad));
    if (quads_ == nullptr || indices_ == nullptr) {
        freeArrays();
        if (texture_ != nullptr) {
            texture_->release();
            texture_ = nullptr;
        }
        return false;
    }
    // The indices must be filled before either buffer path uploads them.
    setupIndices();
    if (renderHost().supportsShareableVAO()) {
        setupVBOandVAO();
    } else {
        gl().genBuffers(2, buffers_);
        mapBuffers();
    }
    // Forces the first draw to upload the quads.
    dirty_ = true;
    return true;
}

void TextureAtlas::setTexture(Texture2D* texture)
{
    setRetained(texture_, texture);
}

V3F_C4B_T2F_Quad* TextureAtlas::getQuads()
{
    // Set in advance, because the caller writes through the pointer unseen.
    dirty_ = true;
    return quads_;
}

void TextureAtlas::setupIndices()
{
    // Covers every slot of the capacity, so any range up to capacity_ draws without rebuilding
    // indices.
    fillQuadIndices(indices_, static_cast<int>(capacity_));
}

void TextureAtlas::setupVBOandVAO()
{
    gl().genVertexArrays(1, &vao_);
    GL::bindVAO(vao_);
    gl().genBuffers(2, buffers_);
    gl().bindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
    gl().bufferData(GL_ARRAY_BUFFER, kQuadBytes * capacity_, quads_, GL_DYNAMIC_DRAW);
    // Attributes 0 to 2 are enabled while vao_ is bound, so the VAO records them.
    for (GLuint i = 0; i < 3; ++i) {
        gl().enableVertexAttribArray(i);
    }
    setBatchVertexAttribPointers();
    gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
    gl().bufferData(GL_ELEMENT_ARRAY_BUFFER, kIndexBytesPerQuad * capacity_, indices_,
                    GL_STATIC_DRAW);
    // The VAO is unbound before the element buffer: unbinding that buffer while vao_ is bound
    // would detach it from the VAO.
    GL::bindVAO(0);
    gl().bindBuffer(GL_ARRAY_BUFFER, 0);
    gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void TextureAtlas::mapBuffers()
{
    // No VAO is bound, so rebinding the element buffer here leaves vao_'s recorded binding alone.
    GL::bindVAO(0);
    gl().bindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
    gl().bufferData(GL_ARRAY_BUFFER, kQuadBytes * capacity_, quads_, GL_DYNAMIC_DRAW);
    gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
    gl().bufferData(GL_ELEMENT_ARRAY_BUFFER, kIndexBytesPerQuad * capacity_, indices_,
                    GL_STATIC_DRAW);
    gl().bindBuffer(GL_ARRAY_BUFFER, 0);
    gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void TextureAtlas::updateQuad(const V3F_C4B_T2F_Quad* quad, int64_t index)
{
    // The index may lie past totalQuads_: with 3 quads, index 7 raises the count to 8, and slots 3
    // to 6 keep their old contents.
    if (quad == nullptr || index < 0 || index >= capacity_) {
        log("TextureAtlas::updateQuad: index %lld outside capacity %lld",
            static_cast<long long>(index), static_cast<long long>(capacity_));
        return;
    }
    quads_[index] = *quad;
    if (index + 1 > totalQuads_) {
        totalQuads_ = index + 1;
    }
    dirty_ = true;
}

void TextureAtlas::insertQuad(const V3F_C4B_T2F_Quad* quad, int64_t index)
{
    // index == totalQuads_ appends; a full atlas refuses the insert.
    if (quad == nullptr || index < 0 || index > totalQuads_ || totalQuads_ >= capacity_) {
        log("TextureAtlas::insertQuad: index %lld with %lld of %lld quads",
            static_cast<long long>(index), static_cast<long long>(totalQuads_),
            static_cast<long long>(capacity_));
        return;
    }
    // Example: 5 quads, index 2 gives moved = 3, so quads 2 to 4 shift to 3 to 5.
    const int64_t moved = totalQuads_ - index;
    ++totalQuads_;
    if (moved > 0) {
        // memmove, because the source and destination overlap.
        std::memmove(&quads_[index + 1], &quads_[index], kQuadBytes * moved);
    }
    quads_[index] = *quad;
    dirty_ = true;
}

void TextureAtlas::removeQuadAtIndex(int64_t index)
{
    if (index < 0 || index >= totalQuads_) {
        log("TextureAtlas::removeQuadAtIndex: index %lld outside %lld quads",
            static_cast<long long>(index), static_cast<long long>(totalQuads_));
        return;
    }
    // Example: 5 quads, index 1 shifts quads 2 to 4 down to 1 to 3.
    const int64_t moved = totalQuads_ - index - 1;
    if (moved > 0) {
        std::memmove(&quads_[index], &quads_[index + 1], kQuadBytes * moved);
    }
    --totalQuads_;
    dirty_ = true;
}

void TextureAtlas::removeAllQuads()
{
    // Only the count is reset; the quads and dirty_ stay as they are.
    totalQuads_ = 0;
}

void TextureAtlas::increaseTotalQuadsWith(int64_t amount)
{
    // Raises the count without writing quads; the new slots keep whatever they hold.
    if (amount < 0 || totalQuads_ + amount > capacity_) {
        log("TextureAtlas::increaseTotalQuadsWith: %lld more than %lld of %lld quads allow",
            static_cast<long long>(amount), static_cast<long long>(totalQuads_),
            static_cast<long long>(capacity_));
        return;
    }
    totalQuads_ += amount;
}

bool TextureAtlas::resizeCapacity(int64_t newCapacity)
{
    if (newCapacity < 0 || newCapacity > kMaxCapacity) {
        log("TextureAtlas::resizeCapacity: capacity %lld outside 0..%lld",
            static_cast<long long>(newCapacity), static_cast<long long>(kMaxCapacity));
        return false;
    }
    if (newCapacity == capacity_) {
        return true;
    }
    const int64_t oldCapacity = capacity_;
    // Shrinking drops the quads past the new capacity.
    totalQuads_ = std::min(totalQuads_, newCapacity);
    capacity_ = newCapacity;
    const size_t slots = newCapacity > 0 ? static_cast<size_t>(newCapacity) : 1;
    // If realloc fails, it leaves the old block in place, so quads_ stays valid until freeArrays
    // below.
    auto* quads = static_cast<V3F_C4B_T2F_Quad*>(std::realloc(quads_, slots * kQuadBytes));
    if (quads != nullptr) {
        quads_ = quads;
        // New slots get default quads; kept slots keep their contents.
        if (newCapacity > oldCapacity) {
            std::fill(quads_ + oldCapacity, quads_ + newCapacity, V3F_C4B_T2F_Quad());
        }
    }
    auto* indices = static_cast<GLushort*>(std::realloc(indices_, slots * kIndexBytesPerQuad));
    if (indices != nullptr) {
        indices_ = indices;
    }
    // If either array failed, both are freed and the atlas is left empty with capacity 0.
    if (quads == nullptr || indices == nullptr) {
        freeArrays();
        totalQuads_ = 0;
        capacity_ = 0;
        return false;
    }
    setupIndices();
    // Reallocates both GL buffers at the new capacity under the same names, so vao_ still refers
    // to them.
    mapBuffers();
    dirty_ = true;
    return true;
}

void TextureAtlas::drawQuads()
{
    drawNumberOfQuads(totalQuads_, 0);
}

void TextureAtlas::drawNumberOfQuads(int64_t numberOfQuads, int64_t start)
{
    if (numberOfQuads <= 0) {
        return;
    }
    // The range is checked against capacity_, not totalQuads_.
    if (start < 0 || start + numberOfQuads > capacity_) {
        log("TextureAtlas::drawNumberOfQuads: quads %lld..%lld outside capacity %lld",
            static_cast<long long>(start), static_cast<long long>(start + numberOfQuads),
            static_cast<long long>(capacity_));
        return;
    }
    GL::bindTextureWithAlpha(texture_);
    const RenderHost& host = renderHost();
    // Example: 10 quads need 60 indices.
    const auto indexCount = static_cast<GLsizei>(numberOfQuads * kIndicesPerQuad);
    // A byte offset into the element buffer: start 4 gives 48.
    const void* offset = reinterpret_cast<const void*>(start * kIndexBytesPerQuad);
    if (host.supportsShareableVAO() && host.supportsMapBuffer()) {
        if (dirty_) {
            gl().bindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
            // Passing null data replaces the buffer's storage before mapping it; only the first
            // totalQuads_ quads are then copied.
            gl().bufferData(GL_ARRAY_BUFFER, kQuadBytes * capacity_, nullptr, GL_DYNAMIC_DRAW);
            void* target = gl().mapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES);
            if (target != nullptr) {
                std::memcpy(target, quads_, kQuadBytes * totalQuads_);
            }
            gl().unmapBuffer(GL_ARRAY_BUFFER);
            gl().bindBuffer(GL_ARRAY_BUFFER, 0);
            dirty_ = false;
        }
        GL::bindVAO(vao_);
        gl().drawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, offset);
        GL::bindVAO(0);
    } else {
        gl().bindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
        if (dirty_) {
            // Only the live quads are rewritten; the buffer already has full-capacity storage.
            gl().bufferSubData(GL_ARRAY_BUFFER, 0, kQuadBytes * totalQuads_, quads_);
            dirty_ = false;
        }
        GL::enableVertexAttribs(VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        // Without a VAO, the attribute pointers must be set again on every draw.
        setBatchVertexAttribPointers();
        gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
        gl().drawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, offset);
        gl().bindBuffer(GL_ARRAY_BUFFER, 0);
        gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    if (Renderer* renderer = host.getRenderer()) {
        renderer->addDrawnBatches(1);
        // Counts indices as vertices: 10 quads add 60.
        renderer->addDrawnVertices(indexCount);
    }
}

std::string TextureAtlas::getDescription() const
{
    return "<TextureAtlas | totalQuads = " + std::to_string(totalQuads_) + ">";
}

}  // namespace engine
