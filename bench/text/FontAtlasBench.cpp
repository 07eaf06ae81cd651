/*
 * Times building a 24-point Latin-1 font and its atlas from a TrueType file, with and without
 * distance fields, each round from scratch.
 */
#include <benchmark/benchmark.h>

#include "engine/foundation/AutoreleasePool.h"
#include "engine/scene/FontAtlas.h"
#include "engine/scene/FontFreeType.h"

namespace {

const char* const kLiberation = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// Pre-rendering the Latin-1 set into a fresh atlas: glyph rendering and packing, CPU side.
void preRenderLatin1(benchmark::State& state, bool distanceField)
{
    engine::AutoreleasePool pool("bench");
    for (auto _ : state) {
        engine::FontFreeType* font = engine::FontFreeType::create(
            kLiberation, 24, engine::GlyphCollection::LATIN1, nullptr, distanceField);
        if (font == nullptr) {
            state.SkipWithError("font missing");
            // After SkipWithError the loop is left, though FreeType is still shut down below.
            break;
        }
        engine::FontAtlas* atlas = font->createFontAtlas();
        benchmark::DoNotOptimize(atlas);
        atlas->release();
        // Emptying the pool each round keeps objects set aside during the round from piling up
        // over iterations.
        pool.clear();
    }
    engine::FontFreeType::shutdownFreeType();
}

void BM_PreRenderLatin1(benchmark::State& state) { preRenderLatin1(state, false); }
void BM_PreRenderLatin1DistanceField(benchmark::State& state) { preRenderLatin1(state, true); }

BENCHMARK(BM_PreRenderLatin1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreRenderLatin1DistanceField)->Unit(benchmark::kMillisecond);

}  // namespace
