#include "engine/audio/LongAudioPlayer.h"

#include <AL/al.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <system_error>
#include <utility>

#include "engine/audio/AudioFileReader.h"
#include "engine/audio/AudioNotifications.h"
#include "engine/audio/SDSoundEngine.h"
#include "engine/foundation/Log.h"

namespace engine {
namespace audio {

std::unique_ptr<LongAudioPlayer> LongAudioPlayer::open(SDSoundEngine* engine,
                                                       const std::string& path,
                                                       EndListener onEnd)
{
    std::unique_ptr<AudioFileReader> reader = AudioFileReader::open(path);
    if (!reader) {
        return nullptr;
    }
    return std::unique_ptr<LongAudioPlayer>(
        new LongAudioPlayer(engine, std::move(reader), std::move(onEnd)));
}

LongAudioPlayer::LongAudioPlayer(SDSoundEngine* engine, std::unique_ptr<AudioFileReader> reader,
                                 EndListener onEnd)
    : engine_(engine), reader_(std::move(reader)), onEnd_(std::move(onEnd))
{
    frameBytes_ = reader_->channels() * static_cast<int>(sizeof(int16_t));
    frequency_ = reader_->frequency();
    format_ = reader_->format();
    // Bounded: the reader refuses rates no recording has.
    block_.resize(static_cast<size_t>(reader_->framesIn(kBufferSeconds) * reader_->channels()));
    engine_->attachDevicePlayer(this);
}

LongAudioPlayer::~LongAudioPlayer()
{
    SDSoundEngine* engine = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        engine = engine_;
    }
    if (engine != nullptr) {
        engine->detachDevicePlayer(this);  // outside the player's lock, as the engine takes them
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    releaseObjectsLocked();
    setPlayingLocked(false);
}

bool LongAudioPlayer::fileChanged() const
{
    return reader_->changedOnDisk();
}

bool LongAudioPlayer::makeObjectsLocked()
{
    if (context_ != nullptr) {
        return true;
    }
    ALCdevice* device = engine_ != nullptr ? engine_->openALDevice() : nullptr;
    if (device == nullptr) {
        return false;
    }
    threadContext_ = ThreadContext::Functions::of(device);
    if (!threadContext_.available()) {
        log("LongAudioPlayer: the audio device offers no context of a thread's own; music stays "
            "silent");
        return false;
    }
    context_ = alcCreateContext(device, nullptr);
    if (context_ == nullptr) {
        log("LongAudioPlayer: cannot create a context (error %d)", alcGetError(device));
        return false;
    }
    ThreadContext own(threadContext_, context_);
    alGetError();
    alGenSources(1, &source_);
    if (alGetError() != AL_NO_ERROR) {
        source_ = 0;
    }
    alGenBuffers(kBufferCount, buffers_);
    if (alGetError() != AL_NO_ERROR) {
        std::fill(std::begin(buffers_), std::end(buffers_), 0u);
    }
    if (source_ == 0 || buffers_[0] == 0) {
        log("LongAudioPlayer: cannot make a source and its buffers");
        releaseObjectsLocked();
        return false;
    }
    alSourcef(source_, AL_GAIN, gain_);
    alGetError();
    lossNoticed_ = false;
    return true;
}

void LongAudioPlayer::releaseObjectsLocked()
{
    if (context_ == nullptr) {
        return;
    }
    {
        ThreadContext own(threadContext_, context_);
        if (source_ != 0) {
            alSourceStop(source_);
            alSourcei(source_, AL_BUFFER, 0);
            alDeleteSources(1, &source_);
        }
        if (buffers_[0] != 0) {
            alDeleteBuffers(kBufferCount, buffers_);
        }
        alGetError();
    }
    alcDestroyContext(context_);
    context_ = nullptr;
    source_ = 0;
    std::fill(std::begin(buffers_), std::end(buffers_), 0u);
    queue_.clear();
}

void LongAudioPlayer::clearQueueLocked()
{
    if (source_ != 0) {
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);
        alGetError();
    }
    queue_.clear();
}

void LongAudioPlayer::rewindFileLocked()
{
    if (readFrame_ != 0 || fileEnded_) {
        reader_->rewind();
    }
    readFrame_ = 0;
    loopsLeft_ = numberOfLoops_;
    fileEnded_ = false;
}

// A buffer is filled whole where the file allows, across the file's start again when it loops,
// so that even a file shorter than a buffer keeps the queue long.
bool LongAudioPlayer::fillLocked(unsigned int buffer)
{
    const int channels = reader_->channels();
    const int64_t capacity = static_cast<int64_t>(block_.size()) / channels;
    Queued queued;
    queued.buffer = buffer;
    queued.startFrame = readFrame_;
    queued.loopsLeft = loopsLeft_;
    int64_t filled = 0;
    while (filled < capacity && !fileEnded_) {
        const int64_t got = reader_->read(block_.data() + filled * channels, capacity - filled);
        if (got > 0) {
            filled += got;
            readFrame_ += got;
            continue;
        }
        // The end, or an error (logged by the reader), which ends the file here too.
        if (got == 0 && loopsLeft_ != 0 && readFrame_ > 0 && reader_->rewind()) {
            if (loopsLeft_ > 0) {
                --loopsLeft_;
            }
            readFrame_ = 0;
            if (queued.wrapAt < 0) {
                queued.wrapAt = filled;
                queued.loopsAfterWrap = loopsLeft_;
            }
            continue;
        }
        fileEnded_ = true;
    }
    if (filled == 0) {
        return false;
    }
    alBufferData(buffer, format_, block_.data(), static_cast<ALsizei>(filled * frameBytes_),
                 frequency_);
    alSourceQueueBuffers(source_, 1, &buffer);
    if (alGetError() != AL_NO_ERROR) {
        return false;
    }
    queued.frames = filled;
    queue_.push_back(queued);
    return true;
}

bool LongAudioPlayer::startLocked()
{
    if (queue_.empty()) {
        for (unsigned int buffer : buffers_) {
            if (!fillLocked(buffer)) {
                break;
            }
        }
    }
    if (queue_.empty()) {
        return false;  // nothing to play: an empty file
    }
    placeLocked(lastFrame_, lastLoopsLeft_);
    setPlayingLocked(true);  // the device runs before the first samples are due
    alGetError();
    alSourcePlay(source_);
    if (alGetError() != AL_NO_ERROR) {
        setPlayingLocked(false);
        return false;
    }
    state_ = State::Playing;
    changed_.notify_all();
    if (!thread_.joinable()) {
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            log("LongAudioPlayer: no thread to refill the music; it stops after its first second");
        }
    }
    return true;
}

