#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/TrianglesCommand.h"
#include "tests/gl/GLFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SelfReplacing.h"

using namespace engine;

namespace {

const BlendFunc kBlend = BlendFunc::ALPHA_PREMULTIPLIED;
// A skip entry still uses texture 1, so any split it causes comes from skip-batching alone and not
// from a texture change.
constexpr GLuint kSkip = 0;  // texture value that marks a skip-batching command in a case

class RendererTest : public gltest::RecorderTest {
protected:
    RendererTest()
    {
        // The renderer is registered with the host before its view is set up, and the recorder is
        // cleared afterwards so the set-up calls do not appear in any test's expectations.
        host.setRenderer(&renderer);
        renderer.initGLView();
        gl.clear();
    }

    // One quad command per texture name, queued in order; kSkip queues texture 1 skipping
    // batching.
    void queueQuads(const std::vector<GLuint>& textures)
    {
        for (GLuint texture : textures) {
            // A deque's emplace_back leaves earlier elements in place, so quad pointers given to
            // earlier commands stay valid.
            quads.emplace_back();
            commands.push_back(std::make_unique<QuadCommand>());
            QuadCommand& command = *commands.back();
            command.init(0, texture == kSkip ? 1 : texture, nullptr, kBlend, &quads.back(), 1,
                         Mat4(), 0);
            command.setSkipBatching(texture == kSkip);
            renderer.addCommand(&command);
        }
    }

    Renderer renderer;
    std::deque<V3F_C4B_T2F_Quad> quads;
    std::vector<std::unique_ptr<QuadCommand>> commands;
};

struct BatchCase {
    std::vector<GLuint> textures;
    // Each draw call: index count and byte offset.
    std::vector<std::pair<int, int>> draws;
};
// {1, 2, 1} has three material runs and so three draws at 0, 12 and 24; in {kSkip, 1, 1} the skip
// command stands alone and the two quads after it merge into one 12-index draw at byte 12.
const BatchCase kBatchCases[] = {
    {{1, 1, 1}, {{18, 0}}},
    {{1, 2, 1}, {{6, 0}, {6, 12}, {6, 24}}},
    {{1, kSkip, 1}, {{6, 0}, {6, 12}, {6, 24}}},
    {{kSkip, 1, 1}, {{6, 0}, {12, 12}}},
    {{1, 1, 2, 2, 2}, {{12, 0}, {18, 24}}},
};

}  // namespace

TEST_F(RendererTest, BatchesFollowMaterialRuns)
{
    for (const BatchCase& c : kBatchCases) {
        SCOPED_TRACE(testing::Message() << c.textures.size() << " commands, first draw count "
                                        << c.draws.front().first);
        gl.clear();
        renderer.clearDrawStats();
        queueQuads(c.textures);
        renderer.render();
        std::vector<std::string> expected;
        for (const auto& draw : c.draws) {
            expected.push_back(
                call("drawElements", {GL_TRIANGLES, draw.first, GL_UNSIGNED_SHORT, draw.second}));
        }
        EXPECT_EQ(gl.matching("drawElements"), expected);
        EXPECT_EQ(renderer.getDrawnBatches(), static_cast<int64_t>(c.draws.size()));
        // The expected vertex count is six per queued command, whatever the batching.
        EXPECT_EQ(renderer.getDrawnVertices(), static_cast<int64_t>(c.textures.size() * 6));
    }
}

TEST_F(RendererTest, BucketsDrawNegativeThenZeroThenPositiveKeepingArrival)
{
    std::vector<int> order;
    CustomCommand commands[4];
    // Expected order: the two z = -1 commands in arrival order (2, 3), then z = 0 (1), then z = 1
    // (0).
    const float z[] = {1, 0, -1, -1};
    for (int i = 0; i < 4; ++i) {
        commands[i].init(z[i]);
        commands[i].func = [&order, i] { order.push_back(i); };
        renderer.addCommand(&commands[i]);
    }
    renderer.render();
    EXPECT_EQ(order, (std::vector<int>{2, 3, 1, 0}));
}

