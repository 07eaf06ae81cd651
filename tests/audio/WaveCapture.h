#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <functional>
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

// How far the mixing has got, as the capture has read it, in frames of the output.
struct Progress {
    size_t frames = 0;     // mixed so far
    bool heard = false;    // a frame beyond kLoud came
    size_t firstLoud = 0;  // the first such frame, once heard
    size_t lastLoud = 0;   // the last such frame, once heard

    // Mixed since the first sound began (0 before it).
    size_t sinceFirstHeard() const { return heard ? frames - firstLoud : 0; }
    // Quiet mixed since the last sound fell silent (0 before any sound).
    size_t quietSinceHeard() const { return heard ? frames - lastLoud - 1 : 0; }
};

// Reads the FIFO from the moment OpenAL opens it until OpenAL closes it, or, given a limit,
// until that many bytes came: then it calls beforeClosing and closes its end, which makes
// OpenAL's next write fail, as a sound server that went away does.
//
// The FIFO holds a page at most, and OpenAL's wave output mixes only as fast as its writes are
// taken: what the capture has read is what has been mixed, give or take a few hundredths of a
// second, however loaded the machine is, so a test can wait for what the mixer has mixed
// (waitFor) rather than for a length of time.
class FifoCapture {
public:
    explicit FifoCapture(std::string fifo, size_t limit = SIZE_MAX,
                         std::function<void()> beforeClosing = nullptr)
        : fifo_(std::move(fifo)), reader_([this, limit, beforeClosing] { read(limit, beforeClosing); })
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
        std::lock_guard<std::mutex> lock(mutex_);
        return loudFrames_;
    }

    Progress progress() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return progress_;
    }

    // Waits until the mixing has reached what `reached` asks for, looked at each time more is
    // read. Gives up only when the output closes first, or when nothing it asks for came in a
    // minute, so that an engine that never mixes it fails the test instead of hanging it.
    bool waitFor(const std::function<bool(const Progress&)>& reached)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        arrived_.wait_for(lock, std::chrono::minutes(1),
                          [&] { return done_ || reached(progress_); });
        return reached(progress_);
    }

    // Waits until OpenAL closes the output (its device closed), at most a minute; whether it
    // did, so that a device left open fails the test instead of hanging it.
    bool waitForClose()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return arrived_.wait_for(lock, std::chrono::minutes(1), [this] { return done_; });
    }

    // What was read; call once the reading is over (the device closed, or the limit reached).
    const std::vector<uint8_t>& finish()
    {
        if (reader_.joinable()) {
            // Ends the reader's wait for a writer that never came. Opening the writing end
            // fails until the reader waits in its own opening, which its thread may not have
            // reached yet.
            while (!finished()) {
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
    static constexpr int kPipeBytes = 4096;

    void read(size_t limit, const std::function<void()>& beforeClosing)
    {
        const int fd = open(fifo_.c_str(), O_RDONLY);
        bool small = false;
        uint8_t block[kPipeBytes];
        for (bool more = fd >= 0; more && !leave_;) {
            // Refused while the FIFO holds more than that, which only the first writes can.
            small = small || fcntl(fd, F_SETPIPE_SZ, kPipeBytes) >= 0;
            const ssize_t got = ::read(fd, block, sizeof block);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            std::lock_guard<std::mutex> lock(mutex_);
            const size_t room = limit - std::min(limit, bytes_.size());
            const size_t kept = std::min(room, static_cast<size_t>(std::max<ssize_t>(got, 0)));
            bytes_.insert(bytes_.end(), block, block + kept);
            countLocked();
            more = got > 0 && bytes_.size() < limit;
            arrived_.notify_all();
        }
        if (beforeClosing) {
            beforeClosing();
        }
        if (fd >= 0) {
            close(fd);
        }
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
        arrived_.notify_all();
    }

    // Counts the whole frames read since the last call (mono 16-bit, after the header).
    void countLocked()
    {
        static const uint8_t kData[] = {'d', 'a', 't', 'a'};
        if (dataStart_ == 0) {
            auto data = std::search(bytes_.begin(), bytes_.end(), kData, kData + 4);
            if (bytes_.end() - data < 8) {
                return;
            }
            dataStart_ = static_cast<size_t>(data - bytes_.begin()) + 8;
        }
        for (; bytes_.size() - dataStart_ >= 2 * (progress_.frames + 1); ++progress_.frames) {
            const size_t at = dataStart_ + 2 * progress_.frames;
            const auto sample = static_cast<int16_t>(bytes_[at] | (bytes_[at + 1] << 8));
            if (std::abs(sample) <= kLoud) {
                continue;
            }
            ++loudFrames_;
            if (!progress_.heard) {
                progress_.heard = true;
                progress_.firstLoud = progress_.frames;
            }
            progress_.lastLoud = progress_.frames;
        }
    }

    bool finished() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return done_;
    }

    std::string fifo_;
    mutable std::mutex mutex_;  // the reader adds to what follows while the test looks
    std::condition_variable arrived_;
    std::vector<uint8_t> bytes_;
    size_t dataStart_ = 0;  // where the frames begin in bytes_, once known
    Progress progress_;
    size_t loudFrames_ = 0;
    std::atomic<bool> leave_{false};
    bool done_ = false;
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