bool LongAudioPlayer::serviceLocked()
{
    if (!engine_->deviceConnected()) {
        // The device stopped the source when it went. What is queued stays, to tell where the
        // music was when the engine's interruption takes the player off the device.
        if (!lossNoticed_) {
            lossNoticed_ = true;
            engine_->noticeOutputLost();
        }
        return false;
    }
    // Where the ear is, for when the device goes: a source it stopped no longer tells.
    placeLocked(lastFrame_, lastLoopsLeft_);
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0 && !queue_.empty(); --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source_, 1, &buffer);
        queue_.pop_front();
        fillLocked(buffer);
    }
    alGetError();
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) {
        return false;
    }
    if (!queue_.empty()) {
        alSourcePlay(source_);  // the refill came late; play on from what is queued
        alGetError();
        return false;
    }
    return true;
}

void LongAudioPlayer::placeLocked(int64_t& frame, int64_t& loopsLeft) const
{
    ALint offset = 0;
    if (source_ != 0) {
        alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
        alGetError();
    }
    int64_t remaining = offset;
    for (const Queued& queued : queue_) {
        if (remaining < queued.frames) {
            if (queued.wrapAt >= 0 && remaining >= queued.wrapAt) {
                frame = remaining - queued.wrapAt;
                loopsLeft = queued.loopsAfterWrap;
            } else {
                frame = queued.startFrame + remaining;
                loopsLeft = queued.loopsLeft;
            }
            return;
        }
        remaining -= queued.frames;
    }
    frame = readFrame_;
    loopsLeft = loopsLeft_;
}

