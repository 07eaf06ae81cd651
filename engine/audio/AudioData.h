#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
namespace audio {

// Sample layouts the sound engine hands to OpenAL (the values are OpenAL's format codes).
constexpr int kFormatMono8 = 0x1100;
constexpr int kFormatMono16 = 0x1101;
constexpr int kFormatStereo8 = 0x1102;
constexpr int kFormatStereo16 = 0x1103;

// The sample rates a sound file may state, in Hz. Outside them a header lies or is damaged: no
// recording is made there, and what a player sizes by the rate would be unbounded.
constexpr int kMinSampleRate = 1000;
constexpr int kMaxSampleRate = 768000;

// Decoded PCM samples, ready for a buffer.
struct AudioData {
    // Whole frames only: 16-bit samples in the machine's byte order (a wave file's are
    // little-endian, which is that order on every machine this runs on), 8-bit unsigned.
    std::vector<uint8_t> bytes;
    int format = 0;     // one of the kFormat codes
    int frequency = 0;  // in Hz
};

// Parses a RIFF/WAVE image held in memory: linear PCM, 8 or 16 bits, one or two channels, a
// rate between kMinSampleRate and kMaxSampleRate. Every chunk length is checked against the
// bytes present, so a lying header reads no further than the image; a data chunk cut short
// yields the frames actually present. A refusal is one log line naming the image by name.
bool parseWaveAudioData(const uint8_t* bytes, size_t size, AudioData& out,
                        const std::string& name = "wave data");

// Reads and parses a wave file; false (after one log line naming the file) when it cannot be
// read or is refused.
bool readWaveAudioData(const std::string& path, AudioData& out);

// Decodes any file libsndfile reads (AIFF, CAF, FLAC, Ogg Vorbis, Opus, MP3, ...; see
// AudioFileReader) to 16-bit samples at the file's own rate, mono or stereo as the file is:
// every frame up to the real end, whatever length the header states. False (after one log
// line naming the file) when it can't be opened or decoded, has more than 2 channels, holds no
// frames or fails part way; nothing is kept from a failed read.
bool readConvertedAudioData(const std::string& path, AudioData& out);

// Chooses the reader by extension: "wav" in any letter case, or none, goes to the wave reader,
// which takes only the project's own plain PCM waves; any other to the converting reader.
bool readOpenALAudioData(const std::string& path, AudioData& out);

// Seconds of sound in size bytes of the format at the frequency; 0 for an unknown format.
float audioDurationInSeconds(int format, int64_t size, int frequency);

}  // namespace audio
}  // namespace engine
