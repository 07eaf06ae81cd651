#pragma once

#include <GLES2/gl2.h>
#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <stack>
#include <vector>

#include "engine/foundation/Color.h"
#include "engine/foundation/Mat4.h"
#include "engine/foundation/Size.h"
#include "engine/renderer/Types.h"

namespace engine {

class GroupCommandManager;
class MeshCommand;
class RenderCommand;
class TrianglesCommand;

// One render queue: five buckets by global z order and 3D kind, plus the depth and cull
// state saved around its visit.
class RenderQueue {
public:
    enum QUEUE_GROUP {
        GLOBALZ_NEG = 0,
        OPAQUE_3D = 1,
        TRANSPARENT_3D = 2,
        GLOBALZ_ZERO = 3,
        GLOBALZ_POS = 4,
        QUEUE_COUNT = 5,
    };

    void push_back(RenderCommand* command);
    ssize_t size() const;
    void sort();
    void clear();
    // Takes the command out: null in its places while a walk over the queue goes by index
    // (keepPlaces), else its entries removed.
    void forget(RenderCommand* command, bool keepPlaces);
    void realloc(size_t reserveSize);
    const std::vector<RenderCommand*>& getSubQueue(QUEUE_GROUP group) const
    {
        return commands_[group];
    }
    ssize_t getSubQueueSize(QUEUE_GROUP group) const
    {
        return static_cast<ssize_t>(commands_[group].size());
    }
    void saveRenderState();
    void restoreRenderState();

private:
    std::vector<RenderCommand*> commands_[QUEUE_COUNT];  // weak: nodes own the commands
    bool isCullEnabled_ = false;
    bool isDepthEnabled_ = false;
    GLboolean isDepthWrite_ = GL_FALSE;
};

// Turns the commands queued during the scene visit into GL draw calls, merging consecutive
// triangle commands of equal material into one call over shared vertex and index buffers.
class Renderer {
public:
    // Batch buffer sizes: vertices and 16-bit indices one frame's batch can hold.
    static constexpr int VBO_SIZE = 65536;
    static constexpr int INDEX_VBO_SIZE = VBO_SIZE * 6 / 4;
    // Initial capacity of the batch list; it grows by 1.4 when full.
    static constexpr int BATCH_TRIAGCOMMAND_RESERVED_SIZE = 64;
    static constexpr int kInitialBatchCapacity = 500;

    Renderer();
    ~Renderer();

    void initGLView();
    bool isGLViewAssigned() const { return glViewAssigned_; }

    void addCommand(RenderCommand* command);
    void addCommand(RenderCommand* command, int renderQueue);
    void pushGroup(int renderQueueID);
    void popGroup();
    int createRenderQueue();

    // Draws and empties the queues. Called again while it runs (from a command's function), it
    // does nothing: the render in progress draws what is queued.
    void render();
    void clean();
    void clear();
    void setDepthTest(bool enable);
    bool getDepthTest() const { return isDepthTestFor2D_; }

    void setClearColor(const Color4F& color) { clearColor_ = color; }
    const Color4F& getClearColor() const { return clearColor_; }

    // Statistics the frame driver zeroes before the scene renders and reads afterwards;
    // code that draws on its own adds to them.
    int64_t getDrawnBatches() const { return drawnBatches_; }
    int64_t getDrawnVertices() const { return drawnVertices_; }
    void addDrawnBatches(int64_t number) { drawnBatches_ += number; }
    void addDrawnVertices(int64_t number) { drawnVertices_ += number; }
    void clearDrawStats()
    {
        drawnBatches_ = 0;
        drawnVertices_ = 0;
    }

    bool isRendering() const { return isRendering_; }
    GroupCommandManager* getGroupCommandManager() const { return groupCommandManager_; }
    size_t getRenderQueueCount() const { return renderGroups_.size(); }
    int getTriangleBatchCapacity() const { return triBatchesToDrawCapacity_; }

    // Whether a node of the given size under the transform can be seen by the default camera.
    bool checkVisibility(const Mat4& transform, const Size& size);

    // A command going while it is queued (its node dropped by caller code later in the visit
    // of the frame, or from inside a command's function or a uniform's callback as the frame
    // renders) is taken out of what the render has still to draw.
    static void forgetCommand(RenderCommand* command);

