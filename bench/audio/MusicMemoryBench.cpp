// Resident memory of a five-minute Ogg Vorbis track (stereo, 44.1 kHz) playing on a long-audio
// channel, which streams it, against the same track decoded whole, as a channel holding its
// file in one buffer needs it. The track is written by sox at first use; OpenAL mixes to its
// null output. Each figure is the growth of the process's VmRSS, in MB ("resident_mb"), with
// the sound engine already up in each. The channel's part of it ("loaded_mb": the decoder once
// the file is open) and what any OpenAL context of its own costs (BM_AContextOfItsOwn: OpenAL
// Soft 1.19 makes room for 256 voices in each) are measured beside it.
#include "bench/support/ProcessFigures.h"
#include "bench/support/ScratchFolder.h"
#include "engine/audio/AudioData.h"
#include "engine/audio/SDLongAudioSource.h"
#include "engine/audio/SDSoundEngine.h"
#include "tests/audio/ToolMadeAudio.h"

#include <AL/alc.h>

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

namespace {

using engine::audio::AudioData;
using engine::audio::audioDurationInSeconds;
using engine::audio::readConvertedAudioData;
using engine::audio::SDLongAudioSource;
using engine::audio::SDSoundEngine;

// Before anything opens OpenAL.
const bool kNullOutput = setenv("ALSOFT_DRIVERS", "null", 1) == 0;

constexpr int kTrackSeconds = 300;

// Made on first use; empty when the tools failed.
const std::string& track()
{
    static const std::string path = [] {
        static benchsupport::ScratchFolder folder("parvolux-music-bench");
        const std::string wave = folder.path("track.wav");
        const std::string file = folder.path("track.ogg");
        const bool made = audiotest::makeSignal(wave, 2, 44100, kTrackSeconds) &&
                          audiotest::encode(wave, file);
        std::remove(wave.c_str());
        return made ? file : std::string();
    }();
    return path;
}

double residentMb()
{
    benchsupport::Memory memory;
    benchsupport::readMemory(getpid(), &memory);
    return memory.rssMb;
}

// Plays the track for two seconds, through several refills of the channel's buffers.
void BM_MusicStreamedOnItsChannel(benchmark::State& state)
{
    if (!kNullOutput || track().empty()) {
        state.SkipWithError("no null output or no sox");
        return;
    }
    SDSoundEngine engine;
    for (auto _ : state) {
        const double before = residentMb();
        SDLongAudioSource channel(&engine);
        channel.load(track());
        state.counters["loaded_mb"] = residentMb() - before;
        if (!channel.play()) {
            state.SkipWithError("the channel does not play");
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(2));
        state.counters["resident_mb"] = residentMb() - before;
        state.counters["playing"] = channel.isPlaying() ? 1 : 0;
        channel.stop();
    }
}
BENCHMARK(BM_MusicStreamedOnItsChannel)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MusicHeldWhole(benchmark::State& state)
{
    if (!kNullOutput || track().empty()) {
        state.SkipWithError("no null output or no sox");
        return;
    }
    SDSoundEngine engine;
    for (auto _ : state) {
        const double before = residentMb();
        // The engine's own whole decode, as a channel that held its file in one buffer used.
        AudioData whole;
        if (!readConvertedAudioData(track(), whole)) {
            state.SkipWithError("the track does not decode");
            return;
        }
        state.counters["resident_mb"] = residentMb() - before;
        state.counters["seconds"] =
            audioDurationInSeconds(whole.format, static_cast<int64_t>(whole.bytes.size()),
                                   whole.frequency);
    }
}
BENCHMARK(BM_MusicHeldWhole)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AContextOfItsOwn(benchmark::State& state)
{
    SDSoundEngine engine;
    if (engine.openALDevice() == nullptr) {
        state.SkipWithError("no audio device");
        return;
    }
    for (auto _ : state) {
        const double before = residentMb();
        ALCcontext* context = alcCreateContext(engine.openALDevice(), nullptr);
        state.counters["resident_mb"] = residentMb() - before;
        if (context != nullptr) {
            alcDestroyContext(context);
        }
    }
}
BENCHMARK(BM_AContextOfItsOwn)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