void LongAudioPlayer::setPlayingLocked(bool playing)
{
    if (playing != engineToldPlaying_ && engine_ != nullptr) {
        engine_->setDevicePlayerPlaying(this, playing);
        engineToldPlaying_ = playing;
    }
}

// Brings the engine up first, as an effect's load does. What that finds (a device gone, or one
// back) is told to every player, this one too, once the play is over. While the device is away,
// or found gone by this play, the play is remembered for its return, in the place the player is.
bool LongAudioPlayer::play()
{
    const AudioCallScope call;  // first: what it holds back runs after the player's lock
    SDSoundEngine* engine = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        engine = engine_;
    }
    if (engine == nullptr) {
        return false;  // the audio ended under the caller
    }
    const bool device = engine->prepareOutput() && engine->deviceConnected();
    const bool lost = engine->outputLost() || (engine->functioning() && !device);
    std::lock_guard<std::mutex> lock(mutex_);
    if (engine_ == nullptr) {
        return false;  // a listener reached by the output's checks ended the audio
    }
    if (state_ == State::Playing) {
        return true;
    }
    if (state_ != State::Released && lost) {
        releaseDeviceLocked();
    }
    if (state_ == State::Released) {
        if (stateBeforeRelease_ == State::Ended) {
            releasedFrame_ = 0;
            releasedLoopsLeft_ = numberOfLoops_;
        }
        stateBeforeRelease_ = State::Playing;
        return false;
    }
    if (state_ == State::Ready || state_ == State::Ended) {
        ++play_;  // the file starts afresh
    }
    return wakeAndStartLocked(state_ == State::Ended);
}

bool LongAudioPlayer::wakeAndStartLocked(bool fromTheStart)
{
    // Woken first: a context made on a resting device would reset the device.
    setPlayingLocked(true);
    if (!makeObjectsLocked()) {
        setPlayingLocked(false);
        return false;
    }
    ThreadContext own(threadContext_, context_);
    if (fromTheStart) {
        rewindFileLocked();
    }
    if (!startLocked()) {
        setPlayingLocked(false);
        return false;
    }
    return true;
}

bool LongAudioPlayer::pause()
{
    bool ended = false;
    uint64_t play = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (state_ == State::Released && stateBeforeRelease_ == State::Playing) {
            stateBeforeRelease_ = State::Paused;  // stays paused when the device is back
        }
        if (state_ != State::Playing) {
            return true;
        }
        ThreadContext own(threadContext_, context_);
        // A file that has just played out ends rather than pausing on its last buffers, which
        // a later play would otherwise hear again.
        ended = serviceLocked();
        play = play_;
        if (ended) {
            state_ = State::Ended;
        } else {
            alSourcePause(source_);
            alGetError();
            state_ = State::Paused;
        }
        setPlayingLocked(false);
    }
    if (ended && onEnd_) {
        onEnd_(play);
    }
    return true;
}

bool LongAudioPlayer::stop()
{
    std::lock_guard<std::mutex> lock(mutex_);
    ++play_;  // an end not yet reported belongs to the play stopped here
    if (state_ == State::Released) {
        stateBeforeRelease_ = State::Ready;
        releasedFrame_ = 0;
        releasedLoopsLeft_ = numberOfLoops_;
        return true;
    }
    if (context_ != nullptr) {
        ThreadContext own(threadContext_, context_);
        clearQueueLocked();
    }
    rewindFileLocked();
    state_ = State::Ready;
    setPlayingLocked(false);
    return true;
}

bool LongAudioPlayer::isPlaying() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return state_ == State::Playing;
}

uint64_t LongAudioPlayer::currentPlay() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return play_;
}

