/*
 * Collects 2D vector geometry on a node and draws it with GL. drawPolygon appends fill triangles
 * and border quads to a triangle buffer, and drawLine appends vertex pairs to a line buffer. Each
 * client buffer is grown by grow, mirrored in its own GL buffer (and vertex array where the host
 * shares them) made by setupBuffer, and marked dirty when written. draw queues one custom command
 * per non-empty buffer; when that command runs, drawBuffer re-uploads a dirty buffer and issues
 * the draw call. init must succeed first, as it allocates the buffers and GL objects.
 */
#include "engine/scene/DrawNode.h"

#include "engine/foundation/Log.h"
#include "engine/renderer/GLApi.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderHost.h"
#include "engine/renderer/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

namespace engine {

namespace {

// Each vertex packs a position, a colour and a texture coordinate; this size is the stride of
// every attribute.
constexpr GLsizei kStride = sizeof(V2F_C4B_T2F);
// Below this, two edges turn back on themselves and their mitre has no finite length.
constexpr float kMinMitreDenominator = 1.0e-4f;

Vec2 perp(const Vec2& v)
{
    return Vec2(-v.y, v.x);
}

float dot(const Vec2& a, const Vec2& b)
{
    return a.x * b.x + a.y * b.y;
}

// The unit vector along v; (0, 0) for a repeated point.
Vec2 unit(const Vec2& v)
{
    // A repeated point gives a zero normal. A corner with one zero normal then has a dot product
    // of 0 and takes the other normal as its offset.
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 0.0f ? Vec2(v.x / length, v.y / length) : Vec2();
}

void pointAttributes()
{
    // Attributes 0, 1 and 2 read two floats of position, four bytes of colour scaled to 0..1, and
    // two floats of texture coordinate. They read from the buffer bound to GL_ARRAY_BUFFER at the
    // time of the call.
    gl().vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, kStride,
                             reinterpret_cast<const void*>(offsetof(V2F_C4B_T2F, vertices)));
    gl().vertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                             reinterpret_cast<const void*>(offsetof(V2F_C4B_T2F, colors)));
    gl().vertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kStride,
                             reinterpret_cast<const void*>(offsetof(V2F_C4B_T2F, texCoords)));
}

bool grow(V2F_C4B_T2F** buffer, int* capacity, int count, int needed)
{
    if (count + needed <= *capacity) {
        return true;
    }
    // The new capacity always fits the request, since count never exceeds capacity. An empty
    // buffer asked for 512 gets 0 + 512; a full 512 asked for 30 more gets 1024. On failure the
    // buffer and capacity stay as they were, and callers check the room again.
    const int newCapacity = *capacity + std::max(*capacity, needed);
    void* grown = std::realloc(*buffer, static_cast<size_t>(newCapacity) * kStride);
    if (grown == nullptr) {
        log("DrawNode: cannot grow a vertex buffer to %d vertices", newCapacity);
        return false;
    }
    *buffer = static_cast<V2F_C4B_T2F*>(grown);
    *capacity = newCapacity;
    return true;
}

}  // namespace

