// Callers that, from inside a call-out of the renderer, the program states or the texture
// cache, do what callers do: drop what the engine is walking, let go of the object that called
// them, make more of what the engine is walking, or call the same API again. Each row is one
// call-out and one such act; the engine must go on without reading what went.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/Scheduler.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLProgramStateCache.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/TextureCache.h"
#include "tests/gl/GLFixture.h"
#include "tests/gl/TgaFile.h"
#include "tests/support/RowNames.h"
#include "tests/support/Waiting.h"

using namespace engine;

namespace {

// What one row works with: a renderer over the recorder, a scheduler for the cache's steps and
// a texture cache held by the row alone.
struct RenderStage {
    explicit RenderStage(gltest::GLRecorder& recorder) : gl(recorder) {}

    gltest::GLRecorder& gl;
    Renderer renderer;
    Scheduler scheduler;
    TextureCache* cache = new TextureCache();  // one reference, the row's; null once let go
    std::vector<int> order;                    // what ran, in order

    ~RenderStage()
    {
        if (cache != nullptr) {
            cache->waitForQuit();
            cache->release();
        }
    }

    void dropCache()
    {
        cache->waitForQuit();
        TextureCache* going = cache;
        cache = nullptr;
        going->release();
    }

    // A custom command that records its number and then does what it is given.
    static void setRecording(CustomCommand& command, std::vector<int>* order, int number,
                             std::function<void()> then = nullptr)
    {
        command.init(0);
        command.func = [order, number, then] {
            order->push_back(number);
            if (then) {
                then();
            }
        };
    }

    // Renders a frame of two custom commands: the first records 1 and acts, the second
    // records 2.
    void renderActingFirst(std::function<void()> act)
    {
        CustomCommand first, second;
        setRecording(first, &order, 1, std::move(act));
        setRecording(second, &order, 2);
        renderer.addCommand(&first);
        renderer.addCommand(&second);
        renderer.render();
    }

    // A linked program over the recorder with two float uniforms and two float attributes,
    // and its state (held by the state cache only).
    GLProgramState* twoValueState()
    {
        gl.activeUniforms = {{"u_first", 1, GL_FLOAT}, {"u_second", 1, GL_FLOAT}};
        gl.uniformLocations = {{"u_first", 3}, {"u_second", 4}};
        gl.activeAttribs = {{"a_first", 1, GL_FLOAT}, {"a_second", 1, GL_FLOAT}};
        GLProgram* program = GLProgram::createWithByteArrays("void main(){}", "void main(){}");
        EXPECT_NE(program, nullptr);
        return program != nullptr ? GLProgramState::getOrCreateWithGLProgram(program) : nullptr;
    }

