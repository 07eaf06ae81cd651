#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/audio/AudioData.h"

namespace audiotest {

// What the sound engine really mixes, as OpenAL Soft's wave output writes it into a FIFO, set
// up for 16-bit mono at this rate (see useWaveOutput).
constexpr int kCaptureRate = 44100;
constexpr int16_t kLoud = 1000;  // a mixed frame beyond this is heard
constexpr int kQuietGap = 64;    // frames of quiet that end a heard stretch

// Reads the FIFO from the moment OpenAL opens it until OpenAL closes it, or, given a limit,
// until that many bytes came: then it calls beforeClosing and closes its end, which makes
// OpenAL's next write fail, as a sound server that went away does.
class FifoCapture {
public:
    explicit FifoCapture(std::string fifo, size_t limit = SIZE_MAX,
                         std::function<void()> beforeClosing = nullptr)
        : fifo_(std::move(fifo)),
          reader_([this, limit, beforeClosing] {
              std::ifstream in(fifo_, std::ios::binary);
              std::istreambuf_iterator<char> next(in), end;
              for (; next != end && bytes_.size() < limit; ++next) {
                  bytes_.push_back(static_cast<uint8_t>(*next));
              }
              if (beforeClosing) {
                  beforeClosing();
              }
          })
    {
    }
    ~FifoCapture() { finish(); }
    FifoCapture(const FifoCapture&) = delete;
    FifoCapture& operator=(const FifoCapture&) = delete;

    // What was read; call once the reading is over (the device closed, or the limit reached).
    const std::vector<uint8_t>& finish()
    {
        if (reader_.joinable()) {
            // Ends the reader's wait for a writer that never came.
            int fd = open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                close(fd);
            }
            reader_.join();
        }
        return bytes_;
    }

private:
    std::string fifo_;
    std::vector<uint8_t> bytes_;
    std::thread reader_;
};

// A square wave, loud in every frame, of the given length.
inline std::vector<int16_t> tone(double seconds)
{
    std::vector<int16_t> frames(static_cast<size_t>(seconds * kCaptureRate));
    for (size_t i = 0; i < frames.size(); ++i) {
        frames[i] = (i / 50) % 2 == 0 ? 12000 : -12000;
    }
    return frames;
}

struct Stretch {
    size_t start = 0;   // frame
    size_t length = 0;  // frames from the first loud frame to the last
};

// The frames of a mono 16-bit capture.
inline std::vector<int16_t> samplesOf(const std::vector<uint8_t>& capture)
{
    engine::audio::AudioData data;
    EXPECT_TRUE(engine::audio::parseWaveAudioData(capture.data(), capture.size(), data));
    EXPECT_EQ(data.format, engine::audio::kFormatMono16);
    EXPECT_EQ(data.frequency, kCaptureRate);
    std::vector<int16_t> samples(data.bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<int16_t>(data.bytes[2 * i] | (data.bytes[2 * i + 1] << 8));
    }
    return samples;
}

// The heard stretches of mixed frames, apart where quietGap frames are quiet.
inline std::vector<Stretch> heard(const std::vector<int16_t>& samples,
                                  size_t quietGap = kQuietGap)
{
    std::vector<Stretch> stretches;
    size_t quiet = quietGap;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) <= kLoud) {
            ++quiet;
            continue;
        }
        if (quiet >= quietGap) {
            stretches.push_back({i, 0});
        }
        stretches.back().length = i - stretches.back().start + 1;
        quiet = 0;
    }
    return stretches;
}

// The heard stretches of a mono 16-bit capture, apart where kQuietGap frames are quiet.
inline std::vector<Stretch> heard(const std::vector<uint8_t>& capture)
{
    return heard(samplesOf(capture));
}

}  // namespace audiotest