TEST_F(RendererTest, CommandQueuedWhileRenderingRunsInTheSameFrame)
{
    std::vector<int> order;
    CustomCommand late;
    late.init(0);
    late.func = [&order] { order.push_back(2); };
    CustomCommand first;
    first.init(0);
    first.func = [&] {
        order.push_back(1);
        // Queued during render with the same z, this command must still be reached before render
        // returns.
        renderer.addCommand(&late);
    };
    renderer.addCommand(&first);
    renderer.render();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

// A custom command's function may set the command's next function while it runs, and read
// what it captured afterwards.
TEST_F(RendererTest, ACustomCommandsFunctionMayReplaceItself)
{
    using Function = std::function<void()>;
    std::vector<std::string> heard;
    CustomCommand command;
    command.init(0);
    command.func = testsupport::startStop<Function>(
        [&command](Function next) { command.func = next; }, &heard);
    for (int frame = 0; frame < 3; ++frame) {
        renderer.addCommand(&command);
        renderer.render();
    }
    EXPECT_EQ(heard, testsupport::startStopRuns(3));
}

TEST_F(RendererTest, CustomCommandDrawsTheQueuedSpritesFirst)
{
    queueQuads({1});
    CustomCommand custom;
    custom.init(0);
    custom.func = [this] { gl.calls.push_back("custom"); };
    renderer.addCommand(&custom);
    queueQuads({1});
    renderer.render();
    std::vector<std::string> seen;
    for (const std::string& c : gl.calls) {
        // Only the custom marker and draws are kept, so the check covers order alone: the first
        // quad's batch must be flushed before the custom function runs.
        if (c == "custom" || c.rfind("drawElements", 0) == 0) {
            seen.push_back(c == "custom" ? c : "draw");
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"draw", "custom", "draw"}));
}

TEST_F(RendererTest, FullBatchBuffersDrawWhatIsQueuedFirst)
{
    std::vector<V3F_C4B_T2F> vertices(40000);
    GLushort indices[3] = {0, 1, 2};
    TrianglesCommand first, second;
    // Each command carries 40000 vertices of 24 bytes; the two together do not fit in the batch
    // buffers, so the first is drawn before the second is copied in.
    const TrianglesCommand::Triangles triangles = {vertices.data(), indices, 40000, 3};
    first.initWithTextureName(0, 1, nullptr, kBlend, triangles, Mat4(), 0);
    second.initWithTextureName(0, 1, nullptr, kBlend, triangles, Mat4(), 0);
    renderer.addCommand(&first);
    renderer.addCommand(&second);
    renderer.render();
    EXPECT_EQ(gl.count("drawElements"), 2);
    // Each batch uploads its own vertices, the second from the start of the buffer.
    EXPECT_EQ(gl.count(call("bufferData", {GL_ARRAY_BUFFER, 40000 * 24, 1, GL_DYNAMIC_DRAW})), 2);
}