    // Ticks until done holds; the loaders decode on their own threads.
    void tickUntil(const std::function<bool()>& done) { testsupport::tickUntil(scheduler, done); }
};

struct RenderRow {
    const char* name;
    std::function<void(RenderStage&)> run;
};

const BlendFunc kHostileBlend = BlendFunc::ALPHA_PREMULTIPLIED;

const RenderRow kRenderRows[] = {
    // --- a custom command's function, while the render walks the queues
    {"custom command makes render queues (new group commands)",
     [](RenderStage& s) {
         std::vector<std::unique_ptr<GroupCommand>> groups;
         s.renderActingFirst([&groups] {
             for (int i = 0; i < 8; ++i) {
                 groups.push_back(std::make_unique<GroupCommand>());
             }
         });
         EXPECT_EQ(s.order, (std::vector<int>{1, 2}));
     }},
    {"custom command drops the node of a command queued after it",
     [](RenderStage& s) {
         CustomCommand first;
         auto later = std::make_unique<CustomCommand>();
         RenderStage::setRecording(*later, &s.order, 2);
         RenderStage::setRecording(first, &s.order, 1, [&later] { later.reset(); });
         s.renderer.addCommand(&first);
         s.renderer.addCommand(later.get());
         s.renderer.render();
         EXPECT_EQ(s.order, (std::vector<int>{1}));
     }},
    {"custom command drops a sprite queued after it",
     [](RenderStage& s) {
         V3F_C4B_T2F_Quad quad{};
         CustomCommand first;
         auto sprite = std::make_unique<QuadCommand>();
         sprite->init(0, 1, nullptr, kHostileBlend, &quad, 1, Mat4(), 0);
         RenderStage::setRecording(first, &s.order, 1, [&sprite] { sprite.reset(); });
         s.renderer.addCommand(&first);
         s.renderer.addCommand(sprite.get());
         s.gl.clear();
         s.renderer.render();
         EXPECT_EQ(s.order, (std::vector<int>{1}));
         EXPECT_EQ(s.gl.count("drawElements"), 0);
     }},
    // --- caller code later in the visit of the frame, before the render
    {"a node drawn later in the visit drops a sprite queued before it",
     [](RenderStage& s) {
         V3F_C4B_T2F_Quad quad{};
         CustomCommand after;
         RenderStage::setRecording(after, &s.order, 2);
         // One in a sorted bucket, one in the plain one: the render sorts before it walks.
         for (float globalOrder : {0.0f, 1.0f}) {
             auto sprite = std::make_unique<QuadCommand>();
             sprite->init(globalOrder, 1, nullptr, kHostileBlend, &quad, 1, Mat4(), 0);
             s.renderer.addCommand(sprite.get());
             sprite.reset();
         }
         s.renderer.addCommand(&after);
         s.gl.clear();
         s.renderer.render();
         EXPECT_EQ(s.order, (std::vector<int>{2}));
         EXPECT_EQ(s.gl.count("drawElements"), 0);
     }},
    {"custom command drops its own node",
     [](RenderStage& s) {
         auto own = std::make_unique<CustomCommand>();
         CustomCommand after;
         RenderStage::setRecording(*own, &s.order, 1, [&own] { own.reset(); });
         RenderStage::setRecording(after, &s.order, 2);
         s.renderer.addCommand(own.get());
         s.renderer.addCommand(&after);
         s.renderer.render();
         EXPECT_EQ(s.order, (std::vector<int>{1, 2}));
     }},
    {"custom command renders again",
     [](RenderStage& s) {
         // Bounded, so that the old endless re-entry shows as extra runs, not a lost stack.
         s.renderActingFirst([&s] {
             if (s.order.size() < 4) {
                 s.renderer.render();
             }
         });
         EXPECT_EQ(s.order, (std::vector<int>{1, 2}));
     }},
    {"custom command empties the queues",
     [](RenderStage& s) {
         s.renderActingFirst([&s] { s.renderer.clean(); });
         EXPECT_EQ(s.order, (std::vector<int>{1}));
         s.renderActingFirst(nullptr);  // the next frame is whole
         EXPECT_EQ(s.order, (std::vector<int>{1, 1, 2}));
     }},

    // --- a program state's value callbacks, while the state applies its values
    {"uniform callback lets go of its program state",
     [](RenderStage& s) {
         GLProgramState* state = s.twoValueState();
         ASSERT_NE(state, nullptr);
         int calls = 0;
         auto dropAll = [&calls](GLProgram*, GLProgram::Uniform*) {
             ++calls;
             GLProgramStateCache::getInstance()->removeAllGLProgramState();
         };
         state->getUniformValue("u_first")->setCallback(dropAll);
         state->getUniformValue("u_second")->setCallback(dropAll);
         state->applyUniforms();
         EXPECT_EQ(calls, 2);  // the values of a state being applied are all applied
     }},
    {"attribute callback lets go of its program state",
     [](RenderStage& s) {
         GLProgramState* state = s.twoValueState();
         ASSERT_NE(state, nullptr);
         int calls = 0;
         auto dropAll = [&calls](GLProgram::VertexAttrib*) {
             ++calls;
             GLProgramStateCache::getInstance()->removeAllGLProgramState();
         };
         state->getVertexAttribValue("a_first")->setCallback(dropAll);
         state->getVertexAttribValue("a_second")->setCallback(dropAll);
         state->apply(Mat4());
         EXPECT_EQ(calls, 2);
     }},
    {"uniform callback drops a sprite drawn after its own",
     [](RenderStage& s) {
         GLProgramState* state = s.twoValueState();
         ASSERT_NE(state, nullptr);
         V3F_C4B_T2F_Quad quads[2] = {};
         QuadCommand first;
         auto second = std::make_unique<QuadCommand>();
         state->getUniformValue("u_first")->setCallback(
             [&second](GLProgram*, GLProgram::Uniform*) { second.reset(); });
         first.init(0, 1, state, kHostileBlend, &quads[0], 1, Mat4(), 0);
         second->init(0, 2, nullptr, kHostileBlend, &quads[1], 1, Mat4(), 0);  // a batch of its own
         s.renderer.addCommand(&first);
         s.renderer.addCommand(second.get());
         s.gl.clear();
         s.renderer.render();
         EXPECT_EQ(second, nullptr);
         EXPECT_EQ(s.gl.count("drawElements"), 1);
     }},

    // --- the texture cache's answers to asynchronous loads, from its scheduled step
    {"load callback lets go of the cache",
     [](RenderStage& s) {
         const std::string a = gltest::writeTga("hostile-a.tga");
         const std::string b = gltest::writeTga("hostile-b.tga");
         s.cache->addImageAsync(a, [&s](Texture2D* texture) {
             s.order.push_back(texture != nullptr ? 1 : -1);
             s.dropCache();
         });
         s.cache->addImageAsync(b, [&s](Texture2D*) { s.order.push_back(2); });
         s.tickUntil([&s] { return s.cache == nullptr; });
         for (int i = 0; i < 3; ++i) {
             s.scheduler.update(0.016f);
         }
         EXPECT_EQ(s.order, (std::vector<int>{1}));  // a cache that went answers no more
     }},
    {"load callback unbinds every load",
     [](RenderStage& s) {
         const std::string a = gltest::writeTga("hostile-c.tga");
         const std::string b = gltest::writeTga("hostile-d.tga");
         s.cache->addImageAsync(a, [&s](Texture2D*) {
             s.order.push_back(1);
             s.cache->unbindAllImageAsync();
         });
         s.cache->addImageAsync(b, [&s](Texture2D*) { s.order.push_back(2); });
         s.tickUntil([&s] { return s.cache->getTextureCount() == 2; });
         EXPECT_EQ(s.order, (std::vector<int>{1}));
         EXPECT_NE(s.cache->getTextureForKey(b), nullptr);
     }},
    {"load callback removes its texture and every other",
     [](RenderStage& s) {
         const std::string a = gltest::writeTga("hostile-e.tga");
         std::vector<Texture2D*> answers;
         s.cache->addImageAsync(a, [&s, &answers](Texture2D* texture) {
             answers.push_back(texture);
             s.cache->removeAllTextures();
         });
         s.cache->addImageAsync(a, [&answers](Texture2D* texture) { answers.push_back(texture); });
         s.tickUntil([&answers] { return answers.size() == 2; });
         ASSERT_EQ(answers.size(), 2u);
         EXPECT_NE(answers[1], nullptr);  // made again for the request still waiting
         EXPECT_EQ(s.cache->getTextureForKey(a), answers[1]);
     }},
    {"load callback starts another load",
     [](RenderStage& s) {
         const std::string a = gltest::writeTga("hostile-f.tga");
         const std::string b = gltest::writeTga("hostile-g.tga");
         s.cache->addImageAsync(a, [&s, b](Texture2D*) {
             s.order.push_back(1);
             s.cache->addImageAsync(b, [&s](Texture2D* texture) {
                 s.order.push_back(texture != nullptr ? 2 : -2);
             });
         });
         s.tickUntil([&s] { return s.order.size() == 2; });
         EXPECT_EQ(s.order, (std::vector<int>{1, 2}));
     }},
};

class HostileCallers : public gltest::RecorderTest,
                       public testing::WithParamInterface<RenderRow> {};

}  // namespace

TEST_P(HostileCallers, CallOutSurvivesWhatItsCallerDoes)
{
    {
        RenderStage stage(gl);
        host.setRenderer(&stage.renderer);
        host.setScheduler(&stage.scheduler);
        stage.renderer.initGLView();
        GetParam().run(stage);
    }
    host.setRenderer(nullptr);
    host.setScheduler(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileCallers, testing::ValuesIn(kRenderRows),
                         [](const testing::TestParamInfo<RenderRow>& info) {
                             return testsupport::rowName(info.param.name);
                         });
