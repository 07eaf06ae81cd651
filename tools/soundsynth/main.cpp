// soundsynth NAME OUT.wav
// Writes one of the game's sound effects: "click" (a button tick), "touched" (a soft wooden
// knock when a block settles) or "solved" (a rising bell arpeggio). Pure arithmetic on a fixed
// recipe, so the same program always writes the same bytes.
#include "tools/assetcommon/AssetFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace tools;

namespace {

constexpr int kSampleRate = 44100;   // samples per second
constexpr int kBitsPerSample = 16;
constexpr double kPeakLevel = 0.7;   // of full scale: about -3 dB, far from clipping
constexpr double kAttackSeconds = 0.002;
constexpr double kFadeOutSeconds = 0.010;
constexpr double kPi = 3.14159265358979323846;

// One decaying partial: frequency in Hz (gliding exponentially towards endHz), relative
// amplitude, decay time constant in seconds, start time in seconds.
struct Partial {
    double hz;
    double endHz;
    double amplitude;
    double decay;
    double start;
};

struct Recipe {
    const char* name;
    double seconds;
    std::vector<Partial> partials;
};

std::vector<Partial> bell(double hz, double start, double decay)
{
    return {{hz, hz, 1.0, decay, start},
            {hz * 2.0, hz * 2.0, 0.25, decay * 0.6, start},
            {hz * 3.0, hz * 3.0, 0.08, decay * 0.4, start}};
}

std::vector<Recipe> recipes()
{
    std::vector<Recipe> list;
    list.push_back({"click", 0.035,
                    {{1800.0, 1700.0, 1.0, 0.006, 0.0}, {3600.0, 3400.0, 0.3, 0.003, 0.0}}});
    list.push_back({"touched", 0.090,
                    {{520.0, 430.0, 1.0, 0.020, 0.0}, {1040.0, 860.0, 0.2, 0.010, 0.0}}});
    // C5, E5, G5, C6: each note 90 ms after the last, the top one ringing longest.
    Recipe solved{"solved", 0.95, {}};
    const double notes[] = {523.25, 659.26, 783.99, 1046.50};
    for (int i = 0; i < 4; ++i) {
        const auto partials = bell(notes[i], 0.09 * i, i == 3 ? 0.22 : 0.12);
        solved.partials.insert(solved.partials.end(), partials.begin(), partials.end());
    }
    list.push_back(solved);
    return list;
}

std::vector<double> render(const Recipe& recipe)
{
    const int count = static_cast<int>(recipe.seconds * kSampleRate);
    std::vector<double> samples(static_cast<std::size_t>(count), 0.0);
    for (const Partial& p : recipe.partials) {
        double phase = 0.0;
        const int first = static_cast<int>(p.start * kSampleRate);
        for (int i = first; i < count; ++i) {
            const double t = static_cast<double>(i - first) / kSampleRate;
            const double glide = std::pow(p.endHz / p.hz, std::min(1.0, t / recipe.seconds));
            phase += 2.0 * kPi * p.hz * glide / kSampleRate;
            const double attack = std::min(1.0, t / kAttackSeconds);
            samples[static_cast<std::size_t>(i)] +=
                p.amplitude * attack * std::exp(-t / p.decay) * std::sin(phase);
        }
    }
    // Fade the tail to silence so the sound ends without a click, then normalise.
    const int fade = static_cast<int>(kFadeOutSeconds * kSampleRate);
    for (int i = 0; i < fade && i < count; ++i) {
        samples[static_cast<std::size_t>(count - 1 - i)] *= static_cast<double>(i) / fade;
    }
    double peak = 0.0;
    for (double s : samples) {
        peak = std::max(peak, std::fabs(s));
    }
    for (double& s : samples) {
        s = peak > 0.0 ? s * kPeakLevel / peak : 0.0;
    }
    return samples;
}

void put16(std::vector<std::uint8_t>* out, unsigned value)
{
    out->push_back(static_cast<std::uint8_t>(value & 0xff));
    out->push_back(static_cast<std::uint8_t>((value >> 8) & 0xff));
}

void put32(std::vector<std::uint8_t>* out, std::uint32_t value)
{
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

std::vector<std::uint8_t> encodeWav(const std::vector<double>& samples)
{
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    put32(&out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(&out, 16);  // size of the PCM format block
    put16(&out, 1);   // PCM
    put16(&out, 1);   // mono
    put32(&out, kSampleRate);
    put32(&out, kSampleRate * kBitsPerSample / 8);
    put16(&out, kBitsPerSample / 8);
    put16(&out, kBitsPerSample);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(&out, dataBytes);
    for (double s : samples) {
        const long value = std::lround(std::clamp(s, -1.0, 1.0) * 32767.0);
        put16(&out, static_cast<unsigned>(static_cast<std::uint16_t>(static_cast<std::int16_t>(value))));
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: soundsynth click|touched|solved OUT.wav\n");
        return 2;
    }
    const std::string name = argv[1];
    for (const Recipe& recipe : recipes()) {
        if (name == recipe.name) {
            return writeFileAtomically(argv[2], encodeWav(render(recipe))) ? 0 : 1;
        }
    }
    reportError(argv[2], "no sound recipe named " + name);
    return 1;
}
