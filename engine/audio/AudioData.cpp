/*
 * Turns a sound file into an AudioData of raw PCM bytes, an OpenAL format code and a rate. A wave
 * file is read whole into memory and walked chunk by chunk, and each stated length is checked
 * against the bytes actually present before anything is copied. Any other extension goes through
 * AudioFileReader, which decodes 4096-frame blocks straight onto the end of a growing 16-bit
 * sample vector. readOpenALAudioData picks between the two paths by extension, and
 * audioDurationInSeconds turns a byte count back into time for the four format codes.
 */
#include "engine/audio/AudioData.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <fstream>
#include <memory>

#include "engine/audio/AudioFileReader.h"
#include "engine/foundation/Log.h"

namespace engine {
namespace audio {

namespace {

constexpr size_t kRiffHeaderSize = 12;  // "RIFF", length, "WAVE"
constexpr size_t kChunkHeaderSize = 8;  // four-letter id, little-endian length
constexpr size_t kFmtMinimumSize = 16;  // the PCM format block
constexpr size_t kFmtExtensibleSize = 40;
constexpr uint16_t kWaveFormatPcm = 1;
constexpr uint16_t kWaveFormatExtensible = 0xFFFE;
// The first two bytes of the extensible block's sub-format identifier hold the real encoding tag,
// read in place of the outer 0xFFFE.
constexpr size_t kSubFormatOffset = 24;  // within the extensible format block

uint16_t readU16(const uint8_t* p)
{
    // Wave fields are little-endian, so the first byte is the low one whatever the machine's
    // order.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t readU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool hasId(const uint8_t* p, const char* id)
{
    return std::memcmp(p, id, 4) == 0;
}

struct WaveFormat {
    uint16_t channels = 0;
    uint32_t frequency = 0;
    uint16_t bitsPerSample = 0;
};

// Fields sit at fixed offsets in the block: channels at 2, rate at 4, bits per sample at 14. An
// extensible tag with a block shorter than 40 bytes keeps 0xFFFE and is refused as not PCM.
bool parseFormatChunk(const uint8_t* chunk, size_t size, WaveFormat& format, const char* name)
{
    if (size < kFmtMinimumSize) {
        log("readWaveAudioData: %s: format block of %zu bytes is too short", name, size);
        return false;
    }
    uint16_t tag = readU16(chunk);
    if (tag == kWaveFormatExtensible && size >= kFmtExtensibleSize) {
        tag = readU16(chunk + kSubFormatOffset);
    }
    if (tag != kWaveFormatPcm) {
        log("readWaveAudioData: %s: sample encoding %u is not linear PCM", name,
            static_cast<unsigned>(tag));
        return false;
    }
    format.channels = readU16(chunk + 2);
    format.frequency = readU32(chunk + 4);
    format.bitsPerSample = readU16(chunk + 14);
    if (format.channels < 1 || format.channels > 2) {
        log("readWaveAudioData: %s: %u channels are not supported", name,
            static_cast<unsigned>(format.channels));
        return false;
    }
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16) {
        log("readWaveAudioData: %s: %u-bit samples are not supported", name,
            static_cast<unsigned>(format.bitsPerSample));
        return false;
    }
    if (format.frequency < static_cast<uint32_t>(kMinSampleRate) ||
        format.frequency > static_cast<uint32_t>(kMaxSampleRate)) {
        log("readWaveAudioData: %s: sample rate %u Hz is outside %d to %d", name,
            format.frequency, kMinSampleRate, kMaxSampleRate);
        return false;
    }
    return true;
}

}  // namespace

bool parseWaveAudioData(const uint8_t* bytes, size_t size, AudioData& out,
                        const std::string& imageName)
{
    const char* name = imageName.c_str();
    // The 12-byte check covers the RIFF id, the length and the WAVE id compared just below.
    if (bytes == nullptr || size < kRiffHeaderSize) {
        log("readWaveAudioData: %s: %zu bytes are too few for a wave file", name, size);
        return false;
    }
    if (hasId(bytes, "RIFX")) {
        log("readWaveAudioData: %s: big-endian wave data is not supported", name);
        return false;
    }
    if (!hasId(bytes, "RIFF") || !hasId(bytes + 8, "WAVE")) {
        log("readWaveAudioData: %s: not a RIFF/WAVE file", name);
        return false;
    }

    WaveFormat format;
    bool haveFormat = false;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t offset = kRiffHeaderSize;
    // Every advance is checked against size at the end of the loop, so offset never passes size
    // and this subtraction cannot wrap.
    while (data == nullptr && size - offset >= kChunkHeaderSize) {
        const uint8_t* header = bytes + offset;
        size_t chunkSize = readU32(header + 4);
        // These are the bytes left after this chunk's header, which is as far as its body can
        // truly reach.
        size_t available = size - offset - kChunkHeaderSize;
        const uint8_t* body = header + kChunkHeaderSize;
        if (hasId(header, "fmt ")) {
            if (chunkSize > available) {
                log("readWaveAudioData: %s: format block runs past the end of the file", name);
                return false;
            }
            if (!parseFormatChunk(body, chunkSize, format, name)) {
                return false;
            }
            haveFormat = true;
        } else if (hasId(header, "data")) {
            if (!haveFormat) {
                log("readWaveAudioData: %s: sample data comes before the format block", name);
                return false;
            }
            data = body;
            // A data chunk that claims more than the image holds keeps only what is present, and
            // the walk stops at the first data chunk.
            dataSize = std::min(chunkSize, available);
            break;
        }
        // An unknown chunk running past the end leaves nothing after it to find, so the walk ends
        // and the missing block is reported below.
        if (chunkSize > available) {
            break;
        }
        // Chunks are padded to an even length.
        offset += kChunkHeaderSize + chunkSize + (chunkSize & 1u);
        // The pad byte of an odd-length final chunk can take offset one past size.
        if (offset > size) {
            break;
        }
    }
    if (!haveFormat || data == nullptr) {
        log("readWaveAudioData: %s: no %s block", name, haveFormat ? "data" : "format");
        return false;
    }

    // For stereo 16-bit a frame is 2 × 2 = 4 bytes, so a 1003-byte data block is trimmed to 1000
    // and a partial last frame is dropped.
    size_t frameSize = static_cast<size_t>(format.channels) * (format.bitsPerSample / 8);
    dataSize -= dataSize % frameSize;
    if (dataSize == 0) {
        log("readWaveAudioData: %s: no sample frames", name);
        return false;
    }
    out.bytes.assign(data, data + dataSize);
    // The four codes are consecutive: +2 selects stereo and +1 selects 16-bit, so stereo 16-bit
    // gives 0x1100 + 3 = kFormatStereo16.
    out.format =
        kFormatMono8 + (format.channels > 1 ? 2 : 0) + (format.bitsPerSample == 16 ? 1 : 0);
    out.frequency = static_cast<int>(format.frequency);
    return true;
}

bool readWaveAudioData(const std::string& path, AudioData& out)
{
    // The file's own size bounds everything read from it; a folder or device is refused.
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        log("readWaveAudioData: no file at %s", path.c_str());
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        log("readWaveAudioData: cannot open %s", path.c_str());
        return false;
    }
    // The buffer is sized from stat. An empty file skips the read, and the parser then refuses it
    // as too short.
    std::vector<uint8_t> image(static_cast<size_t>(info.st_size));
    if (!image.empty() && !file.read(reinterpret_cast<char*>(image.data()),
                                     static_cast<std::streamsize>(image.size()))) {
        log("readWaveAudioData: cannot read %s", path.c_str());
        return false;
    }
    return parseWaveAudioData(image.data(), image.size(), out, path);
}

bool readConvertedAudioData(const std::string& path, AudioData& out)
{
    std::unique_ptr<AudioFileReader> reader = AudioFileReader::open(path);
    if (reader == nullptr) {
        return false;  // the reader said why
    }
    const int channels = reader->channels();
    // The stated length only sizes the first allocation, never beyond a few minutes nor beyond
    // one frame per byte of the file: a header may lie, and compressed formats state an
    // estimate. The reading goes on to the real end, growing the samples as they come.
    const int64_t mostFramesReserved = std::min(int64_t{1} << 23, reader->sizeInBytes());
    // Read straight onto the end of the samples, a block at a time; the last block read (the
    // one that finds the end) needs room too.
    const int64_t kBlockFrames = 4096;
    // For stereo this is 8192 samples, the room one read call may fill.
    const size_t blockSamples = static_cast<size_t>(kBlockFrames * channels);
    std::vector<int16_t> samples;
    samples.reserve(
        static_cast<size_t>(std::min(reader->frames(), mostFramesReserved) * channels) +
        blockSamples);
    size_t filled = 0;
    for (;;) {
        // A sound engine buffer counts its bytes in a signed 32-bit size; a small compressed
        // file can decode to more (hours of silence), which is refused rather than cut.
        if ((filled + blockSamples) * sizeof(int16_t) > static_cast<size_t>(INT32_MAX)) {
            log("readConvertedAudioData: %s decodes to more than %d bytes", path.c_str(),
                INT32_MAX);
            return false;
        }
        samples.resize(filled + blockSamples);
        // The resize just above has left exactly one block of room past filled for the reader to
        // write into.
        int64_t got = reader->read(samples.data() + filled, kBlockFrames);
        if (got < 0) {
            return false;  // logged by the reader; what was read goes with the vector
        }
        filled += static_cast<size_t>(got * channels);
        // A short read does not end the loop. Only a read that returns no frames does, so the
        // stated length is never trusted.
        if (got == 0) {
            break;
        }
    }
    // This drops the unused tail of the last block, which the reader never wrote.
    samples.resize(filled);
    if (samples.empty()) {
        log("readConvertedAudioData: no sample frames in %s", path.c_str());
        return false;
    }
    // The samples are copied out as bytes in the machine's own order, which is the order AudioData
    // keeps.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(samples.data());
    out.bytes.assign(bytes, bytes + samples.size() * sizeof(int16_t));
    out.format = reader->format();
    out.frequency = reader->frequency();
    return true;
}

bool readOpenALAudioData(const std::string& path, AudioData& out)
{
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    // A dot counts only after the last slash, so "dir.v2/sound" has no extension and goes to the
    // wave reader, while "sound." has an empty one and goes to the converting reader.
    bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    std::string extension = hasExtension ? path.substr(dot + 1) : std::string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (!hasExtension || extension == "wav") {
        return readWaveAudioData(path, out);
    }
    return readConvertedAudioData(path, out);
}

float audioDurationInSeconds(int format, int64_t size, int frequency)
{
    // The factor is one over the bytes per frame. For stereo 16-bit, 176400 bytes at 44100 Hz
    // gives 0.25 × 176400 / 44100 = 1 second.
    float factor = 0.0f;
    switch (format) {
        case kFormatMono8:
            factor = 1.0f;
            break;
        case kFormatMono16:
        case kFormatStereo8:
            factor = 0.5f;
            break;
        case kFormatStereo16:
            factor = 0.25f;
            break;
        default:
            return 0.0f;
    }
    // This keeps a zero or negative rate from reaching the division.
    if (frequency <= 0) {
        return 0.0f;
    }
    return factor * static_cast<float>(size) / static_cast<float>(frequency);
}

}  // namespace audio
}  // namespace engine