// Frames after the first send GL only the runs of vertices and indices whose commands brought
// other bytes than last time; the buffer then holds what a whole upload would have put there.
TEST_F(RendererTest, RepeatedFramesSendOnlyWhatChanged)
{
    constexpr int kQuads = 20;
    // One quad is four V3F_C4B_T2F vertices of 24 bytes each: 12 of position, 4 of colour and 8 of
    // texture coordinates.
    constexpr long long kQuadBytes = 4 * 24;
    std::vector<Mat4> transforms(kQuads);
    std::vector<GLushort> ownIndices = {0, 1, 2, 3, 2, 1};
    for (int i = 0; i < kQuads; ++i) {
        quads.emplace_back();
        // Each quad gets distinct positions, so no two quads carry the same bytes and a change to
        // one cannot be mistaken for another.
        quads.back().tl.vertices = Vec3(static_cast<float>(i), 1, 0);
        quads.back().br.vertices = Vec3(static_cast<float>(i), 2, 0);
        commands.push_back(std::make_unique<QuadCommand>());
    }
    // The last command is a plain triangles command with its own index array.
    TrianglesCommand own;
    V3F_C4B_T2F_Quad ownQuad;
    auto frame = [&] {
        for (int i = 0; i < kQuads; ++i) {
            // Every command is initialised again each frame, so the renderer must tell change by
            // comparing bytes, not by which commands were touched.
            commands[i]->init(0, 1, nullptr, kBlend, &quads[i], 1, transforms[i], 0);
            renderer.addCommand(commands[i].get());
        }
        own.initWithTextureName(0, 1, nullptr, kBlend, {&ownQuad.tl, ownIndices.data(), 4, 6},
                                Mat4(), 0);
        renderer.addCommand(&own);
        gl.clear();
        renderer.render();
    };
    frame();

    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> uploads;
    };
    // A run of quads as an upload: quad 5 alone is bufferSubData at byte 480 of 96 bytes.
    const auto vertices = [](long long quad, long long count) {
        return call("bufferSubData", {GL_ARRAY_BUFFER, quad * kQuadBytes, count * kQuadBytes});
    };
    // Changes build on each other, and each frame is compared with the frame just before it.
    const Case cases[] = {
        {"nothing", [] {}, {}},
        {"one corner", [&] { quads[5].bl.vertices.x = 50; }, {vertices(5, 1)}},
        {"one colour", [&] { quads[6].tr.colors.g = 9; }, {vertices(6, 1)}},
        {"one transform",
         [&] { Mat4::createTranslation(3, 4, 0, &transforms[7]); },
         {vertices(7, 1)}},
        {"two neighbours",
         [&] {
             quads[2].tl.texCoords.u = 0.5f;
             // Quads 2 and 3 are adjacent, so the two changes are sent as one run of 192 bytes
             // from byte 192.
             quads[3].tl.vertices.z = 1;
         },
         {vertices(2, 2)}},
        {"own indices",
         [&] { ownIndices[4] = 0; },
         {call("bufferSubData", {GL_ELEMENT_ARRAY_BUFFER, kQuads * 12, 12})}},
        {"every other quad, too many runs",
         [&] {
             for (int i = 0; i < kQuads; i += 2) {
                 quads[i].tl.vertices.y += 1;
             }
         },
         {call("bufferData", {GL_ARRAY_BUFFER, (kQuads + 1) * kQuadBytes, 1, GL_DYNAMIC_DRAW})}},
        {"everything",
         [&] {
             for (Mat4& transform : transforms) {
                 Mat4::createTranslation(1, 0, 0, &transform);
             }
             ownQuad.tl.vertices.x = 7;
         },
         {call("bufferData", {GL_ARRAY_BUFFER, (kQuads + 1) * kQuadBytes, 1, GL_DYNAMIC_DRAW})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        frame();
        std::vector<std::string> uploads = gl.matching("buffer");
        // The match on "buffer" also catches calls such as bindBuffer; only the two upload calls
        // are kept.
        uploads.erase(std::remove_if(uploads.begin(), uploads.end(),
                                     [](const std::string& name) {
                                         return name.rfind("bufferData", 0) != 0 &&
                                                name.rfind("bufferSubData", 0) != 0;
                                     }),
                      uploads.end());
        EXPECT_EQ(uploads, c.uploads);
        EXPECT_EQ(gl.matching("drawElements"),
                  std::vector<std::string>{call(
                      "drawElements", {GL_TRIANGLES, (kQuads + 1) * 6, GL_UNSIGNED_SHORT, 0})});
        // What GL holds is the whole batch as it is now.
        ASSERT_EQ(gl.arrayBufferData.size(), static_cast<size_t>((kQuads + 1) * kQuadBytes));
        for (int i = 0; i < kQuads; ++i) {
            const V3F_C4B_T2F* corners = &quads[i].tl;
            for (int k = 0; k < 4; ++k) {
                V3F_C4B_T2F expected = corners[k];
                // A w of 1 applies the translation, so the expected bytes are the corner in world
                // space.
                transforms[i].transformVector(expected.vertices.x, expected.vertices.y,
                                              expected.vertices.z, 1.0f, &expected.vertices);
                EXPECT_EQ(std::memcmp(gl.arrayBufferData.data() + (i * 4 + k) * 24, &expected,
                                      sizeof(expected)),
                          0)
                    << "quad " << i << " corner " << k;
            }
        }
        std::vector<GLushort> sent((kQuads + 1) * 6);
        ASSERT_EQ(gl.elementBufferData.size(), sent.size() * 2);
        std::memcpy(sent.data(), gl.elementBufferData.data(), gl.elementBufferData.size());
        // The command's own indices are rebased past the 80 vertices of the 20 quads before them.
        EXPECT_EQ(sent[kQuads * 6 + 4], kQuads * 4 + ownIndices[4]);
        // Quad 6's sixth index is 1 in the quad pattern; rebased past 6 quads of 4 vertices it is
        // 25.
        EXPECT_EQ(sent[6 * 6 + 5], 6 * 4 + 1);
    }
}

// A frame with a different number of commands, or a command of another size, sends it all.
TEST_F(RendererTest, FramesOfOtherShapeSendEverything)
{
    // The first frame sets the shape that each case then differs from.
    queueQuads({1, 1});
    renderer.render();
    std::vector<GLushort> triangle = {0, 1, 2};
    std::vector<V3F_C4B_T2F> corners(3);
    struct Case {
        const char* what;
        std::function<void()> queue;
        long long vertexBytes, indexBytes;
        // Where the frame's first quad now starts: each frame moves it, so a frame whose
        // commands changed bytes before one of another size is seen to send the new bytes.
        float firstX;
    };
    const Case cases[] = {
        {"three quads",
         [&] {
             queueQuads({1, 1, 1});
         },
         3 * 96, 3 * 12, 1.0f},
        {"a triangle after two quads",
         [&] {
             queueQuads({1, 1});
             commands.push_back(std::make_unique<QuadCommand>());
             commands.back()->initWithTextureName(
                 0, 1, nullptr, kBlend, {corners.data(), triangle.data(), 3, 3}, Mat4(), 0);
             renderer.addCommand(commands.back().get());
         },
         2 * 96 + 3 * 24, 2 * 12 + 6, 2.0f},
        {"one quad", [&] { queueQuads({1}); }, 96, 12, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // quads grows with every queue, so the quad at this index is the first one queued in this
        // frame.
        const size_t first = quads.size();
        c.queue();
        quads[first].tl.vertices.x = c.firstX;
        gl.clear();
        renderer.render();
        EXPECT_EQ(gl.matching("bufferSubData"), std::vector<std::string>{});
        EXPECT_EQ(
            gl.count(call("bufferData", {GL_ARRAY_BUFFER, c.vertexBytes, 1, GL_DYNAMIC_DRAW})), 1);
        EXPECT_EQ(gl.count(call("bufferData",
                                {GL_ELEMENT_ARRAY_BUFFER, c.indexBytes, 1, GL_DYNAMIC_DRAW})),
                  1);
        float sentX = 0.0f;
        ASSERT_GE(gl.arrayBufferData.size(), sizeof(sentX));
        std::memcpy(&sentX, gl.arrayBufferData.data(), sizeof(sentX));
        // The identity transform leaves x untouched, so the first float sent equals this frame's
        // firstX.
        EXPECT_EQ(sentX, c.firstX);
    }
}

// Two runs of sprites split by a custom command keep a buffer each, so a still frame sends
// neither again, and each still draws its own vertices.
TEST_F(RendererTest, RunsSplitByACustomCommandKeepTheirOwnBuffers)
{
    CustomCommand between;
    between.init(0);
    auto frame = [&] {
        queueQuads({1});
        renderer.addCommand(&between);
        queueQuads({2, 2});
        gl.clear();
        renderer.render();
    };
    frame();
    // 34962 is the value of GL_ARRAY_BUFFER, so this collects the array-buffer binds of the frame.
    const std::vector<std::string> binds = gl.matching("bindBuffer 34962");
    frame();
    EXPECT_EQ(gl.count("bufferData"), 0);
    EXPECT_EQ(gl.count("bufferSubData"), 0);
    EXPECT_EQ(gl.matching("bindBuffer 34962"), binds);
    ASSERT_EQ(binds.size(), 4u);
    // The first and third binds name different buffers, so each run has a buffer of its own.
    EXPECT_NE(binds[0], binds[2]);
    // Both draws start at byte 0 because each run draws from the start of its own buffer.
    EXPECT_EQ(
        gl.matching("drawElements"),
        (std::vector<std::string>{call("drawElements", {GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, 0}),
                                  call("drawElements", {GL_TRIANGLES, 12, GL_UNSIGNED_SHORT, 0})}));
}

TEST_F(RendererTest, CommandLargerThanTheBatchBuffersIsRefused)
{
    testsupport::LogCapture logs;
    // One vertex more than the batch buffers hold, so the command cannot fit even alone.
    std::vector<V3F_C4B_T2F> vertices(Renderer::VBO_SIZE + 1);
    GLushort indices[3] = {0, 1, 2};
    TrianglesCommand huge;
    huge.initWithTextureName(0, 1, nullptr, kBlend,
                             {vertices.data(), indices, Renderer::VBO_SIZE + 1, 3}, Mat4(), 0);
    renderer.addCommand(&huge);
    queueQuads({1});
    renderer.render();
    // The oversized command is logged once and dropped, and the quad queued after it is still
    // drawn by itself.
    EXPECT_EQ(logs.count("exceed the batch buffers"), 1);
    EXPECT_EQ(
        gl.matching("drawElements"),
        std::vector<std::string>{call("drawElements", {GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, 0})});
}

TEST_F(RendererTest, VerticesReachGLInWorldSpace)
{
    queueQuads({1});
    Mat4 moved;
    Mat4::createTranslation(10, 20, 0, &moved);
    quads.back().tl.vertices = Vec3(1, 2, 3);
    // The command was already queued; initialising it again before render changes the transform it
    // is drawn with.
    commands.back()->init(0, 1, nullptr, kBlend, &quads.back(), 1, moved, 0);
    renderer.render();
    ASSERT_GE(gl.arrayBufferData.size(), sizeof(V3F_C4B_T2F));
    V3F_C4B_T2F first;
    std::memcpy(&first, gl.arrayBufferData.data(), sizeof(first));
    // The top-left corner (1, 2, 3) moved by (10, 20, 0) arrives as (11, 22, 3).
    EXPECT_FLOAT_EQ(first.vertices.x, 11);
    EXPECT_FLOAT_EQ(first.vertices.y, 22);
    EXPECT_FLOAT_EQ(first.vertices.z, 3);
}

TEST_F(RendererTest, NothingIsDrawnBeforeTheViewButQueuesEmpty)
{
    Renderer early;
    host.setRenderer(&early);
    QuadCommand command;
    V3F_C4B_T2F_Quad quad;
    command.init(0, 1, nullptr, kBlend, &quad, 1, Mat4(), 0);
    early.addCommand(&command);
    // This render happens before the view is set up; the later render finds nothing queued, so the
    // first one emptied the queue without drawing.
    early.render();
    early.initGLView();
    gl.clear();
    early.render();
    EXPECT_EQ(gl.count("drawElements"), 0);
    // The fixture's renderer is put back on the host before the test ends.
    host.setRenderer(&renderer);
}

TEST_F(RendererTest, DepthAndCullStateComeBackAfterTheQueue)
{
    // The recorder starts with culling on and depth writes on, so the check shows the renderer
    // returns to that state.
    gl.enabled = {GL_CULL_FACE};
    gl.depthWriteMask = GL_TRUE;
    queueQuads({1});
    renderer.render();
    EXPECT_EQ(gl.enabled.count(GL_CULL_FACE), 1u);
    EXPECT_EQ(gl.enabled.count(GL_DEPTH_TEST), 0u);
    EXPECT_EQ(gl.depthWriteMask, GL_TRUE);
    const RenderState::StateBlock* defaults = RenderState::StateBlock::getDefaultStateBlock();
    EXPECT_TRUE(defaults->getCullFace());
    EXPECT_FALSE(defaults->getDepthTest());
    EXPECT_TRUE(defaults->getDepthWrite());
}

TEST_F(RendererTest, BatchListGrowsAndKeepsItsSize)
{
    std::vector<GLuint> alternating;
    for (int i = 0; i < 600; ++i) {
        alternating.push_back(1 + i % 2);
    }
    queueQuads(alternating);
    renderer.render();
    EXPECT_EQ(gl.count("drawElements"), 600);
    // 600 alternating materials give 600 batches; the batch list keeps its grown capacity after a
    // smaller frame.
    EXPECT_EQ(renderer.getTriangleBatchCapacity(), 700);
    queueQuads({1, 2});
    renderer.render();
    EXPECT_EQ(renderer.getTriangleBatchCapacity(), 700);
}

TEST_F(RendererTest, MappedUploadOnTheVertexArrayPath)
{
    // Vertex array support must be reported before the new renderer sets up its view for it to
    // take the mapped path.
    host.setSupportsVAO(true);
    Renderer withVAO;
    host.setRenderer(&withVAO);
    withVAO.initGLView();
    gl.clear();
    QuadCommand command;
    V3F_C4B_T2F_Quad quad;
    quad.br.vertices = Vec3(5, 6, 0);
    command.init(0, 1, nullptr, kBlend, &quad, 1, Mat4(), 0);
    withVAO.addCommand(&command);
    withVAO.render();
    EXPECT_EQ(gl.count("mapBuffer"), 1);
    // No attribute arrays are enabled in the draw, since the vertex array object holds that state.
    EXPECT_EQ(gl.count("enableVertexAttribArray"), 0);
    V3F_C4B_T2F corner;
    // The fourth corner in memory is br, the one given x = 5.
    std::memcpy(&corner, gl.arrayBufferData.data() + 3 * sizeof(corner), sizeof(corner));
    EXPECT_FLOAT_EQ(corner.vertices.x, 5);
    host.setRenderer(&renderer);
}

// Capabilities gathered after the view was set (a context made current late) must not switch
// the draw to a vertex array that was never made: that draws nothing.
TEST_F(RendererTest, DrawFollowsTheBuffersSetUpWithTheView)
{
    // Support is switched on after the fixture's renderer already set up its view without vertex
    // arrays.
    host.setSupportsVAO(true);
    queueQuads({1});
    renderer.render();
    EXPECT_EQ(gl.count("bindVertexArray"), 0);
    EXPECT_EQ(gl.count("mapBuffer"), 0);
    // Three attribute pointers are set on each draw, one for each of position, colour and texture
    // coordinates.
    EXPECT_EQ(gl.count("vertexAttribPointer"), 3);
    EXPECT_EQ(gl.count("drawElements"), 1);
    host.setSupportsVAO(false);
}

TEST_F(RendererTest, GroupIdsAreRecycledWithoutNewQueues)
{
    int firstID;
    {
        GroupCommand group;
        // The group is destroyed at the end of this scope, which returns its queue id for reuse.
        firstID = group.getRenderQueueID();
    }
    const size_t queues = renderer.getRenderQueueCount();
    GroupCommand again;
    EXPECT_EQ(again.getRenderQueueID(), firstID);
    EXPECT_EQ(renderer.getRenderQueueCount(), queues);
}

TEST_F(RendererTest, GroupQueueDrawsAtItsCommandsPlace)
{
    std::vector<int> order;
    GroupCommand group;
    group.init(0);
    CustomCommand before, inside, after;
    before.func = [&order] { order.push_back(0); };
    inside.func = [&order] { order.push_back(1); };
    after.func = [&order] { order.push_back(2); };
    renderer.addCommand(&before);
    renderer.addCommand(&group);
    // Commands added between push and pop go to the group's queue, which runs where the group
    // command sits in the main queue.
    renderer.pushGroup(group.getRenderQueueID());
    renderer.addCommand(&inside);
    renderer.popGroup();
    renderer.addCommand(&after);
    renderer.render();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST_F(RendererTest, MaterialIdFollowsStateTextureAndBlend)
{
    TrianglesCommand a, b;
    // Seven indices give an index count of six, rounded down to whole triangles.
    GLushort indices[7] = {};
    V3F_C4B_T2F vertices[3];
    const TrianglesCommand::Triangles triangles = {vertices, indices, 3, 7};
    a.initWithTextureName(0, 4, nullptr, kBlend, triangles, Mat4(), 0);
    b.initWithTextureName(0, 4, nullptr, kBlend, triangles, Mat4(), 0);
    EXPECT_EQ(a.getMaterialID(), b.getMaterialID());
    EXPECT_EQ(a.getIndexCount(), 6);
    // Only the destination blend factor differs, and that alone changes the material id.
    b.initWithTextureName(0, 4, nullptr, {kBlend.src, GL_ONE}, triangles, Mat4(), 0);
    EXPECT_NE(a.getMaterialID(), b.getMaterialID());
}

TEST(QuadCommandIndices, SharedArrayGrowsByAQuarter)
{
    // The shared array is built once per process, so the capacities below can only be checked if
    // no earlier test built it.
    if (QuadCommand::getSharedIndexCapacity() != -1) {
        GTEST_SKIP() << "another test in this process built the shared array";
    }
    std::vector<V3F_C4B_T2F_Quad> quads(500);
    QuadCommand one, many;
    one.init(0, 1, nullptr, kBlend, quads.data(), 1, Mat4(), 0);
    EXPECT_EQ(QuadCommand::getSharedIndexCapacity(), 2560);
    many.init(0, 1, nullptr, kBlend, quads.data(), 500, Mat4(), 0);
    // 500 quads need 3000 indices, more than 2560, and 3000 plus a quarter is 3750.
    EXPECT_EQ(QuadCommand::getSharedIndexCapacity(), 3750);
}

TEST(QuadCommandIndices, ReplacedArrayStaysAliveForItsUsers)
{
    std::vector<V3F_C4B_T2F_Quad> quads(QuadCommand::kMaxQuads);
    QuadCommand user;
    user.init(0, 1, nullptr, kBlend, quads.data(), 1, Mat4(), 0);
    {
        QuadCommand replacer;
        // Initialising with kMaxQuads replaces the shared array while user still points into the
        // old one.
        replacer.init(0, 1, nullptr, kBlend, quads.data(), QuadCommand::kMaxQuads, Mat4(), 0);
    }
    // The index pattern of one quad: two triangles over corners 0, 1, 2 and 3, 2, 1.
    const GLushort expected[6] = {0, 1, 2, 3, 2, 1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(user.getIndices()[i], expected[i]);
    }
}

TEST(QuadCommandIndices, MoreQuadsThanSixteenBitIndicesAddressAreRefused)
{
    testsupport::LogCapture logs;
    std::vector<V3F_C4B_T2F_Quad> quads(QuadCommand::kMaxQuads + 1);
    QuadCommand command;
    EXPECT_FALSE(
        command.init(0, 1, nullptr, kBlend, quads.data(), QuadCommand::kMaxQuads + 1, Mat4(), 0));
    // A refused init leaves the command with no indices, and the refusal is logged once.
    EXPECT_EQ(command.getIndexCount(), 0);
    EXPECT_EQ(logs.count("QuadCommand::init"), 1);
}
