#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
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
              for (; next != end && !leave_; ++next) {
                  std::lock_guard<std::mutex> lock(mutex_);
                  if (bytes_.size() >= limit) {
                      break;
                  }
                  bytes_.push_back(static_cast<uint8_t>(*next));
              }
              if (beforeClosing) {
                  beforeClosing();
              }
              done_ = true;
          })
    {
    }
    ~FifoCapture() { finish(); }
    FifoCapture(const FifoCapture&) = delete;
    FifoCapture& operator=(const FifoCapture&) = delete;

    // The reader goes away at OpenAL's next write, as at its limit: for a test that loses the
    // device when it is ready for it, not after so many bytes.
    void goAway() { leave_ = true; }

    // How many frames beyond kLoud have been read so far: for a test waiting for what plays
    // now to reach the output.
    size_t loudFramesSoFar() const
    {
        static const uint8_t kData[] = {'d', 'a', 't', 'a'};
        std::lock_guard<std::mutex> lock(mutex_);
        auto data = std::search(bytes_.begin(), bytes_.end(), kData, kData + 4);
        size_t loud = 0;
        if (bytes_.end() - data < 8) {
            return loud;
        }
        for (auto at = data + 8; bytes_.end() - at >= 2; at += 2) {
            const auto sample = static_cast<int16_t>(at[0] | (at[1] << 8));
            loud += std::abs(sample) > kLoud ? 1 : 0;
        }
        return loud;
    }

    // What was read; call once the reading is over (the device closed, or the limit reached).
    const std::vector<uint8_t>& finish()
    {
        if (reader_.joinable()) {
            // Ends the reader's wait for a writer that never came. Opening the writing end
            // fails until the reader waits in its own opening, which its thread may not have
            // reached yet.
            while (!done_) {
                int fd = open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    close(fd);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            reader_.join();
        }
        return bytes_;
    }

private:
    std::string fifo_;
    mutable std::mutex mutex_;  // the reader adds to bytes_ while loudFramesSoFar counts
    std::vector<uint8_t> bytes_;
    std::atomic<bool> leave_{false};
    std::atomic<bool> done_{false};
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
