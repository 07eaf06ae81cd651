#pragma once

// Sound files written by independent tools (sox, lame, opusenc) from a known signal, and that
// signal as sox itself reads it back, for checking the engine's decoders sample by sample.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace audiotest {

// Runs a shell command quietly; true when it succeeded.
inline bool runTool(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

inline std::vector<uint8_t> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

// A 16-bit wave file made by sox: one second (or `seconds`) of a 440 Hz sine on the first
// channel and 660 Hz on the second (if any), at `amplitude` of full scale.
inline bool makeSignal(const std::string& path, int channels, int rate, double seconds = 1.0,
                       double amplitude = 0.5)
{
    char command[512];
    std::snprintf(command, sizeof command,
                  "sox -n -r %d -c %d -b 16 '%s' synth %g sine 440 sine 660 gain -n vol %g", rate,
                  channels, path.c_str(), seconds, amplitude);
    return runTool(command);
}

// The tools that write each container from a wave file, by the file's extension.
struct Encoder {
    const char* extension;
    const char* command;  // %1$s the wave file, %2$s the file to write
    bool lossless;
};

inline const Encoder kEncoders[] = {
    {"wav", "sox '%1$s' -b 16 '%2$s'", true},
    {"aiff", "sox '%1$s' '%2$s'", true},
    {"caf", "sox '%1$s' '%2$s'", true},
    {"flac", "sox '%1$s' '%2$s'", true},
    {"ogg", "sox '%1$s' '%2$s'", false},
    {"mp3", "lame --quiet '%1$s' '%2$s'", false},
    {"opus", "opusenc --quiet '%1$s' '%2$s'", false},
};

inline const Encoder* encoderFor(const std::string& extension)
{
    for (const Encoder& e : kEncoders) {
        if (extension == e.extension) {
            return &e;
        }
    }
    return nullptr;
}

// Writes `out` (whose extension chooses the tool) from the wave file `wave`.
inline bool encode(const std::string& wave, const std::string& out)
{
    const Encoder* encoder = encoderFor(out.substr(out.find_last_of('.') + 1));
    if (encoder == nullptr) {
        return false;
    }
    char command[1024];
    std::snprintf(command, sizeof command, encoder->command, wave.c_str(), out.c_str());
    return runTool(command);
}

// The samples of a file as sox decodes it: signed 16-bit, interleaved.
inline std::vector<int16_t> soxSamples(const std::string& path, const std::string& rawPath)
{
    std::vector<int16_t> samples;
    if (!runTool("sox '" + path + "' -t raw -e signed-integer -b 16 --endian little '" + rawPath +
                 "'")) {
        return samples;
    }
    std::vector<uint8_t> bytes = fileBytes(rawPath);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        samples.push_back(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
    return samples;
}

// How closely `decoded` follows `reference` (both interleaved with `channels`), in dB of
// signal to error, at the frame offset within +-maxLag that fits best: lossy codecs may add
// or drop some priming frames at the start. `lag` receives that offset.
inline double matchInDecibels(const std::vector<int16_t>& reference,
                              const std::vector<int16_t>& decoded, int channels, int maxLag,
                              int* lag = nullptr)
{
    const long frames = static_cast<long>(std::min(reference.size(), decoded.size())) / channels;
    // Compare a stretch of the middle, clear of the edges where codecs fade in and out.
    const long from = maxLag + frames / 10;
    const long to = std::min(frames - maxLag - frames / 10, from + 8192);
    double best = -1000.0;
    for (int l = -maxLag; l <= maxLag; ++l) {
        double signal = 0.0;
        double error = 0.0;
        for (long f = from; f < to; ++f) {
            for (int c = 0; c < channels; ++c) {
                double want = reference[static_cast<size_t>(f * channels + c)];
                double got = decoded[static_cast<size_t>((f + l) * channels + c)];
                signal += want * want;
                error += (want - got) * (want - got);
            }
        }
        double db = error == 0.0 ? 1000.0 : 10.0 * std::log10(signal / error);
        if (db > best) {
            best = db;
            if (lag != nullptr) {
                *lag = l;
            }
        }
    }
    return best;
}

}  // namespace audiotest