DrawNode* DrawNode::create(float defaultLineWidth)
{
    // A failed init deletes the node rather than handing it to the autorelease pool.
    auto* node = new (std::nothrow) DrawNode(defaultLineWidth);
    if (node != nullptr && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

DrawNode::DrawNode(float defaultLineWidth)
    : lineWidth_(defaultLineWidth), defaultLineWidth_(defaultLineWidth)
{
}

DrawNode::~DrawNode()
{
    std::free(buffer_);
    std::free(bufferGLPoint_);
    std::free(bufferGLLine_);
    // GL ignores the name 0 when deleting, so objects that setupBuffer never made are skipped
    // here.
    const GLuint buffers[3] = {vbo_, vboGLPoint_, vboGLLine_};
    gl().deleteBuffers(3, buffers);
    if (renderHost().supportsShareableVAO()) {
        GL::bindVAO(0);
        const GLuint arrays[3] = {vao_, vaoGLPoint_, vaoGLLine_};
        gl().deleteVertexArrays(3, arrays);
    }
}

bool DrawNode::init()
{
    blendFunc_ = BlendFunc::ALPHA_PREMULTIPLIED;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(
        GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR));
    // From zero capacity each call allocates exactly its initial room, so a null buffer afterwards
    // means that allocation failed.
    ensureCapacity(kInitialTriangleCapacity);
    ensureCapacityGLPoint(kInitialPointCapacity);
    ensureCapacityGLLine(kInitialLineCapacity);
    if (buffer_ == nullptr || bufferGLPoint_ == nullptr || bufferGLLine_ == nullptr) {
        return false;
    }
    setupBuffer();
    dirty_ = true;
    dirtyGLLine_ = true;
    dirtyGLPoint_ = true;
    return true;
}

void DrawNode::setupBuffer()
{
    struct Target {
        GLuint* vao;
        GLuint* vbo;
        const V2F_C4B_T2F* data;
        int capacity;
    };
    // Each GL buffer starts at its client capacity. When vertex arrays are used, one is bound
    // before its buffer, so the attribute layout set below is recorded in it.
    const Target targets[3] = {{&vao_, &vbo_, buffer_, bufferCapacity_},
                               {&vaoGLLine_, &vboGLLine_, bufferGLLine_, bufferCapacityGLLine_},
                               {&vaoGLPoint_, &vboGLPoint_, bufferGLPoint_,
                                bufferCapacityGLPoint_}};
    const bool useVAO = renderHost().supportsShareableVAO();
    for (const Target& target : targets) {
        if (useVAO) {
            gl().genVertexArrays(1, target.vao);
            GL::bindVAO(*target.vao);
        }
        gl().genBuffers(1, target.vbo);
        gl().bindBuffer(GL_ARRAY_BUFFER, *target.vbo);
        gl().bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(target.capacity) * kStride,
                        target.data, GL_STREAM_DRAW);
        if (useVAO) {
            gl().enableVertexAttribArray(0);
            gl().enableVertexAttribArray(1);
            gl().enableVertexAttribArray(2);
            pointAttributes();
        }
    }
    if (useVAO) {
        GL::bindVAO(0);
    }
    gl().bindBuffer(GL_ARRAY_BUFFER, 0);
}

void DrawNode::ensureCapacity(int count)
{
    grow(&buffer_, &bufferCapacity_, bufferCount_, count);
}

void DrawNode::ensureCapacityGLPoint(int count)
{
    grow(&bufferGLPoint_, &bufferCapacityGLPoint_, bufferCountGLPoint_, count);
}

void DrawNode::ensureCapacityGLLine(int count)
{
    grow(&bufferGLLine_, &bufferCapacityGLLine_, bufferCountGLLine_, count);
}

