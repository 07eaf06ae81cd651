/*
 * Times rasterising a busy screen of label text into texture data through
 * Device::getTextureDataForText at four times content scale. Fifty font definitions and strings
 * are built once, outside the timing, by cycling through a ten-entry table. Each iteration renders
 * all fifty and adds up the sizes of the returned data.
 */
#include "engine/platform/Device.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// The labels of a busy screen, sizes in points as the game lays them out.
struct LabelSpec {
    const char* text;
    const char* font;
    int points;
    float width;   // points; 0 = as wide as the text
    float height;  // points
    bool stroke;
};

// The table mixes single words, wrapped and boxed text, a stroked label, and Thai and Japanese
// text.
const LabelSpec kScreen[] = {
    {"Relax", "Helvetica-Bold", 24, 0, 0, false},
    {"Challenge", "Helvetica-Bold", 24, 0, 0, false},
    {"Fixed Block", "Helvetica-Bold", 24, 0, 0, false},
    {"Moves: 12 / 18", "Helvetica", 16, 0, 0, false},
    {"Puzzle 147", "Helvetica-Bold", 20, 0, 0, true},
    {"Slide the red block out through the exit. Blocks move only along their length.", "Helvetica",
     14, 260, 0, false},
    {"Beginner", "Helvetica", 18, 140, 30, false},
    {"สวัสดีครับ", "Helvetica", 18, 0, 0, false},
    {"日本語のテキスト", "Helvetica", 18, 0, 0, false},
    {"You earned a hint for a perfect solution!", "Helvetica", 15, 200, 40, false},
};
constexpr int kLabels = 50;
constexpr float kContentScale = 4.0f;

}  // namespace

static void BM_FiftyLabelsAtScale4(benchmark::State& state)
{
    std::vector<FontDefinition> definitions;
    std::vector<std::string> texts;
    for (int i = 0; i < kLabels; ++i) {
        // Cycling the ten entries means each one appears five times among the fifty labels.
        const LabelSpec& spec = kScreen[i % (sizeof kScreen / sizeof kScreen[0])];
        FontDefinition d;
        d.fontName = spec.font;
        // Point sizes scale by 4: 24 points becomes fontSize 96, and a width of 260 becomes 1040.
        d.fontSize = static_cast<int>(spec.points * kContentScale);
        d.dimensions = Size(spec.width * kContentScale, spec.height * kContentScale);
        d.stroke.enabled = spec.stroke;
        d.stroke.size = 2.0f * kContentScale;
        // Only labels with a fixed height get overflow mode 2; the rest get 0.
        d.overflow = spec.height > 0 ? 2 : 0;
        definitions.push_back(d);
        texts.emplace_back(spec.text);
    }
    int64_t bytes = 0;
    for (auto _ : state) {
        for (int i = 0; i < kLabels; ++i) {
            int width = 0;
            int height = 0;
            bool premultiplied = false;
            Data data = Device::getTextureDataForText(texts[i].c_str(), definitions[i], 0x33,
                                                      &width, &height, &premultiplied);
            bytes += data.getSize();
            benchmark::DoNotOptimize(data.getBytes());
        }
    }
    // bytes adds up over every iteration, so the reported figure is throughput for the whole run.
    state.SetBytesProcessed(bytes);
    state.counters["labels"] = kLabels;
}
BENCHMARK(BM_FiftyLabelsAtScale4)->Unit(benchmark::kMillisecond);
