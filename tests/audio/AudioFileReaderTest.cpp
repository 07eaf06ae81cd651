#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/AudioData.h"
#include "engine/audio/AudioFileReader.h"
#include "tests/audio/ToolMadeAudio.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

using namespace engine::audio;

namespace {

// The largest jump between neighbouring samples of one channel. The test signals are slow
// sines, whose steps stay far below a quarter of full scale; a sample wrapped round to the
// opposite sign jumps by nearly full scale.
int largestStep(const std::vector<int16_t>& samples, int channels)
{
    int largest = 0;
    for (size_t i = static_cast<size_t>(channels); i < samples.size(); ++i) {
        largest =
            std::max(largest, std::abs(samples[i] - samples[i - static_cast<size_t>(channels)]));
    }
    return largest;
}

// Every frame of a reader, read in blocks of an odd size so that block edges fall anywhere;
// false when a read fails.
bool readToEnd(AudioFileReader& reader, std::vector<int16_t>& samples)
{
    const int64_t block = 997;
    std::vector<int16_t> buffer(static_cast<size_t>(block * reader.channels()));
    samples.clear();
    for (;;) {
        int64_t got = reader.read(buffer.data(), block);
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        samples.insert(samples.end(), buffer.begin(),
                       buffer.begin() + static_cast<long>(got * reader.channels()));
    }
}

struct ReaderDecodeCase {
    const char* extension;
    int channels;
    int rate;
    int fileRate;            // the rate the file is decoded at (Opus always runs at 48 kHz)
    double minimumDecibels;  // lossy codecs: how closely the signal must come back; 0 exactly
    double amplitude;        // of the signal, in full scale
};

const ReaderDecodeCase kReaderDecodeCases[] = {
    {"wav", 2, 44100, 44100, 0, 0.5},
    {"wav", 1, 22050, 22050, 0, 0.5},
    {"aiff", 2, 44100, 44100, 0, 0.5},
    {"caf", 1, 44100, 44100, 0, 0.5},
    {"flac", 2, 44100, 44100, 0, 0.5},
    {"flac", 1, 8000, 8000, 0, 0.5},
    {"ogg", 2, 44100, 44100, 20, 0.5},
    {"ogg", 1, 22050, 22050, 20, 0.5},
    {"mp3", 2, 44100, 44100, 20, 0.5},
    {"mp3", 1, 22050, 22050, 20, 0.5},
    {"opus", 2, 48000, 48000, 20, 0.5},
    // At full scale the lossy decoders overshoot; those samples clip rather than wrap round.
    {"ogg", 2, 44100, 44100, 20, 1.0},
    {"mp3", 2, 44100, 44100, 20, 1.0},
    {"opus", 1, 48000, 48000, 20, 1.0},
};

class ReaderFiles : public ::testing::Test {
protected:
    testsupport::TempDir dir_;
};

TEST_F(ReaderFiles, DecodesWhatIndependentToolsWroteSampleBySample)
{
    for (const ReaderDecodeCase& c : kReaderDecodeCases) {
        std::string name = std::string(c.extension) + "-" + std::to_string(c.channels) + "-" +
                           std::to_string(c.rate) + "-" + std::to_string(c.amplitude);
        SCOPED_TRACE(name);
        const std::string wave = dir_.file(name + "-signal.wav");
        const std::string file = dir_.file(name + "." + c.extension);
        ASSERT_TRUE(audiotest::makeSignal(wave, c.channels, c.rate, 1.0, c.amplitude));
        ASSERT_TRUE(audiotest::encode(wave, file));
        std::vector<int16_t> signal = audiotest::soxSamples(wave, dir_.file(name + ".raw"));
        ASSERT_EQ(signal.size(), static_cast<size_t>(c.rate * c.channels));

        testsupport::LogCapture capture;
        std::unique_ptr<AudioFileReader> reader = AudioFileReader::open(file);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->channels(), c.channels);
        EXPECT_EQ(reader->frequency(), c.fileRate);
        EXPECT_EQ(reader->format(), c.channels == 1 ? kFormatMono16 : kFormatStereo16);
        std::vector<int16_t> samples;
        ASSERT_TRUE(readToEnd(*reader, samples));
        EXPECT_TRUE(capture.lines().empty());
        EXPECT_LT(largestStep(samples, c.channels), 8192);
        const double tenth = 0.1 * c.fileRate * c.channels;  // samples in a tenth of a second
        if (c.minimumDecibels == 0) {
            EXPECT_EQ(reader->frames() * c.channels, static_cast<int64_t>(samples.size()));
            EXPECT_EQ(samples, signal);
        } else {
            // Compressed files state an estimate and add or drop some priming frames.
            EXPECT_NEAR(static_cast<double>(reader->frames() * c.channels),
                        static_cast<double>(samples.size()), tenth);
        }
        if (c.minimumDecibels != 0 && c.fileRate == c.rate) {
            EXPECT_NEAR(static_cast<double>(samples.size()), static_cast<double>(signal.size()),
                        tenth);
            EXPECT_GE(audiotest::matchInDecibels(signal, samples, c.channels, 2000),
                      c.minimumDecibels);
        } else if (c.minimumDecibels != 0) {
            // Compared with the signal at the file's rate, as sox resamples it.
            const std::string resampled = dir_.file(name + "-resampled.wav");
            ASSERT_TRUE(audiotest::runTool("sox '" + wave + "' -r " + std::to_string(c.fileRate) +
                                           " '" + resampled + "'"));
            std::vector<int16_t> atFileRate =
                audiotest::soxSamples(resampled, dir_.file(name + "-resampled.raw"));
            EXPECT_GE(audiotest::matchInDecibels(atFileRate, samples, c.channels, 2000),
                      c.minimumDecibels);
        }

        // The same bytes from memory decode to the same samples.
        std::vector<uint8_t> bytes = audiotest::fileBytes(file);
        std::unique_ptr<AudioFileReader> fromMemory =
            AudioFileReader::openMemory(bytes.data(), bytes.size(), name);
        ASSERT_NE(fromMemory, nullptr);
        std::vector<int16_t> again;
        ASSERT_TRUE(readToEnd(*fromMemory, again));
        EXPECT_EQ(again, samples);
    }
}