void DrawNode::drawPolygon(const Vec2* verts, int count, const Color4F& fillColor,
                           float borderWidth, const Color4F& borderColor)
{
    // Two points make no fill but a border still outlines the segment between them.
    if (verts == nullptr || count < 2) {
        log("DrawNode::drawPolygon: refused a polygon of %d points", verts == nullptr ? 0 : count);
        return;
    }
    const bool outline = borderColor.a > 0.0f && borderWidth > 0.0f;
    // The fill fans count - 2 triangles from verts[0], and the border adds two per edge. So 4
    // points with a border make 2 + 8 = 10 triangles, or 30 vertices.
    const int triangleCount = outline ? 3 * count - 2 : count - 2;
    const int vertexCount = 3 * triangleCount;
    ensureCapacity(vertexCount);
    // A failed grow leaves too little room, and the whole polygon is dropped.
    if (bufferCount_ + vertexCount > bufferCapacity_) {
        return;
    }
    V2F_C4B_T2F* out = buffer_ + bufferCount_;
    const Color4B fill(fillColor);
    const Tex2F inside{0.0f, 0.0f};
    for (int i = 0; i < count - 2; ++i) {
        *out++ = {verts[0], fill, inside};
        *out++ = {verts[i + 1], fill, inside};
        *out++ = {verts[i + 2], fill, inside};
    }
    if (outline) {
        struct ExtrudeVerts {
            Vec2 offset;
            Vec2 normal;
        };
        std::vector<ExtrudeVerts> extrude(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            const Vec2 p = verts[(i - 1 + count) % count];
            const Vec2 c = verts[i];
            const Vec2 q = verts[(i + 1) % count];
            const Vec2 a = unit(perp(c - p));
            const Vec2 b = unit(perp(q - c));
            // a and b are the unit normals of the incoming and outgoing edges. (a + b) / (1 + a·b)
            // has a dot product of 1 with each, so shifting the corner by it shifts both edges by
            // one unit. A right angle, with a = (1, 0) and b = (0, 1), gives offset (1, 1).
            const float denominator = dot(a, b) + 1.0f;
            // A turn back on itself has no mitre: the outgoing normal stands in for it.
            const Vec2 offset = denominator > kMinMitreDenominator ? (a + b) * (1.0f / denominator)
                                                                   : b;
            extrude[static_cast<size_t>(i)] = {offset, b};
        }
        const Color4B border(borderColor);
        for (int i = 0; i < count; ++i) {
            const int j = (i + 1) % count;
            const Vec2 m = extrude[static_cast<size_t>(i)].normal;
            const Vec2 offsetI = extrude[static_cast<size_t>(i)].offset;
            const Vec2 offsetJ = extrude[static_cast<size_t>(j)].offset;
            // Each edge becomes a quad, split into two triangles, between its corners shifted by
            // minus and plus borderWidth along their offsets. All its vertices carry edge i's
            // normal as texture coordinate, negated on the minus side.
            const Vec2 innerI = verts[i] - offsetI * borderWidth;
            const Vec2 innerJ = verts[j] - offsetJ * borderWidth;
            const Vec2 outerI = verts[i] + offsetI * borderWidth;
            const Vec2 outerJ = verts[j] + offsetJ * borderWidth;
            const Tex2F in{-m.x, -m.y};
            const Tex2F outside{m.x, m.y};
            *out++ = {innerI, border, in};
            *out++ = {innerJ, border, in};
            *out++ = {outerJ, border, outside};
            *out++ = {innerI, border, in};
            *out++ = {outerI, border, outside};
            *out++ = {outerJ, border, outside};
        }
    }
    bufferCount_ += vertexCount;
    dirty_ = true;
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color)
{
    ensureCapacityGLLine(2);
    if (bufferCountGLLine_ + 2 > bufferCapacityGLLine_) {
        return;
    }
    const Color4B c(color);
    bufferGLLine_[bufferCountGLLine_++] = {from, c, Tex2F{}};
    bufferGLLine_[bufferCountGLLine_++] = {to, c, Tex2F{}};
    dirtyGLLine_ = true;
}

void DrawNode::clear()
{
    // Memory and capacities stay for reuse, and the dirty flags make the next draw upload again.
    bufferCount_ = 0;
    bufferCountGLPoint_ = 0;
    bufferCountGLLine_ = 0;
    dirty_ = true;
    dirtyGLPoint_ = true;
    dirtyGLLine_ = true;
    lineWidth_ = defaultLineWidth_;
}

void DrawNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    Node::visit(renderer, isolated_ ? Mat4::IDENTITY : parentTransform, parentFlags);
}

void DrawNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (renderer == nullptr) {
        return;
    }
    // Only non-empty buffers queue a command, at the node's global z-order. The lambda captures
    // this, with the transform and flags by value, for the renderer to run later.
    if (bufferCount_ > 0) {
        customCommand_.init(getGlobalZOrder(), transform, flags);
        customCommand_.func = [this, transform, flags]() { onDraw(transform, flags); };
        renderer->addCommand(&customCommand_);
    }
    if (bufferCountGLPoint_ > 0) {
        customCommandGLPoint_.init(getGlobalZOrder(), transform, flags);
        customCommandGLPoint_.func = [this, transform, flags]() { onDrawGLPoint(transform, flags); };
        renderer->addCommand(&customCommandGLPoint_);
    }
    if (bufferCountGLLine_ > 0) {
        customCommandGLLine_.init(getGlobalZOrder(), transform, flags);
        customCommandGLLine_.func = [this, transform, flags]() { onDrawGLLine(transform, flags); };
        renderer->addCommand(&customCommandGLLine_);
    }
}

void DrawNode::drawBuffer(GLuint vao, GLuint vbo, bool* dirty, const V2F_C4B_T2F* data,
                          int capacity, int count, GLenum mode)
{
    GL::blendFunc(blendFunc_.src, blendFunc_.dst);
    const bool useVAO = renderHost().supportsShareableVAO();
    // The whole capacity is uploaded, not just count, so the GL buffer follows the client buffer's
    // size after a grow. A clean buffer draws from what the GL buffer already holds.
    if (*dirty) {
        gl().bindBuffer(GL_ARRAY_BUFFER, vbo);
        gl().bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity) * kStride, data,
                        GL_STREAM_DRAW);
        *dirty = false;
    }
    if (useVAO) {
        GL::bindVAO(vao);
    } else {
        GL::enableVertexAttribs(VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        gl().bindBuffer(GL_ARRAY_BUFFER, vbo);
        pointAttributes();
    }
    gl().drawArrays(mode, 0, count);
    gl().bindBuffer(GL_ARRAY_BUFFER, 0);
    if (useVAO) {
        GL::bindVAO(0);
    }
    if (Renderer* renderer = renderHost().getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(count);
    }
}

void DrawNode::onDraw(const Mat4& transform, uint32_t /*flags*/)
{
    GLProgramState* state = getGLProgramState();
    if (state == nullptr) {
        return;
    }
    state->apply(transform);
    GLProgram* program = state->getGLProgram();
    // The displayed opacity divided by 255 goes to u_alpha.
    program->setUniformLocationWith1f(program->getUniformLocation("u_alpha"),
                                      getDisplayedOpacity() / 255.0f);
    drawBuffer(vao_, vbo_, &dirty_, buffer_, bufferCapacity_, bufferCount_, GL_TRIANGLES);
}

void DrawNode::onDrawGLLine(const Mat4& transform, uint32_t /*flags*/)
{
    // Lines and points use shared cached programs rather than the node's own program state; a
    // missing program skips the draw.
    if (useSharedProgram(GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR, transform)) {
        // Line width is global GL state and stays set after this draw.
        glLineWidth(lineWidth_);
        drawBuffer(vaoGLLine_, vboGLLine_, &dirtyGLLine_, bufferGLLine_, bufferCapacityGLLine_,
                   bufferCountGLLine_, GL_LINES);
    }
}

void DrawNode::onDrawGLPoint(const Mat4& transform, uint32_t /*flags*/)
{
    if (useSharedProgram(GLProgram::SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE, transform)) {
        drawBuffer(vaoGLPoint_, vboGLPoint_, &dirtyGLPoint_, bufferGLPoint_,
                   bufferCapacityGLPoint_, bufferCountGLPoint_, GL_POINTS);
    }
}

bool DrawNode::useSharedProgram(const char* key, const Mat4& transform)
{
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(key);
    if (program == nullptr) {
        return false;
    }
    program->use();
    program->setUniformsForBuiltins(transform);
    program->setUniformLocationWith1f(program->getUniformLocation("u_alpha"),
                                      getDisplayedOpacity() / 255.0f);
    return true;
}

void releaseSharedDrawState()
{
    // Nothing in this system creates the immediate-mode primitives' program state.
}

}  // namespace engine
