// libFuzzer entries for the sound-file readers; the build picks one with PARVOLUX_FUZZ_<NAME>.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/audio/AudioData.h"
#include "engine/audio/AudioFileReader.h"
#include "engine/audio/LongAudioPlayer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Refusals are logged by design; the fuzzer does not need to see them.
    std::freopen("/dev/null", "w", stdout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exactly sized copy, so that reading past the image is caught.
    std::vector<uint8_t> exact(data, data + size);
#if defined(PARVOLUX_FUZZ_AUDIO_FILE)
    using engine::audio::AudioFileReader;
    std::unique_ptr<AudioFileReader> reader =
        AudioFileReader::openMemory(exact.data(), exact.size(), "fuzz input");
    if (reader == nullptr) {
        return 0;
    }
    if (reader->channels() < 1 || reader->channels() > 2 ||
        reader->frequency() < engine::audio::kMinSampleRate ||
        reader->frequency() > engine::audio::kMaxSampleRate) {
        std::abort();
    }
    // The music channel's opening: its refill block sized by the file's rate (the smoke run's
    // allocation limit catches a block that a lying rate makes huge), filled as the player fills
    // it, then the place taken up again by seeking, as when the output device comes back.
    using engine::audio::LongAudioPlayer;
    const int64_t refillFrames = reader->framesIn(LongAudioPlayer::kBufferSeconds);
    std::vector<int16_t> refill(static_cast<size_t>(refillFrames * reader->channels()));
    const int64_t filled = reader->read(refill.data(), refillFrames);
    if (filled > refillFrames) {
        std::abort();
    }
    if (filled > 1 && reader->seek(filled / 2)) {
        reader->read(refill.data(), refillFrames);
    }
    if (!reader->rewind()) {
        return 0;
    }
    // A small compressed input may decode to hours of sound; a few seconds show the decoder's
    // paths, then it starts again from the top once.
    const int64_t kBlock = 1021;
    const int64_t kMostFrames = 1 << 18;
    std::vector<int16_t> block(static_cast<size_t>(kBlock * reader->channels()));
    for (int pass = 0; pass < 2; ++pass) {
        for (int64_t total = 0; total < kMostFrames;) {
            int64_t got = reader->read(block.data(), kBlock);
            if (got < 0 || got > kBlock) {
                if (got > kBlock) {
                    std::abort();
                }
                break;
            }
            if (got == 0) {
                break;
            }
            total += got;
        }
        if (!reader->rewind()) {
            break;
        }
    }
#elif defined(PARVOLUX_FUZZ_WAVE_DATA)
    engine::audio::AudioData out;
    if (engine::audio::parseWaveAudioData(exact.data(), exact.size(), out)) {
        const size_t frameSize = out.format == engine::audio::kFormatStereo16 ? 4
                                 : out.format == engine::audio::kFormatMono8  ? 1
                                                                              : 2;
        if (out.bytes.empty() || out.bytes.size() % frameSize != 0 || out.bytes.size() > size ||
            out.frequency < engine::audio::kMinSampleRate ||
            out.frequency > engine::audio::kMaxSampleRate) {
            std::abort();
        }
    }
#else
#error "no fuzz target selected"
#endif
    return 0;
}