TEST_F(ReaderFiles, RewindStartsTheSameFramesAgain)
{
    for (const char* extension : {"wav", "ogg", "mp3"}) {
        SCOPED_TRACE(extension);
        const std::string wave = dir_.file(std::string("rewind-") + extension + ".wav");
        const std::string file = dir_.file(std::string("rewind.") + extension);
        ASSERT_TRUE(audiotest::makeSignal(wave, 2, 44100));
        ASSERT_TRUE(audiotest::encode(wave, file));
        std::unique_ptr<AudioFileReader> reader = AudioFileReader::open(file);
        ASSERT_NE(reader, nullptr);
        std::vector<int16_t> whole;
        ASSERT_TRUE(readToEnd(*reader, whole));
        int16_t scratch[20];
        EXPECT_EQ(reader->read(scratch, 10), 0) << "the end stays the end";
        // Twice: from the end, and from part way through.
        for (int64_t partWay : {int64_t{0}, int64_t{3000}}) {
            std::vector<int16_t> part(static_cast<size_t>(partWay * 2));
            ASSERT_EQ(reader->read(part.data(), partWay), partWay == 0 ? 0 : partWay);
            ASSERT_TRUE(reader->rewind());
            std::vector<int16_t> replay;
            ASSERT_TRUE(readToEnd(*reader, replay));
            EXPECT_EQ(replay, whole);
            ASSERT_TRUE(reader->rewind());
        }
        // A seek lands on the frame it names, whatever was read before, and past the end
        // reads nothing.
        for (int64_t frame : {int64_t{12345}, int64_t{1}, int64_t{40000}}) {
            SCOPED_TRACE(frame);
            ASSERT_TRUE(reader->seek(frame));
            std::vector<int16_t> rest;
            ASSERT_TRUE(readToEnd(*reader, rest));
            EXPECT_EQ(rest, std::vector<int16_t>(whole.begin() + frame * 2, whole.end()));
        }
        EXPECT_FALSE(reader->seek(-1));
    }
}

}  // namespace
