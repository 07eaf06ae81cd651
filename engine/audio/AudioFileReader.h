#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace audio {

struct AudioFileSource;  // where the bytes come from; AudioFileReader.cpp

// Decodes a sound file of any container and codec libsndfile knows (WAV, AIFF, CAF, FLAC, Ogg
// Vorbis, Opus, MP3 ...) a block at a time, as packed signed 16-bit native-endian PCM at the
// file's own rate and channel count, so that a long track is never held whole. One thread at
// a time.
class AudioFileReader {
public:
    // Null (after one log line naming the file and the reason) when the file can't be opened
    // or decoded, has no channel or more than 2, a rate outside kMinSampleRate to
    // kMaxSampleRate, or not one sample frame. A folder or device is refused.
    static std::unique_ptr<AudioFileReader> open(const std::string& path);
    // The same over an image held in memory, which must outlive the reader; name is what the
    // log lines call it.
    static std::unique_ptr<AudioFileReader> openMemory(const uint8_t* bytes, size_t size,
                                                       const std::string& name);
    ~AudioFileReader();

    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;

    int channels() const;   // 1 or 2
    int frequency() const;  // the file's own rate in Hz
    // Length in frames as the file states it (libsndfile holds a plain-sample file's to what
    // its bytes hold); an estimate for some compressed formats, so read() until it returns 0
    // rather than trusting it.
    int64_t frames() const;
    int format() const;  // kFormatMono16 or kFormatStereo16
    int64_t sizeInBytes() const;  // of the file or image
    // Frames in the given seconds at the file's rate; at least one.
    int64_t framesIn(double seconds) const;
    // Whether the file at the path opened is no longer the one opened: gone, replaced, or
    // written since (another device or inode, size, modification or status-change time). A
    // rewrite of the same size within one tick of the file system's clock goes unseen. False
    // for an image.
    bool changedOnDisk() const;

    // Reads up to maxFrames frames into out (channels() samples per frame); returns the frames
    // read, 0 at the end, -1 on a read error (logged once, naming the file).
    int64_t read(int16_t* out, int64_t maxFrames);
    // Back to the first frame; false (logged) when the file can't seek.
    bool rewind();
    // To the given frame from the start; false (logged) when the file can't seek there, and
    // the place is then unchanged.
    bool seek(int64_t frame);

private:
    AudioFileReader();
    static std::unique_ptr<AudioFileReader> start(std::unique_ptr<AudioFileSource> source);

    std::unique_ptr<AudioFileSource> source_;  // the bytes libsndfile reads through
    void* file_ = nullptr;                     // the libsndfile handle, owned
    int channels_ = 0;
    int frequency_ = 0;
    int64_t frames_ = 0;
    static constexpr int64_t kBlockFrames = 4096;  // decoded per libsndfile call
    std::vector<float> scratch_;                   // one block, before conversion to 16 bits
};

}  // namespace audio
}  // namespace engine
