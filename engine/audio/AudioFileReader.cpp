#include "engine/audio/AudioFileReader.h"

#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/audio/AudioData.h"
#include "engine/foundation/Log.h"

namespace engine {
namespace audio {

// Where libsndfile's reads go: an open file or an image in memory. Both are read through the
// same callbacks, so a memory image exercises every step a file does.
struct AudioFileSource {
    std::string name;
    FILE* file = nullptr;            // owned; null for an image
    const uint8_t* bytes = nullptr;  // the image, not owned
    sf_count_t size = 0;             // of the file or the image
    sf_count_t position = 0;         // in the image
    struct stat opened = {};         // the file as it was opened

    ~AudioFileSource()
    {
        if (file != nullptr) {
            std::fclose(file);
        }
    }
};

namespace {

sf_count_t sourceLength(void* user)
{
    return static_cast<AudioFileSource*>(user)->size;
}

sf_count_t sourceSeek(sf_count_t offset, int whence, void* user)
{
    AudioFileSource* source = static_cast<AudioFileSource*>(user);
    if (source->file != nullptr) {
        if (fseeko(source->file, static_cast<off_t>(offset), whence) != 0) {
            return -1;
        }
        return static_cast<sf_count_t>(ftello(source->file));
    }
    sf_count_t base = whence == SEEK_CUR ? source->position : whence == SEEK_END ? source->size : 0;
    // Refused before adding, so that a wild offset cannot overflow.
    if (offset < -base || offset > source->size - base) {
        return -1;
    }
    source->position = base + offset;
    return source->position;
}

sf_count_t sourceRead(void* destination, sf_count_t count, void* user)
{
    AudioFileSource* source = static_cast<AudioFileSource*>(user);
    if (count <= 0) {
        return 0;
    }
    if (source->file != nullptr) {
        return static_cast<sf_count_t>(
            std::fread(destination, 1, static_cast<size_t>(count), source->file));
    }
    sf_count_t available = source->size - source->position;
    sf_count_t taken = std::min(count, available);
    if (taken > 0) {
        std::memcpy(destination, source->bytes + source->position, static_cast<size_t>(taken));
        source->position += taken;
    }
    return taken;
}

sf_count_t sourceWrite(const void*, sf_count_t, void*)
{
    return 0;  // read-only
}

sf_count_t sourceTell(void* user)
{
    AudioFileSource* source = static_cast<AudioFileSource*>(user);
    if (source->file != nullptr) {
        return static_cast<sf_count_t>(ftello(source->file));
    }
    return source->position;
}

SF_VIRTUAL_IO gSourceCallbacks = {sourceLength, sourceSeek, sourceRead, sourceWrite, sourceTell};

SNDFILE* toSndFile(void* file)
{
    return static_cast<SNDFILE*>(file);
}

bool sameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

AudioFileReader::AudioFileReader() = default;

AudioFileReader::~AudioFileReader()
{
    if (file_ != nullptr) {
        sf_close(toSndFile(file_));
    }
}

std::unique_ptr<AudioFileReader> AudioFileReader::open(const std::string& path)
{
    // The file's own size bounds every read; a folder or device is refused up front.
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        log("AudioFileReader::open: no file at %s", path.c_str());
        return nullptr;
    }
    auto source = std::make_unique<AudioFileSource>();
    source->name = path;
    source->file = std::fopen(path.c_str(), "rb");
    // What was opened, which the path may no longer name by the time it was.
    if (source->file == nullptr || fstat(fileno(source->file), &source->opened) != 0) {
        log("AudioFileReader::open: cannot open %s: %s", path.c_str(), std::strerror(errno));
        return nullptr;
    }
    source->size = static_cast<sf_count_t>(source->opened.st_size);
    return start(std::move(source));
}

std::unique_ptr<AudioFileReader> AudioFileReader::openMemory(const uint8_t* bytes, size_t size,
                                                             const std::string& name)
{
    auto source = std::make_unique<AudioFileSource>();
    source->name = name;
    source->bytes = bytes;
    source->size = bytes == nullptr ? 0 : static_cast<sf_count_t>(size);
    return start(std::move(source));
}

std::unique_ptr<AudioFileReader> AudioFileReader::start(std::unique_ptr<AudioFileSource> source)
{
    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    SNDFILE* file = sf_open_virtual(&gSourceCallbacks, SFM_READ, &info, source.get());
    if (file == nullptr) {
        log("AudioFileReader::open: cannot decode %s: %s", source->name.c_str(),
            sf_strerror(nullptr));
        return nullptr;
    }
    std::unique_ptr<AudioFileReader> reader(new AudioFileReader());
    reader->source_ = std::move(source);
    reader->file_ = file;
    const char* name = reader->source_->name.c_str();
    if (info.channels < 1 || info.channels > 2) {
        log("AudioFileReader::open: %s has %d channels; only 1 or 2 are played", name,
            info.channels);
        return nullptr;
    }
    if (info.samplerate < kMinSampleRate || info.samplerate > kMaxSampleRate) {
        log("AudioFileReader::open: %s has a sample rate of %d Hz, outside %d to %d", name,
            info.samplerate, kMinSampleRate, kMaxSampleRate);
        return nullptr;
    }
    // A file with a header and nothing after it plays nothing; said now rather than silently at
    // the first play. Taking the first frame also shows the decoder can start.
    float first[2];
    if (sf_readf_float(file, first, 1) != 1) {
        if (sf_error(file) != SF_ERR_NO_ERROR) {
            log("AudioFileReader::open: cannot read %s: %s", name, sf_strerror(file));
        } else {
            log("AudioFileReader::open: no sample frames in %s", name);
        }
        return nullptr;
    }
    if (sf_seek(file, 0, SEEK_SET) != 0) {
        log("AudioFileReader::open: cannot go back to the start of %s: %s", name,
            sf_strerror(file));
        return nullptr;
    }
    reader->channels_ = info.channels;
    reader->frequency_ = info.samplerate;
    reader->frames_ = std::max<sf_count_t>(info.frames, 0);
    return reader;
}

int AudioFileReader::channels() const
{
    return channels_;
}

int AudioFileReader::frequency() const
{
    return frequency_;
}

int64_t AudioFileReader::frames() const
{
    return frames_;
}

int AudioFileReader::format() const
{
    return channels_ == 1 ? kFormatMono16 : kFormatStereo16;
}

int64_t AudioFileReader::sizeInBytes() const
{
    return source_->size;
}

int64_t AudioFileReader::framesIn(double seconds) const
{
    return std::max<int64_t>(1, static_cast<int64_t>(frequency_ * seconds));
}

bool AudioFileReader::changedOnDisk() const
{
    if (source_->file == nullptr) {
        return false;
    }
    struct stat now;
    if (stat(source_->name.c_str(), &now) != 0) {
        return true;
    }
    const struct stat& then = source_->opened;
    return now.st_dev != then.st_dev || now.st_ino != then.st_ino ||
           now.st_size != then.st_size || !sameTime(now.st_mtim, then.st_mtim) ||
           !sameTime(now.st_ctim, then.st_ctim);
}

int64_t AudioFileReader::read(int16_t* out, int64_t maxFrames)
{
    if (out == nullptr || maxFrames <= 0) {
        return 0;
    }
    // Samples are taken as floats and converted here: libsndfile's own conversion of lossy
    // codecs to 16 bits wraps the samples that overshoot full scale round to the opposite sign,
    // a loud click; these are clipped instead.
    const int64_t blockFrames = kBlockFrames;
    scratch_.resize(static_cast<size_t>(blockFrames * channels_));
    int64_t done = 0;
    while (done < maxFrames) {
        sf_count_t want = static_cast<sf_count_t>(std::min(blockFrames, maxFrames - done));
        sf_count_t got = sf_readf_float(toSndFile(file_), scratch_.data(), want);
        if (got < want && sf_error(toSndFile(file_)) != SF_ERR_NO_ERROR) {
            log("AudioFileReader::read: cannot read %s: %s", source_->name.c_str(),
                sf_strerror(toSndFile(file_)));
            return -1;
        }
        int16_t* to = out + done * channels_;
        for (size_t i = 0, n = static_cast<size_t>(got * channels_); i < n; ++i) {
            float scaled = std::nearbyint(scratch_[i] * 32768.0f);
            to[i] = static_cast<int16_t>(std::min(32767.0f, std::max(-32768.0f, scaled)));
        }
        done += got;
        if (got < want) {
            break;
        }
    }
    return done;
}

bool AudioFileReader::rewind()
{
    if (sf_seek(toSndFile(file_), 0, SEEK_SET) < 0) {
        log("AudioFileReader::rewind: cannot go back to the start of %s: %s", source_->name.c_str(),
            sf_strerror(toSndFile(file_)));
        return false;
    }
    return true;
}

bool AudioFileReader::seek(int64_t frame)
{
    if (frame < 0 || sf_seek(toSndFile(file_), frame, SEEK_SET) < 0) {
        log("AudioFileReader::seek: cannot go to frame %lld of %s: %s",
            static_cast<long long>(frame), source_->name.c_str(), sf_strerror(toSndFile(file_)));
        return false;
    }
    return true;
}

}  // namespace audio
}  // namespace engine
