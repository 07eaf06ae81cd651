// Parsing a large sprite-sheet property list, as the splash screen does for each sheet.

#include "engine/foundation/Log.h"
#include "engine/platform/PropertyList.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A sheet in the packer's format 2: per frame a frame rectangle, offset, rotation, source
// colour rectangle and source size. 4,000 frames is above the largest sheet of the game.
std::string makeSheet(int frames)
{
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD "
        "PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist "
        "version=\"1.0\">\n<dict>\n<key>frames</key>\n<dict>\n";
    for (int i = 0; i < frames; ++i) {
        const std::string x = std::to_string((i % 64) * 32);
        const std::string y = std::to_string((i / 64) * 32);
        text += "<key>frame-" + std::to_string(i) + ".png</key>\n<dict>\n";
        text += "<key>frame</key><string>{{" + x + "," + y + "},{30,30}}</string>\n";
        text += "<key>offset</key><string>{0,0}</string>\n";
        text += "<key>rotated</key><false/>\n";
        text += "<key>sourceColorRect</key><string>{{1,1},{30,30}}</string>\n";
        text += "<key>sourceSize</key><string>{32,32}</string>\n</dict>\n";
    }
    text +=
        "</dict>\n<key>metadata</key>\n<dict>\n<key>format</key><integer>2</integer>\n"
        "<key>textureFileName</key><string>common-0.png</string>\n<key>size</key>"
        "<string>{2048,2048}</string>\n</dict>\n</dict>\n</plist>\n";
    return text;
}

void BM_ParseSpriteSheetPlist(benchmark::State& state)
{
    const std::string sheet = makeSheet(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        engine::Value root;
        const bool ok = engine::plist::parse(
            reinterpret_cast<const unsigned char*>(sheet.data()), sheet.size(), &root);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(sheet.size()));
}

BENCHMARK(BM_ParseSpriteSheetPlist)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
