/*
 * Measures the CPU time of Renderer::render() for a fixed set of textured quads on a headless GL
 * context, varying how many textures they use and whether vertex array objects are on. Each run
 * installs its own RenderHost, initialises render state, and builds the quad commands once. Every
 * timed iteration queues all commands again outside the timing, then times only the render.
 * Afterwards it releases the textures, destroys the program caches and puts the previous host
 * back, so each run starts from empty caches.
 */
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/foundation/Mat4.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLProgramStateCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/RenderHost.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "tests/support/HeadlessGLContext.h"

using namespace engine;

namespace {

constexpr int kQuads = 2000;
constexpr int kFrameSize = 256;

// Capabilities of the context, with vertex array objects switched on or off.
class BenchHost : public RenderHost {
public:
    explicit BenchHost(bool useVAO)
    {
        gatherCapabilities();
        // VAO support stays on only when the context reports it and the run asks for it; asking
        // for VAOs on a context without them leaves them off.
        supportsVAO_ = supportsVAO_ && useVAO;
    }
};

// Renders 2,000 sprite quads split into contiguous runs of `materials` textures; reports the
// CPU time of render() and the draw calls it made.
void renderQuads(benchmark::State& state)
{
    const int materials = static_cast<int>(state.range(0));
    const bool useVAO = state.range(1) != 0;
    // Without a usable context the run is skipped with the context's own error message instead of
    // failing.
    testsupport::HeadlessGLContext context(kFrameSize, kFrameSize);
    if (!context.isValid()) {
        state.SkipWithError(context.error().c_str());
        return;
    }
    BenchHost host(useVAO);
    // The previous host is kept so it can be put back at the end, after the renderer and caches
    // are gone.
    RenderHost* previousHost = setRenderHost(&host);
    RenderState::StateBlock::initialize();
    // Cached state from an earlier run's context is dropped, so this run's first binds reach GL.
    GL::invalidateStateCache();
    Mat4 projection;
    Mat4::createOrthographicOffCenter(0, kFrameSize, 0, kFrameSize, -1024, 1024, &projection);
    host.loadProjectionMatrix(projection);
    {
        auto renderer = std::make_unique<Renderer>();
        host.setRenderer(renderer.get());
        renderer->initGLView();
        GLProgramState* programState = GLProgramState::getOrCreateWithGLProgramName(
            GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);

        std::vector<Texture2D*> textures;
        const unsigned char white[] = {255, 255, 255, 255};
        // Every texture is the same 1x1 white pixel, so runs differ only in how many distinct
        // textures the quads switch between.
        for (int i = 0; i < materials; ++i) {
            auto* texture = new Texture2D();
            texture->initWithData(white, sizeof(white), Texture2D::PixelFormat::RGBA8888, 1, 1,
                                  Size());
            textures.push_back(texture);
        }
        std::vector<V3F_C4B_T2F_Quad> quads(kQuads);
        std::vector<QuadCommand> commands(kQuads);
        for (int i = 0; i < kQuads; ++i) {
            // Fifty 4-point quads per row on a 5-point grid: 2,000 quads make 40 rows, reaching y
            // = 199, inside the 256-point frame.
            const float x = static_cast<float>(i % 50) * 5;
            const float y = static_cast<float>(i / 50) * 5;
            const Color4B colour(255, 255, 255, 255);
            quads[i].tl = {Vec3(x, y + 4, 0), colour, {0, 0}};
            quads[i].bl = {Vec3(x, y, 0), colour, {0, 1}};
            quads[i].tr = {Vec3(x + 4, y + 4, 0), colour, {1, 0}};
            quads[i].br = {Vec3(x + 4, y, 0), colour, {1, 1}};
            Mat4 modelView;
            Mat4::createTranslation(0.5f, 0.5f, 0, &modelView);
            // i * materials / kQuads gives contiguous runs; with 3 materials, quads 0–666 use
            // texture 0, 667–1333 texture 1 and 1334–1999 texture 2, and the index never reaches
            // materials.
            commands[i].init(0, textures[i * materials / kQuads], programState,
                             BlendFunc::ALPHA_PREMULTIPLIED, &quads[i], 1, modelView, 0);
        }

        int64_t drawCalls = 0;
        for (auto _ : state) {
            state.PauseTiming();
            // Earlier GL work is drained untimed, so it cannot finish inside the timed render.
            glFinish();
            for (QuadCommand& command : commands) {
                renderer->addCommand(&command);
            }
            // Stats are cleared each round, so the batch count covers only this render.
            renderer->clearDrawStats();
            state.ResumeTiming();
            renderer->render();
            drawCalls = renderer->getDrawnBatches();
        }
        // The counter holds the batch count of the last iteration.
        state.counters["draw_calls"] = static_cast<double>(drawCalls);
        state.counters["quads"] = kQuads;
        for (Texture2D* texture : textures) {
            texture->release();
        }
        // The program caches are destroyed while the context still exists, so their programs do
        // not outlive it.
        GLProgramStateCache::destroyInstance();
        GLProgramCache::destroyInstance();
    }
    RenderState::StateBlock::finalize();
    GL::invalidateStateCache();
    setRenderHost(previousHost);
}

// Six runs: 1, 2 or 3 materials, each with VAOs off and on.
BENCHMARK(renderQuads)
    ->ArgNames({"materials", "vao"})
    ->ArgsProduct({{1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
