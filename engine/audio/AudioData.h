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

// Decoded PCM samples, ready for a buffer.
struct AudioData {
    std::vector<uint8_t> bytes;  // little-endian samples, whole frames only
    int format = 0;              // one of the kFormat codes
    int frequency = 0;           // in Hz
};

// Parses a RIFF/WAVE image held in memory: linear PCM, 8 or 16 bits, one or two channels.
// Every chunk length is checked against the bytes present, so a lying header reads no further
// than the image; a data chunk cut short yields the frames actually present.
bool parseWaveAudioData(const uint8_t* bytes, size_t size, AudioData& out);

// Reads and parses a wave file; false (after one log line) when it cannot be read or refused.
bool readWaveAudioData(const std::string& path, AudioData& out);

// Chooses the reader by extension: "wav" in any letter case, or none, goes to the wave reader.
// Other containers are refused: the project decodes nothing but its own wave files.
bool readOpenALAudioData(const std::string& path, AudioData& out);

// Seconds of sound in size bytes of the format at the frequency; 0 for an unknown format.
float audioDurationInSeconds(int format, int64_t size, int frequency);

}  // namespace audio
}  // namespace engine