    static bool compare3DCommand(RenderCommand* a, RenderCommand* b);
    static bool compareRenderCommand(RenderCommand* a, RenderCommand* b);

private:
    struct TriangleBatchToDraw {
        TrianglesCommand* cmd = nullptr;  // weak: its material is used for the draw
        GLsizei indicesToDraw = 0;
        GLsizei offset = 0;  // first index in the index batch buffer
    };

    // What one command put into a stream: its transform and how many vertices and indices it
    // brought.
    struct StreamPiece {
        Mat4 modelView;
        int vertexCount = 0;
        int indexCount = 0;
    };

    // The GL buffers one flush of a render draws from (the n-th flush of every render uses
    // the n-th stream), with a copy of the commands' own vertices, indices and transforms that
    // filled them. A flush whose commands bring the same bytes as last time draws from the
    // buffers as they are; one where a few commands changed re-fills and re-sends only theirs.
    struct BatchStream {
        GLuint vao = 0;
        GLuint buffers[2] = {0, 0};  // vertices, indices
        bool uploaded = false;       // the buffers hold what the pieces describe
        std::vector<StreamPiece> pieces;
        std::vector<V3F_C4B_T2F> sourceVertices;
        std::vector<GLushort> sourceIndices;
    };

    // A run of changed vertices or indices, in elements from the start of the stream.
    struct Span {
        int first = 0;
        int count = 0;
    };

    void setupBuffer();
    void setupVBOAndVAO();
    void setupVertexArray(GLuint* vao, GLuint* buffers);
    void releaseStreams();
    BatchStream& nextStream();
    void visitRenderQueue(RenderQueue& queue);
    void dropCommand(RenderCommand* command);
    void stopHoldingCommands();
    void processRenderCommand(RenderCommand* command);
    void flush();
    void flushTriangles() { drawBatchedTriangles(); }
    void drawBatchedTriangles();
    int batchQueuedTriangles();
    void refreshStream(BatchStream& stream);
    // Empties the change runs and fill counts; the number of commands to fill.
    size_t startStreamFill();
    void refreshWholeStream(BatchStream& stream);
    // False, part-way, at a command whose size differs from the piece it replaces.
    bool refreshChangedPieces(BatchStream& stream);
    void refillFromCopies(const BatchStream& stream, bool vertices, bool indices);
    void uploadStream(BatchStream& stream);
    void fillVerticesAndIndices(const TrianglesCommand* command);
    void fillVertices(const V3F_C4B_T2F* source, int count, const Mat4& modelView);
    void fillIndices(const GLushort* source, int count);
    void closeMeshBatch();

    Color4F clearColor_ = Color4F(0.0f, 0.0f, 0.0f, 1.0f);
    std::stack<int> commandGroupStack_;
    // A deque: a queue made while the queues are walked (a group command made inside a
    // command's function) leaves the others where they are.
    std::deque<RenderQueue> renderGroups_;
    MeshCommand* lastBatchedMeshCommand_ = nullptr;          // weak: queued this frame
    std::vector<TrianglesCommand*> queuedTriangleCommands_;  // weak: queued this frame
    std::unique_ptr<V3F_C4B_T2F[]> verts_;                   // owned, VBO_SIZE vertices
    std::unique_ptr<GLushort[]> indices_;                    // owned, INDEX_VBO_SIZE indices
    GLuint buffersVAO_ = 0;
    GLuint buffersVBO_[2] = {0, 0};  // vertices, indices; the first stream's
    std::vector<BatchStream> streams_;
    size_t nextStream_ = 0;  // flushes so far in this render
    // What the flush being drawn changed in its stream: runs to send, or the whole of it.
    std::vector<Span> vertexSpans_;
    std::vector<Span> indexSpans_;
    bool wholeVertices_ = false;
    bool wholeIndices_ = false;
    std::vector<TriangleBatchToDraw> triBatchesToDraw_;
    int triBatchesToDrawCapacity_ = kInitialBatchCapacity;
    int filledVertex_ = 0;
    int filledIndex_ = 0;
    bool glViewAssigned_ = false;
    int64_t drawnBatches_ = 0;
    int64_t drawnVertices_ = 0;
    bool isRendering_ = false;
    bool holdingCommands_ = false;  // listed among the renderers whose queues hold commands
    bool isDepthTestFor2D_ = false;
    GroupCommandManager* groupCommandManager_ = nullptr;  // owned (released)
};

}  // namespace engine