void LongAudioPlayer::setGain(float gain)
{
    std::lock_guard<std::mutex> lock(mutex_);
    gain_ = gain;
    if (context_ != nullptr) {
        ThreadContext own(threadContext_, context_);
        alSourcef(source_, AL_GAIN, gain_);
        alGetError();
    }
}

void LongAudioPlayer::setNumberOfLoops(int64_t loops)
{
    std::lock_guard<std::mutex> lock(mutex_);
    numberOfLoops_ = loops;
    if (state_ == State::Released) {
        releasedLoopsLeft_ = loops;
        return;
    }
    if (state_ == State::Ended) {
        return;  // counted from the next start
    }
    loopsLeft_ = loops;
    if (loops != 0 && readFrame_ > 0) {
        fileEnded_ = false;  // the file read to its end starts again
    }
}

void LongAudioPlayer::releaseDevice()
{
    std::lock_guard<std::mutex> lock(mutex_);
    releaseDeviceLocked();
}

void LongAudioPlayer::releaseDeviceLocked()
{
    if (state_ == State::Released) {
        return;
    }
    stateBeforeRelease_ = state_;
    releasedFrame_ = readFrame_;
    releasedLoopsLeft_ = loopsLeft_;
    if (context_ != nullptr && !engine_->deviceConnected()) {
        releasedFrame_ = lastFrame_;
        releasedLoopsLeft_ = lastLoopsLeft_;
    } else if (context_ != nullptr) {
        ThreadContext own(threadContext_, context_);
        placeLocked(releasedFrame_, releasedLoopsLeft_);
    }
    releaseObjectsLocked();
    setPlayingLocked(false);
    state_ = State::Released;
}

// Under the engine's registry of players, which the player's end takes before the player's lock:
// the engine is whole until this returns. The player's thread, which uses the engine only while
// the player plays, then waits with nothing to do until the player ends.
void LongAudioPlayer::engineGone()
{
    std::lock_guard<std::mutex> lock(mutex_);
    releaseDeviceLocked();
    engine_ = nullptr;
}

bool LongAudioPlayer::restoreDevice(bool playAgain)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != State::Released || engine_ == nullptr) {
        return false;
    }
    state_ = stateBeforeRelease_ == State::Playing ? State::Paused : stateBeforeRelease_;
    if (state_ == State::Ended) {
        return false;
    }
    // Seeking puts a long track back in place at once; a file that can't seek there is read
    // up to it from the start.
    fileEnded_ = false;
    if (releasedFrame_ > 0 && reader_->seek(releasedFrame_)) {
        readFrame_ = releasedFrame_;
    } else {
        reader_->rewind();
        readFrame_ = 0;
    }
    const int channels = reader_->channels();
    const int64_t capacity = static_cast<int64_t>(block_.size()) / channels;
    while (readFrame_ < releasedFrame_) {
        const int64_t got =
            reader_->read(block_.data(), std::min(capacity, releasedFrame_ - readFrame_));
        if (got <= 0) {
            break;
        }
        readFrame_ += got;
    }
    loopsLeft_ = releasedLoopsLeft_;
    if (stateBeforeRelease_ != State::Playing || !playAgain) {
        return false;
    }
    return wakeAndStartLocked(false);
}

void LongAudioPlayer::run()
{
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(kBufferSeconds));
    std::unique_lock<std::mutex> lock(mutex_);
    auto due = std::chrono::steady_clock::now() + period;
    while (!stopping_) {
        if (state_ != State::Playing) {
            changed_.wait(lock);
            due = std::chrono::steady_clock::now() + period;
            continue;
        }
        if (std::chrono::steady_clock::now() < due) {
            changed_.wait_until(lock, due);
            continue;
        }
        due += period;
        bool ended = false;
        {
            ThreadContext own(threadContext_, context_);
            ended = serviceLocked();
        }
        if (!ended) {
            continue;
        }
        state_ = State::Ended;
        setPlayingLocked(false);
        const uint64_t play = play_;
        lock.unlock();
        if (onEnd_) {
            onEnd_(play);
        }
        lock.lock();
    }
}

}  // namespace audio
}  // namespace engine
