/*
 * Collects render commands into queues, then draws them in a fixed order of buckets with the GL
 * state each bucket needs. A render sorts every queue and walks only the root queue; group
 * commands walk the others by recursion. Triangle commands are not drawn one by one: they are
 * queued, their vertices are transformed on the CPU into one shared vertex and index array, and
 * runs of equal material go out as one draw call each. Each flush in a frame takes the next of up
 * to sixteen GL buffer streams, which keep copies of what they last sent, so the next frame
 * uploads only the runs that changed. Every change to depth, blend or cull state is also written
 * into the default state block, so that the block matches what GL really has.
 */
#include "engine/renderer/Renderer.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/foundation/Log.h"
#include "engine/renderer/BatchCommand.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GLApi.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/MeshCommand.h"
#include "engine/renderer/PrimitiveCommand.h"
#include "engine/renderer/RenderHost.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/TrianglesCommand.h"

namespace engine {

namespace {

// Growth factor for the list of draw runs: a list of 10 entries that fills up becomes 14.
constexpr float kBatchListGrowth = 1.4f;

// Flushes past this many in one render share the last stream (and re-send their data).
constexpr size_t kMaxStreams = 16;

// More separate runs of changed data than this go to GL as one whole upload.
constexpr size_t kMaxSpanUploads = 8;

// Hint for every stream upload, whole or partial.
constexpr GLenum kStreamUsage = GL_DYNAMIC_DRAW;

// The renderers whose queues hold commands: queued during the visit of a frame, until the
// render of that frame has drawn them. Main thread only.
std::vector<Renderer*> gHoldingCommands;

// Bytewise equality, so a value is unchanged only when its bits are; zero or negative counts
// compare equal.
template <typename T>
bool sameBytes(const T* a, const T* b, int count)
{
    return count <= 0 || std::memcmp(a, b, sizeof(T) * static_cast<size_t>(count)) == 0;
}

// Null outside StateBlock::initialize..finalize, so every caller checks before mirroring state
// into it.
RenderState::StateBlock* defaultBlock()
{
    return RenderState::StateBlock::getDefaultStateBlock();
}

void setCapability(GLenum cap, bool on)
{
    if (on) {
        gl().enable(cap);
    } else {
        gl().disable(cap);
    }
}

}  // namespace

// ---- RenderQueue

void RenderQueue::push_back(RenderCommand* command)
{
    // Any nonzero global order, 2D or 3D, goes to the negative or positive bucket; only order 0
    // splits into 2D, transparent 3D and opaque 3D.
    const float z = command->getGlobalOrder();
    if (z < 0) {
        commands_[GLOBALZ_NEG].push_back(command);
    } else if (z > 0) {
        commands_[GLOBALZ_POS].push_back(command);
    } else if (!command->is3D()) {
        commands_[GLOBALZ_ZERO].push_back(command);
    } else if (command->isTransparent()) {
        commands_[TRANSPARENT_3D].push_back(command);
    } else {
        commands_[OPAQUE_3D].push_back(command);
    }
}

// Counts the commands across all buckets, null places included.
ssize_t RenderQueue::size() const
{
    size_t total = 0;
    for (const auto& bucket : commands_) {
        total += bucket.size();
    }
    return static_cast<ssize_t>(total);
}

void RenderQueue::sort()
{
    // Transparent 3D draws greatest depth first; ties keep the order they were queued in. Opaque
    // 3D and order-0 2D are left in queued order.
    std::stable_sort(commands_[TRANSPARENT_3D].begin(), commands_[TRANSPARENT_3D].end(),
                     Renderer::compare3DCommand);
    std::stable_sort(commands_[GLOBALZ_NEG].begin(), commands_[GLOBALZ_NEG].end(),
                     Renderer::compareRenderCommand);
    std::stable_sort(commands_[GLOBALZ_POS].begin(), commands_[GLOBALZ_POS].end(),
                     Renderer::compareRenderCommand);
}

void RenderQueue::clear()
{
    for (auto& bucket : commands_) {
        bucket.clear();
    }
}

// With keepPlaces the command's slot becomes null, so an index walk in progress still lines up
// with its bucket; otherwise the slot is removed.
void RenderQueue::forget(RenderCommand* command, bool keepPlaces)
{
    for (auto& bucket : commands_) {
        if (keepPlaces) {
            std::replace(bucket.begin(), bucket.end(), command,
                         static_cast<RenderCommand*>(nullptr));
        } else {
            bucket.erase(std::remove(bucket.begin(), bucket.end(), command), bucket.end());
        }
    }
}

// Empties every bucket and makes room for reserveSize commands in each.
void RenderQueue::realloc(size_t reserveSize)
{
    for (auto& bucket : commands_) {
        bucket.clear();
        bucket.reserve(reserveSize);
    }
}

void RenderQueue::saveRenderState()
{
    // Records GL's state before the buckets change it, so restoreRenderState can put it back after
    // a nested queue.
    isDepthEnabled_ = gl().isEnabled(GL_DEPTH_TEST) != GL_FALSE;
    isCullEnabled_ = gl().isEnabled(GL_CULL_FACE) != GL_FALSE;
    gl().getBooleanv(GL_DEPTH_WRITEMASK, &isDepthWrite_);
}

void RenderQueue::restoreRenderState()
{
    setCapability(GL_CULL_FACE, isCullEnabled_);
    setCapability(GL_DEPTH_TEST, isDepthEnabled_);
    gl().depthMask(isDepthWrite_);
    // The default block is set to the same values, or later state-block binds would compare
    // against bucket state GL no longer has.
    if (RenderState::StateBlock* block = defaultBlock()) {
        block->setCullFace(isCullEnabled_);
        block->setDepthTest(isDepthEnabled_);
        block->setDepthWrite(isDepthWrite_ != GL_FALSE);
    }
}

// ---- Renderer

Renderer::Renderer()
    : verts_(new (std::nothrow) V3F_C4B_T2F[VBO_SIZE]),
      indices_(new (std::nothrow) GLushort[INDEX_VBO_SIZE]())
{
    // Queue 0 is the root; it stays at the bottom of the group stack (popGroup never removes it)
    // and is the queue render walks.
    commandGroupStack_.push(0);
    renderGroups_.emplace_back();
    // Both nothrow allocations may leave null; initGLView refuses to set up buffers when a batch
    // array is missing.
    groupCommandManager_ = new (std::nothrow) GroupCommandManager(this);
    queuedTriangleCommands_.reserve(BATCH_TRIAGCOMMAND_RESERVED_SIZE);
    // Sized up front so batchQueuedTriangles can index entries directly.
    triBatchesToDraw_.resize(static_cast<size_t>(triBatchesToDrawCapacity_));
}

Renderer::~Renderer()
{
    // Leaves the global list first, so forgetCommand never reaches a renderer that is gone.
    stopHoldingCommands();
    renderGroups_.clear();
    if (groupCommandManager_ != nullptr) {
        groupCommandManager_->release();
    }
    // GL objects exist only after initGLView succeeded.
    if (glViewAssigned_) {
        releaseStreams();
        gl().deleteBuffers(2, buffersVBO_);
        if (buffersVAO_ != 0) {
            gl().deleteVertexArrays(1, &buffersVAO_);
            GL::bindVAO(0);
        }
    }
}

void Renderer::initGLView()
{
    if (verts_ == nullptr || indices_ == nullptr) {
        log("Renderer::initGLView: no memory for the batch buffers");
        return;
    }
    if (glViewAssigned_) {
        // Called again, the extra streams of the old setup go; the next render makes new ones on
        // the new buffers.
        releaseStreams();
    }
    setupBuffer();
    glViewAssigned_ = true;
}

void Renderer::setupBuffer()
{
    // With vertex arrays the attribute layout is recorded once; without them uploadStream sets the
    // pointers at each draw.
    if (renderHost().supportsShareableVAO()) {
        setupVBOAndVAO();
    } else {
        gl().genBuffers(2, buffersVBO_);
    }
}

void Renderer::setupVBOAndVAO()
{
    setupVertexArray(&buffersVAO_, buffersVBO_);
    GL::bindVAO(buffersVAO_);
    gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffersVBO_[1]);
    // The index buffer is bound while the vertex array is, so the array keeps it after both are
    // unbound.
    gl().bufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(GLushort) * INDEX_VBO_SIZE, indices_.get(),
                    GL_STATIC_DRAW);
    GL::bindVAO(0);
    gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void Renderer::setupVertexArray(GLuint* vao, GLuint* buffers)
{
    gl().genVertexArrays(1, vao);
    GL::bindVAO(*vao);
    gl().genBuffers(2, buffers);
    gl().bindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    // One attribute slot for each of the three fields of V3F_C4B_T2F.
    for (GLuint i = 0; i < 3; ++i) {
        gl().enableVertexAttribArray(i);
    }
    setBatchVertexAttribPointers();
    // Bound while the vertex array is bound, so the array records it; the unbinds after VAO 0
    // leave that recorded binding alone.
    gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    GL::bindVAO(0);
    gl().bindBuffer(GL_ARRAY_BUFFER, 0);
    gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void Renderer::releaseStreams()
{
    // The first stream draws from the renderer's own buffers, which live as long as it does.
    for (size_t i = 1; i < streams_.size(); ++i) {
        gl().deleteBuffers(2, streams_[i].buffers);
        if (streams_[i].vao != 0) {
            gl().deleteVertexArrays(1, &streams_[i].vao);
            GL::bindVAO(0);
        }
    }
    streams_.clear();
}

Renderer::BatchStream& Renderer::nextStream()
{
    // Flushes are numbered from 0 each render; the 17th and later all get index 15. Streams are
    // made on first need, so a frame with 3 flushes makes 3 streams.
    const size_t index = std::min(nextStream_, kMaxStreams - 1);
    ++nextStream_;
    while (streams_.size() <= index) {
        streams_.emplace_back();
        BatchStream& stream = streams_.back();
        // Stream 0 draws from the buffers made in setupBuffer rather than new ones.
        if (streams_.size() == 1) {
            stream.vao = buffersVAO_;
            stream.buffers[0] = buffersVBO_[0];
            stream.buffers[1] = buffersVBO_[1];
        } else if (buffersVAO_ != 0) {
            setupVertexArray(&stream.vao, stream.buffers);
        } else {
            gl().genBuffers(2, stream.buffers);
        }
    }
    return streams_[index];
}

void Renderer::addCommand(RenderCommand* command)
{
    // Goes to the queue on top of the group stack, which is 0 unless pushGroup chose another.
    addCommand(command, commandGroupStack_.top());
}

void Renderer::addCommand(RenderCommand* command, int renderQueue)
{
    // Commands for an unknown queue are logged and dropped rather than stored.
    if (command == nullptr || renderQueue < 0 ||
        renderQueue >= static_cast<int>(renderGroups_.size())) {
        log("Renderer::addCommand: no render queue %d for the command", renderQueue);
        return;
    }
    renderGroups_[renderQueue].push_back(command);
    // Registered on the first command only, so forgetCommand can find every renderer that holds
    // commands; clean takes it off again.
    if (!holdingCommands_) {
        holdingCommands_ = true;
        gHoldingCommands.push_back(this);
    }
}

void Renderer::stopHoldingCommands()
{
    if (holdingCommands_) {
        holdingCommands_ = false;
        gHoldingCommands.erase(
            std::remove(gHoldingCommands.begin(), gHoldingCommands.end(), this),
            gHoldingCommands.end());
    }
}

void Renderer::pushGroup(int renderQueueID)
{
    commandGroupStack_.push(renderQueueID);
}

void Renderer::popGroup()
{
    // The root entry stays, so addCommand always has a queue to read from the top.
    if (commandGroupStack_.size() > 1) {
        commandGroupStack_.pop();
    }
}

int Renderer::createRenderQueue()
{
    // The new queue's index is its id; with only the root present the first call returns 1.
    renderGroups_.emplace_back();
    return static_cast<int>(renderGroups_.size()) - 1;
}

bool Renderer::compare3DCommand(RenderCommand* a, RenderCommand* b)
{
    // Greater depth sorts first.
    return a->getDepth() > b->getDepth();
}

bool Renderer::compareRenderCommand(RenderCommand* a, RenderCommand* b)
{
    return a->getGlobalOrder() < b->getGlobalOrder();
}

void Renderer::render()
{
    // Once more from inside: the queues would be sorted under the walk in progress and the
    // calling command run again, without end.
    if (isRendering_) {
        return;
    }
    isRendering_ = true;
    // Flushes this frame take streams in the same order as last frame, so each compares against
    // what the same flush sent before.
    nextStream_ = 0;
    if (glViewAssigned_) {
        for (RenderQueue& queue : renderGroups_) {
            queue.sort();
        }
        // Other queues are drawn only where a group command in an already visited queue names
        // them.
        visitRenderQueue(renderGroups_[0]);
    }
    // Runs even without a GL view, so queues never carry commands into the next frame.
    clean();
    isRendering_ = false;
}

void Renderer::forgetCommand(RenderCommand* command)
{
    // A copy: nothing in dropCommand adds or removes a renderer, but the list is short.
    const std::vector<Renderer*> holding = gHoldingCommands;
    // A command may sit in several renderers; each drops every reference it keeps.
    for (Renderer* renderer : holding) {
        renderer->dropCommand(command);
    }
}

void Renderer::dropCommand(RenderCommand* command)
{
    // While the render walks the queues by index the place stays, as null; before it, the
    // command leaves the queue, which is sorted before it is walked.
    for (RenderQueue& queue : renderGroups_) {
        queue.forget(command, isRendering_);
    }
    // A run whose command goes keeps its indices but is skipped when drawn.
    for (TriangleBatchToDraw& batch : triBatchesToDraw_) {
        if (batch.cmd == command) {
            batch.cmd = nullptr;
        }
    }
    queuedTriangleCommands_.erase(
        std::remove_if(queuedTriangleCommands_.begin(), queuedTriangleCommands_.end(),
                       [command](TrianglesCommand* queued) {
                           return static_cast<RenderCommand*>(queued) == command;
                       }),
        queuedTriangleCommands_.end());
    // Keeps closeMeshBatch from calling postBatchDraw on a command that is gone.
    if (lastBatchedMeshCommand_ == command) {
        lastBatchedMeshCommand_ = nullptr;
    }
}

void Renderer::clean()
{
    for (RenderQueue& queue : renderGroups_) {
        queue.clear();
    }
    // The queued triangles and fill counts start empty for the next frame.
    queuedTriangleCommands_.clear();
    filledVertex_ = 0;
    filledIndex_ = 0;
    lastBatchedMeshCommand_ = nullptr;
    stopHoldingCommands();
}

void Renderer::clear()
{
    // Depth writes must be on for the depth part of the clear to take effect; they are switched
    // off again because the buckets set the mask they need.
    gl().depthMask(GL_TRUE);
    gl().clearColor(clearColor_.r, clearColor_.g, clearColor_.b, clearColor_.a);
    gl().clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl().depthMask(GL_FALSE);
    if (RenderState::StateBlock* block = defaultBlock()) {
        block->setDepthWrite(false);
    }
}

void Renderer::setDepthTest(bool enable)
{
    RenderState::StateBlock* block = defaultBlock();
    if (enable) {
        // Each fragment passes while its depth is at most what the buffer holds, starting from the
        // far value 1.0.
        gl().clearDepthf(1.0f);
        gl().enable(GL_DEPTH_TEST);
        gl().depthFunc(GL_LEQUAL);
        if (block != nullptr) {
            block->setDepthTest(true);
            block->setDepthFunction(GL_LEQUAL);
        }
    } else {
        gl().disable(GL_DEPTH_TEST);
        if (block != nullptr) {
            block->setDepthTest(false);
        }
    }
    // Read by visitRenderQueue for depth test and depth write in the three 2D buckets.
    isDepthTestFor2D_ = enable;
}

void Renderer::visitRenderQueue(RenderQueue& queue)
{
    queue.saveRenderState();
    struct BucketState {
        RenderQueue::QUEUE_GROUP group;
        bool depthTest, depthWrite, blend, cullFace;
    };
    // Buckets draw in this order: negative order, opaque 3D (depth writes, no blend), transparent
    // 3D (depth test without writes, blended), order 0, positive order.
    const BucketState buckets[] = {
        {RenderQueue::GLOBALZ_NEG, isDepthTestFor2D_, isDepthTestFor2D_, true, false},
        {RenderQueue::OPAQUE_3D, true, true, false, true},
        {RenderQueue::TRANSPARENT_3D, true, false, true, true},
        {RenderQueue::GLOBALZ_ZERO, isDepthTestFor2D_, isDepthTestFor2D_, true, false},
        {RenderQueue::GLOBALZ_POS, isDepthTestFor2D_, isDepthTestFor2D_, true, false},
    };
    for (const BucketState& bucket : buckets) {
        // Walked by index, not copied: a command that queues more commands while it runs may
        // grow the bucket (and move its storage), and those commands still run this frame.
        const std::vector<RenderCommand*>& commands = queue.getSubQueue(bucket.group);
        // An empty bucket changes no GL state.
        if (commands.empty()) {
            continue;
        }
        setCapability(GL_DEPTH_TEST, bucket.depthTest);
        gl().depthMask(bucket.depthWrite ? GL_TRUE : GL_FALSE);
        setCapability(GL_BLEND, bucket.blend);
        setCapability(GL_CULL_FACE, bucket.cullFace);
        // Mirrored so state blocks bound by commands see the bucket's state as GL's current one.
        if (RenderState::StateBlock* block = defaultBlock()) {
            block->setDepthTest(bucket.depthTest);
            block->setDepthWrite(bucket.depthWrite);
            block->setBlend(bucket.blend);
            block->setCullFace(bucket.cullFace);
        }
        for (size_t i = 0; i < commands.size(); ++i) {
            // Null: the command went while this render ran.
            if (commands[i] != nullptr) {
                processRenderCommand(commands[i]);
            }
        }
        // Nothing batched in one bucket is drawn with the state of the next.
        flush();
    }
    // A group command's nested queue returns GL to the state its parent bucket had.
    queue.restoreRenderState();
}

void Renderer::closeMeshBatch()
{
    if (lastBatchedMeshCommand_ != nullptr) {
        // Each mesh batch that preBatchDraw opened is closed once after its last batchDraw.
        lastBatchedMeshCommand_->postBatchDraw();
        lastBatchedMeshCommand_ = nullptr;
    }
}

void Renderer::processRenderCommand(RenderCommand* command)
{
    switch (command->getType()) {
        case RenderCommand::Type::TRIANGLES_COMMAND: {
            // A mesh batch in progress is closed before triangles are queued, so draws keep
            // command order.
            closeMeshBatch();
            auto* triangles = static_cast<TrianglesCommand*>(command);
            const int vertexCount = triangles->getVertexCount();
            const int indexCount = triangles->getIndexCount();
            // A command larger than the whole arrays could never fit; it is logged and skipped.
            if (vertexCount > VBO_SIZE || indexCount > INDEX_VBO_SIZE || vertexCount < 0 ||
                indexCount < 0) {
                log("Renderer::processRenderCommand: %d vertices and %d indices exceed the batch "
                    "buffers (%d, %d)",
                    vertexCount, indexCount, VBO_SIZE, INDEX_VBO_SIZE);
                break;
            }
            // The counters here only size the batch; e.g. with VBO_SIZE - 10 vertices queued, a
            // 20-vertex command first draws the queue, then the counter restarts at 20.
            if (filledVertex_ + vertexCount > VBO_SIZE ||
                filledIndex_ + indexCount > INDEX_VBO_SIZE) {
                drawBatchedTriangles();
            }
            queuedTriangleCommands_.push_back(triangles);
            filledVertex_ += vertexCount;
            filledIndex_ += indexCount;
            break;
        }
        case RenderCommand::Type::MESH_COMMAND: {
            flushTriangles();
            auto* mesh = static_cast<MeshCommand*>(command);
            // Meshes in a row with the same material id share one preBatchDraw/postBatchDraw pair;
            // a mesh that skips batching runs alone.
            if (!mesh->isSkipBatching() && lastBatchedMeshCommand_ != nullptr &&
                lastBatchedMeshCommand_->getMaterialID() == mesh->getMaterialID()) {
                mesh->batchDraw();
                break;
            }
            closeMeshBatch();
            if (mesh->isSkipBatching()) {
                mesh->execute();
            } else {
                mesh->preBatchDraw();
                mesh->batchDraw();
                lastBatchedMeshCommand_ = mesh;
            }
            break;
        }
        case RenderCommand::Type::GROUP_COMMAND: {
            // What is queued so far draws before the nested queue, so the group's commands land in
            // their place.
            flush();
            const int queueID = static_cast<GroupCommand*>(command)->getRenderQueueID();
            if (queueID >= 0 && queueID < static_cast<int>(renderGroups_.size())) {
                visitRenderQueue(renderGroups_[queueID]);
            }
            break;
        }
        case RenderCommand::Type::CUSTOM_COMMAND:
            // Commands that draw on their own first get everything batched before them drawn.
            flush();
            static_cast<CustomCommand*>(command)->execute();
            break;
        case RenderCommand::Type::BATCH_COMMAND:
            flush();
            static_cast<BatchCommand*>(command)->execute();
            break;
        case RenderCommand::Type::PRIMITIVE_COMMAND:
            flush();
            static_cast<PrimitiveCommand*>(command)->execute();
            break;
        default:
            break;
    }
}

void Renderer::flush()
{
    // Queued triangles go first, then the open mesh batch is closed.
    drawBatchedTriangles();
    closeMeshBatch();
}

void Renderer::fillVertices(const V3F_C4B_T2F* source, int count, const Mat4& modelView)
{
    // Writes start at filledVertex_, so callers advance that counter only after filling.
    V3F_C4B_T2F* out = verts_.get() + filledVertex_;
    const float* m = modelView.m;
    for (int i = 0; i < count; ++i) {
        // The position as a point (w = 1), term by term in the order Mat4::transformVector
        // takes, so the batch holds the same bits it would have through the matrix.
        const Vec3& p = source[i].vertices;
        out[i].vertices = Vec3(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                               m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                               m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
        out[i].colors = source[i].colors;
        out[i].texCoords = source[i].texCoords;
    }
}

void Renderer::fillIndices(const GLushort* source, int count)
{
    GLushort* out = indices_.get() + filledIndex_;
    for (int i = 0; i < count; ++i) {
        // Indices are rebased onto the shared array: with 40 vertices already filled, a command's
        // index 2 becomes 42.
        out[i] = static_cast<GLushort>(filledVertex_ + source[i]);
    }
}

void Renderer::fillVerticesAndIndices(const TrianglesCommand* command)
{
    // Both fills read filledVertex_ before the counters advance below.
    fillVertices(command->getVertices(), command->getVertexCount(), command->getModelView());
    fillIndices(command->getIndices(), command->getIndexCount());
    filledVertex_ += command->getVertexCount();
    filledIndex_ += command->getIndexCount();
}

int Renderer::batchQueuedTriangles()
{
    // Only the first entry is reset; later ones get offset, count and command set whenever a run
    // opens.
    triBatchesToDraw_[0] = TriangleBatchToDraw();
    int batchesTotal = 0;
    int64_t prevMaterialID = -1;
    bool first = true;
    for (TrianglesCommand* command : queuedTriangleCommands_) {
        const bool batchable = !command->isSkipBatching();
        const auto materialID = static_cast<int64_t>(command->getMaterialID());
        TriangleBatchToDraw* batch = &triBatchesToDraw_[batchesTotal];
        // Example: A (material 5, 6 indices), B (5, 12), C (7, 6) give run 0 with 18 indices drawn
        // with B's material, then run 1 at offset 18 with 6; the result is 1, the last run's
        // index.
        if (batchable && (first || materialID == prevMaterialID)) {
            batch->indicesToDraw += command->getIndexCount();
            batch->cmd = command;
        } else {
            if (!first) {
                ++batchesTotal;
                TriangleBatchToDraw* previous = batch;
                batch = &triBatchesToDraw_[batchesTotal];
                batch->offset = previous->offset + previous->indicesToDraw;
            }
            batch->cmd = command;
            batch->indicesToDraw = command->getIndexCount();
        }
        // The id follows every command, so a run of equal materials stays one draw call;
        // a command that skips batching lets nothing join it.
        prevMaterialID = batchable ? materialID : -1;
        // Grown once the entry one past the current run is the last, so the next run always has an
        // entry.
        if (batchesTotal + 1 >= triBatchesToDrawCapacity_) {
            triBatchesToDrawCapacity_ =
                static_cast<int>(static_cast<float>(triBatchesToDrawCapacity_) * kBatchListGrowth);
            triBatchesToDraw_.resize(static_cast<size_t>(triBatchesToDrawCapacity_));
        }
        first = false;
    }
    return batchesTotal;
}

namespace {

// Adds a run to the list, joined to the last one when the two touch.
template <typename SpanList>
void addSpan(SpanList* spans, int first, int count)
{
    if (count <= 0) {
        return;
    }
    // Example: with {0, 4} listed, adding (4, 4) makes {0, 8}; adding (12, 4) then starts a second
    // run.
    if (!spans->empty() && spans->back().first + spans->back().count == first) {
        spans->back().count += count;
    } else {
        spans->push_back({first, count});
    }
}

}  // namespace

void Renderer::refreshStream(BatchStream& stream)
{
    // A stream never uploaded, a different number of commands, or a command of another size sends
    // the whole stream.
    if (!stream.uploaded || stream.pieces.size() != queuedTriangleCommands_.size() ||
        !refreshChangedPieces(stream)) {
        refreshWholeStream(stream);
        return;
    }
    // One run over everything is the whole buffer; runs too scattered to send one by one are
    // filled again from the copies and sent whole.
    const auto coversAll = [](const std::vector<Span>& spans, int total) {
        return spans.size() == 1 && spans[0].first == 0 && spans[0].count == total;
    };
    wholeVertices_ = coversAll(vertexSpans_, filledVertex_);
    wholeIndices_ = coversAll(indexSpans_, filledIndex_);
    // Example: changes in nine separate runs exceed kMaxSpanUploads, so that array is refilled and
    // sent whole; eight or fewer go as separate partial writes.
    const bool refillVertices = vertexSpans_.size() > kMaxSpanUploads;
    const bool refillIndices = indexSpans_.size() > kMaxSpanUploads;
    if (refillVertices || refillIndices) {
        refillFromCopies(stream, refillVertices, refillIndices);
        wholeVertices_ = wholeVertices_ || refillVertices;
        wholeIndices_ = wholeIndices_ || refillIndices;
    }
}

size_t Renderer::startStreamFill()
{
    // Spans from the last flush are dropped so none is uploaded twice.
    vertexSpans_.clear();
    indexSpans_.clear();
    filledVertex_ = 0;
    filledIndex_ = 0;
    return queuedTriangleCommands_.size();
}

void Renderer::refreshWholeStream(BatchStream& stream)
{
    // New commands, or commands that changed size: everything is filled and sent.
    const size_t count = startStreamFill();
    // Totals first, so the stream's copy arrays are sized before any piece is stored.
    int vertices = 0;
    int indices = 0;
    for (const TrianglesCommand* command : queuedTriangleCommands_) {
        vertices += command->getVertexCount();
        indices += command->getIndexCount();
    }
    stream.pieces.resize(count);
    stream.sourceVertices.resize(static_cast<size_t>(vertices));
    stream.sourceIndices.resize(static_cast<size_t>(indices));
    for (size_t i = 0; i < count; ++i) {
        const TrianglesCommand* command = queuedTriangleCommands_[i];
        StreamPiece& piece = stream.pieces[i];
        piece.modelView = command->getModelView();
        piece.vertexCount = command->getVertexCount();
        piece.indexCount = command->getIndexCount();
        // The command's raw data is kept, untransformed, at the offset the piece will have, for
        // next frame's compare and for refillFromCopies.
        std::copy(command->getVertices(), command->getVertices() + piece.vertexCount,
                  stream.sourceVertices.data() + filledVertex_);
        std::copy(command->getIndices(), command->getIndices() + piece.indexCount,
                  stream.sourceIndices.data() + filledIndex_);
        fillVerticesAndIndices(command);
    }
    wholeVertices_ = true;
    wholeIndices_ = true;
}

bool Renderer::refreshChangedPieces(BatchStream& stream)
{
    // The same number of commands: only those whose bytes differ from last time are filled.
    // A command of another size means another layout; the caller then fills everything again,
    // over whatever this pass already copied.
    const size_t count = startStreamFill();
    // Example: pieces of 4 vertices each where pieces 0, 1 and 3 changed give vertex spans {0, 8}
    // and {12, 4}.
    for (size_t i = 0; i < count; ++i) {
        const TrianglesCommand* command = queuedTriangleCommands_[i];
        StreamPiece& piece = stream.pieces[i];
        if (piece.vertexCount != command->getVertexCount() ||
            piece.indexCount != command->getIndexCount()) {
            return false;
        }
        V3F_C4B_T2F* savedVertices = stream.sourceVertices.data() + filledVertex_;
        GLushort* savedIndices = stream.sourceIndices.data() + filledIndex_;
        // The matrix and the raw vertices are compared by bits; either differing refills the
        // piece's vertices.
        if (!sameBytes(piece.modelView.m, command->getModelView().m, 16) ||
            !sameBytes(savedVertices, command->getVertices(), piece.vertexCount)) {
            piece.modelView = command->getModelView();
            std::copy(command->getVertices(), command->getVertices() + piece.vertexCount,
                      savedVertices);
            // Transforms from the stream's own copy, which now equals the command's data.
            fillVertices(savedVertices, piece.vertexCount, piece.modelView);
            addSpan(&vertexSpans_, filledVertex_, piece.vertexCount);
        }
        // Indices are compared on their own; a piece with moved vertices but equal indices needs
        // no index upload, since its offset is unchanged.
        if (!sameBytes(savedIndices, command->getIndices(), piece.indexCount)) {
            std::copy(command->getIndices(), command->getIndices() + piece.indexCount,
                      savedIndices);
            fillIndices(savedIndices, piece.indexCount);
            addSpan(&indexSpans_, filledIndex_, piece.indexCount);
        }
        filledVertex_ += piece.vertexCount;
        filledIndex_ += piece.indexCount;
    }
    return true;
}

void Renderer::refillFromCopies(const BatchStream& stream, bool vertices, bool indices)
{
    // Every piece is filled again from the stream's copies, in order, so the chosen array holds
    // this stream's data throughout.
    filledVertex_ = 0;
    filledIndex_ = 0;
    for (const StreamPiece& piece : stream.pieces) {
        if (vertices) {
            fillVertices(stream.sourceVertices.data() + filledVertex_, piece.vertexCount,
                         piece.modelView);
        }
        if (indices) {
            fillIndices(stream.sourceIndices.data() + filledIndex_, piece.indexCount);
        }
        filledVertex_ += piece.vertexCount;
        filledIndex_ += piece.indexCount;
    }
}

void Renderer::uploadStream(BatchStream& stream)
{
    constexpr auto kVertexBytes = static_cast<GLsizeiptr>(sizeof(V3F_C4B_T2F));
    constexpr auto kIndexBytes = static_cast<GLsizeiptr>(sizeof(GLushort));
    gl().bindBuffer(GL_ARRAY_BUFFER, stream.buffers[0]);
    if (wholeVertices_) {
        // A whole new buffer rather than writes into the one the last frame drew from.
        const GLsizeiptr vertexBytes = kVertexBytes * filledVertex_;
        void* target = nullptr;
        // A freshly sized buffer is mapped only on the vertex-array path and where the host
        // reports map-buffer support; otherwise, or if mapping returns null, the data goes in
        // through bufferData.
        if (stream.vao != 0 && renderHost().supportsMapBuffer()) {
            gl().bufferData(GL_ARRAY_BUFFER, vertexBytes, nullptr, kStreamUsage);
            target = gl().mapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES);
        }
        if (target != nullptr) {
            std::copy(verts_.get(), verts_.get() + filledVertex_,
                      static_cast<V3F_C4B_T2F*>(target));
            gl().unmapBuffer(GL_ARRAY_BUFFER);
        } else {
            gl().bufferData(GL_ARRAY_BUFFER, vertexBytes, verts_.get(), kStreamUsage);
        }
    } else {
        // Only the runs the compare found changed; with no changes nothing is written.
        for (const Span& span : vertexSpans_) {
            gl().bufferSubData(GL_ARRAY_BUFFER, kVertexBytes * span.first,
                               kVertexBytes * span.count, verts_.get() + span.first);
        }
    }
    if (stream.vao != 0) {
        gl().bindBuffer(GL_ARRAY_BUFFER, 0);
    } else {
        // Without a vertex array the attribute pointers are set while this stream's buffer is
        // bound, since they capture that binding.
        GL::enableVertexAttribs(VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        setBatchVertexAttribPointers();
    }
    // On the vertex-array path this binds into the stream's array.
    gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, stream.buffers[1]);
    if (wholeIndices_) {
        gl().bufferData(GL_ELEMENT_ARRAY_BUFFER, kIndexBytes * filledIndex_, indices_.get(),
                        kStreamUsage);
    } else {
        for (const Span& span : indexSpans_) {
            gl().bufferSubData(GL_ELEMENT_ARRAY_BUFFER, kIndexBytes * span.first,
                               kIndexBytes * span.count, indices_.get() + span.first);
        }
    }
    stream.uploaded = true;
}

void Renderer::drawBatchedTriangles()
{
    if (queuedTriangleCommands_.empty()) {
        return;
    }
    const int batchesTotal = batchQueuedTriangles();

    // The path follows the buffers set up with the view, not what the host reports now: the
    // capabilities may have been gathered after that, and a vertex array that was never made
    // would draw nothing.
    BatchStream& stream = nextStream();
    refreshStream(stream);
    if (stream.vao != 0) {
        // Bound before the upload, so the index buffer binding lands in this stream's array.
        GL::bindVAO(stream.vao);
    }
    uploadStream(stream);

    for (int i = 0; i <= batchesTotal; ++i) {
        const TriangleBatchToDraw& batch = triBatchesToDraw_[i];
        // The command whose material the run draws with went (a uniform's callback dropped
        // its node): the run is not drawn this frame.
        if (batch.cmd == nullptr) {
            continue;
        }
        batch.cmd->useMaterial();
        gl().drawElements(
            GL_TRIANGLES, batch.indicesToDraw, GL_UNSIGNED_SHORT,
            reinterpret_cast<const void*>(sizeof(GLushort) * static_cast<size_t>(batch.offset)));
        drawnBatches_ += 1;
        // Adds the run's index count.
        drawnVertices_ += batch.indicesToDraw;
    }

    if (stream.vao != 0) {
        GL::bindVAO(0);
    } else {
        gl().bindBuffer(GL_ARRAY_BUFFER, 0);
        gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    // The next batch starts at the front of the shared arrays.
    queuedTriangleCommands_.clear();
    filledVertex_ = 0;
    filledIndex_ = 0;
}

bool Renderer::checkVisibility(const Mat4& transform, const Size& size)
{
    const RenderHost& host = renderHost();
    // Outside the default camera every node counts as visible.
    if (!host.isDefaultCameraVisiting()) {
        return true;
    }
    Rect visible = host.getVisibleRect();
    const float hx = size.width / 2;
    const float hy = size.height / 2;
    Vec3 centre;
    // The local point (hx, hy) is transformed and projected with the visiting camera.
    transform.transformVector(hx, hy, 0.0f, 1.0f, &centre);
    const Vec2 projected = host.projectWithVisitingCamera(centre);
    const float* m = transform.m;
    // Half extents of the transformed rectangle along x and y; e.g. an unrotated, unscaled 100 by
    // 50 node gives w = 50, h = 25.
    const float w = std::max(std::fabs(hx * m[0] + hy * m[4]), std::fabs(hx * m[0] - hy * m[4]));
    const float h = std::max(std::fabs(hx * m[1] + hy * m[5]), std::fabs(hx * m[1] - hy * m[5]));
    // The visible rect grows by those extents on every side, so a node passes when its projected
    // centre falls in the grown rect.
    visible.origin.x -= w;
    visible.origin.y -= h;
    visible.size.width += w * 2;
    visible.size.height += h * 2;
    return visible.containsPoint(projected);
}

}  // namespace engine
