// Decoding one second of stereo 44.1 kHz sound, written by sox and lame at the start of the
// run: whole, as an effect is loaded, and block by block, as a streamed track is read.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/support/ScratchFolder.h"
#include "engine/audio/AudioData.h"
#include "engine/audio/AudioFileReader.h"
#include "tests/audio/ToolMadeAudio.h"

namespace {

const char* const kExtensions[] = {"ogg", "mp3", "flac"};

// The one-second file of the given extension, made on first use; empty when the tools failed.
std::string oneSecondFile(const std::string& extension)
{
    static benchsupport::ScratchFolder folder("parvolux-audio-bench");
    const std::string wave = folder.path("signal.wav");
    const std::string file = folder.path("signal." + extension);
    if (!benchsupport::pathExists(wave) && !audiotest::makeSignal(wave, 2, 44100)) {
        return "";
    }
    if (!benchsupport::pathExists(file) && !audiotest::encode(wave, file)) {
        return "";
    }
    return file;
}

// The file of the run's extension (its argument), which labels the figures; empty (the run
// skipped) when the tools failed.
std::string fileForRun(benchmark::State& state)
{
    const std::string extension = kExtensions[state.range(0)];
    state.SetLabel(extension);
    const std::string path = oneSecondFile(extension);
    if (path.empty()) {
        state.SkipWithError("sox or lame could not write the file");
    }
    return path;
}

void BM_DecodeOneSecondWhole(benchmark::State& state)
{
    const std::string path = fileForRun(state);
    if (path.empty()) {
        return;
    }
    for (auto _ : state) {
        engine::audio::AudioData data;
        if (!engine::audio::readConvertedAudioData(path, data)) {
            state.SkipWithError("the file did not decode");
            return;
        }
        benchmark::DoNotOptimize(data.bytes.data());
    }
}

void BM_DecodeOneSecondStreamed(benchmark::State& state)
{
    const std::string path = fileForRun(state);
    if (path.empty()) {
        return;
    }
    std::vector<int16_t> block(4096 * 2);
    for (auto _ : state) {
        std::unique_ptr<engine::audio::AudioFileReader> reader =
            engine::audio::AudioFileReader::open(path);
        if (reader == nullptr) {
            state.SkipWithError("the file did not open");
            return;
        }
        while (reader->read(block.data(), 4096) > 0) {
            benchmark::DoNotOptimize(block.data());
        }
    }
}

BENCHMARK(BM_DecodeOneSecondWhole)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeOneSecondStreamed)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
