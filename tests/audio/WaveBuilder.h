#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace audiotest {

// Builds RIFF/WAVE images for the tests.
struct WaveShape {
    uint16_t formatTag = 1;
    uint16_t channels = 1;
    uint32_t frequency = 8000;
    uint16_t bits = 16;
    uint32_t frames = 8;
    int32_t claimedDataSize = -1;  // -1: the real size
    bool dataBeforeFormat = false;
    bool extraChunk = false;  // an odd-sized "LIST" chunk before the data
    const char* riff = "RIFF";
};

inline void putU16(std::vector<uint8_t>& v, uint16_t x)
{
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}

inline void putU32(std::vector<uint8_t>& v, uint32_t x)
{
    putU16(v, static_cast<uint16_t>(x));
    putU16(v, static_cast<uint16_t>(x >> 16));
}

inline void putId(std::vector<uint8_t>& v, const char* id)
{
    v.insert(v.end(), id, id + 4);
}

inline std::vector<uint8_t> buildWave(const WaveShape& s)
{
    std::vector<uint8_t> fmt;
    putId(fmt, "fmt ");
    putU32(fmt, 16);
    putU16(fmt, s.formatTag);
    putU16(fmt, s.channels);
    putU32(fmt, s.frequency);
    uint16_t block = static_cast<uint16_t>(s.channels * s.bits / 8);
    putU32(fmt, s.frequency * block);
    putU16(fmt, block);
    putU16(fmt, s.bits);

    std::vector<uint8_t> data;
    uint32_t size = s.frames * block;
    putId(data, "data");
    putU32(data, s.claimedDataSize < 0 ? size : static_cast<uint32_t>(s.claimedDataSize));
    for (uint32_t i = 0; i < size; ++i) {
        data.push_back(static_cast<uint8_t>(i));
    }

    std::vector<uint8_t> out;
    putId(out, s.riff);
    putU32(out, 0);
    putId(out, "WAVE");
    if (s.extraChunk) {
        putId(out, "LIST");
        putU32(out, 3);
        out.insert(out.end(), {'a', 'b', 'c', 0});
    }
    if (s.dataBeforeFormat) {
        out.insert(out.end(), data.begin(), data.end());
        out.insert(out.end(), fmt.begin(), fmt.end());
    } else {
        out.insert(out.end(), fmt.begin(), fmt.end());
        out.insert(out.end(), data.begin(), data.end());
    }
    uint32_t riffSize = static_cast<uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i) {
        out[4 + i] = static_cast<uint8_t>(riffSize >> (8 * i));
    }
    return out;
}

// A fresh folder under /tmp, removed with everything in it when the object goes.
struct TempDir {
    TempDir()
    {
        char pattern[] = "/tmp/parvolux-audio-XXXXXX";
        if (mkdtemp(pattern) != nullptr) {
            path = pattern;
        }
    }
    ~TempDir()
    {
        if (!path.empty()) {
            std::system(("rm -rf '" + path + "'").c_str());
        }
    }
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        std::string file = path + "/" + name;
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
        return file;
    }
    std::string path;
};

// The folder of OpenAL Soft's wave output set-up: made at first use, removed at exit.
inline const std::string& waveOutputFolder()
{
    static const TempDir folder;
    return folder.path;
}

// Points OpenAL Soft at its wave output, writing to `file`, with `general` added to the
// [general] settings, through a configuration file in waveOutputFolder(). OpenAL reads its
// configuration once, when first opened, so this runs before main: from a namespace-scope
// initialiser.
inline bool useWaveOutput(const std::string& file, const std::string& general = "")
{
    const std::string conf = waveOutputFolder() + "/alsoft.conf";
    std::ofstream(conf) << "[general]\ndrivers=wave\n"
                        << general << "[wave]\nfile=" << file << "\n";
    return setenv("ALSOFT_CONF", conf.c_str(), 1) == 0 && setenv("ALSOFT_DRIVERS", "wave", 1) == 0;
}

}  // namespace audiotest
