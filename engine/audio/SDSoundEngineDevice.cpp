// The sound engine's device: bringing OpenAL up and taking it down, the output device found
// gone and opened again, and the output's rest while nothing plays. The buffers, the sources and
// their groups, and the plays are in SDSoundEngine.cpp.
#include "engine/audio/SDSoundEngine.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/audio/AudioOutputPause.h"
#include "engine/audio/AudioNotifications.h"
#include "engine/audio/LongAudioPlayer.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/Lasting.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Scheduler.h"

namespace engine {
namespace audio {

namespace {

constexpr float kGainProbe = 0.7f;  // read back to learn whether source gains can be queried
const char* const kReopenKey = "SDSoundEngine.reopen";

// Set on the engine's own threads (the asynchronous loader, the output's watcher): they never
// close or open the device, which the frames' thread does.
thread_local bool tOnEngineThread = false;

std::mutex& mixerRateMutex()
{
    static Lasting<std::mutex> mutex;
    return *mutex;
}

float gMixerRate = SDSoundEngine::kDefaultMixerRate;  // guarded by mixerRateMutex()

float currentMixerRate()
{
    std::lock_guard<std::mutex> lock(mixerRateMutex());
    return gMixerRate;
}

ALCcontext* createContext(ALCdevice* device, float rate)
{
    const ALCint attributes[] = {ALC_FREQUENCY, static_cast<ALCint>(rate), 0};
    return alcCreateContext(device, attributes);
}

// The device and context opened ahead (SDSoundEngine::openDeviceAhead) until an engine takes
// them; closed at exit when none did.
struct DeviceAhead {
    std::mutex mutex;
    std::thread thread;  // the opening thread; joined before its results are read
    bool started = false;  // once per process
    bool pending = false;  // opened (or tried) and not yet taken
    float rate = 0.0f;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;

    ~DeviceAhead() { close(); }

    // Joins the opening thread and closes what it opened: under mutex, or at exit.
    void close()
    {
        if (thread.joinable()) {
            thread.join();
        }
        pending = false;
        if (context != nullptr) {
            alcDestroyContext(context);
            context = nullptr;
        }
        if (device != nullptr) {
            alcCloseDevice(device);
            device = nullptr;
        }
    }
};

DeviceAhead& deviceAhead()
{
    static Lasting<DeviceAhead> ahead;
    return *ahead;
}

// True when the device was opened ahead at rate: its device and context (either null where
// that step failed) now belong to the caller. False when nothing waits to be taken, or it was
// opened at another rate: the caller opens the device itself.
bool takeDeviceAhead(float rate, ALCdevice** device, ALCcontext** context)
{
    DeviceAhead& ahead = deviceAhead();
    std::lock_guard<std::mutex> lock(ahead.mutex);
    if (ahead.thread.joinable()) {
        ahead.thread.join();
    }
    if (!ahead.pending) {
        return false;
    }
    if (ahead.rate != rate) {
        ahead.close();
        return false;
    }
    ahead.pending = false;
    *device = std::exchange(ahead.device, nullptr);
    *context = std::exchange(ahead.context, nullptr);
    return true;
}

}  // namespace

struct SDSoundEngine::Native {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::unique_ptr<AudioOutputPause> output;  // made once the sources exist
};

SDSoundEngine::SDSoundEngine() : native_(new Native())
{
    buffers_.resize(kInitialBufferTotal);
    lazyInitOpenAL();
}

SDSoundEngine::~SDSoundEngine()
{
    unscheduleReopening();
    std::vector<std::thread> loaders;
    {
        // A loader whose listener ends the engine may get here before the call that started it
        // has put it in the list.
        std::lock_guard<std::mutex> lock(asynchMutex_);
        loaders.swap(loaderThreads_);
    }
    for (std::thread& thread : loaders) {
        if (thread.get_id() == std::this_thread::get_id()) {
            thread.detach();  // a listener of its notice ended the audio; it reads nothing after
        } else if (thread.joinable()) {
            thread.join();
        }
    }
    {
        // A listener may end the audio while a caller still holds a player on the device (its
        // own long source, a bare player): each gives back its context while the device is still
        // open, and touches nothing of the engine afterwards.
        std::lock_guard<std::mutex> lock(attachedPlayersMutex_);
        for (LongAudioPlayer* player : attachedPlayers_) {
            player->engineGone();
        }
        attachedPlayers_.clear();
    }
    shutDownOpenAL();
}

void SDSoundEngine::setMixerSampleRate(float rate)
{
    std::lock_guard<std::mutex> lock(mixerRateMutex());
    gMixerRate = rate;
}

// Whatever a failed attempt opened is closed again, so each attempt starts afresh: the sound
// server may come up after the program.
bool SDSoundEngine::lazyInitOpenAL()
{
    std::lock_guard<std::mutex> lock(bringUpMutex_);
    if (functioning_) {
        return true;
    }
    if (!initOpenAL()) {
        shutDownOpenAL();
        return false;
    }
    return true;
}

void SDSoundEngine::openDeviceAhead()
{
    DeviceAhead& ahead = deviceAhead();
    std::lock_guard<std::mutex> lock(ahead.mutex);
    if (ahead.started) {
        return;
    }
    ahead.rate = currentMixerRate();
    try {
        ahead.thread = std::thread([&ahead] {
            // Only this thread writes these until it is joined.
            ahead.device = alcOpenDevice(nullptr);
            if (ahead.device != nullptr) {
                ahead.context = createContext(ahead.device, ahead.rate);
            }
        });
        ahead.started = true;
        ahead.pending = true;
    } catch (const std::system_error&) {
        // Without a thread the engine opens the device itself when it is made.
    }
}

void SDSoundEngine::closeDeviceAhead()
{
    DeviceAhead& ahead = deviceAhead();
    std::lock_guard<std::mutex> lock(ahead.mutex);
    ahead.close();
}

bool SDSoundEngine::initOpenAL()
{
    const float rate = currentMixerRate();
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    const bool openedAhead = takeDeviceAhead(rate, &device, &context);
    if (!openedAhead) {
        device = alcOpenDevice(nullptr);
    }
    if (device == nullptr) {
        if (!outputLost_) {  // a lost output is tried again and again
            log("SDSoundEngine::initOpenAL: no audio device; sounds stay silent");
        }
        return false;
    }
    if (!openedAhead) {
        context = createContext(device, rate);
    }
    {
        // Opened outside the engine's lock, which it may take long to; the engine's from here (a
        // failure below is undone by shutDownOpenAL), and set under the lock: the frames' thread
        // reads them under it while a load on the loader's thread brings them up.
        std::lock_guard<std::mutex> lock(engineMutex_);
        native_->device = device;
        native_->context = context;
    }
    if (context == nullptr) {
        log("SDSoundEngine::initOpenAL: cannot create a context (error %d)", alcGetError(device));
        return false;
    }
    if (alcMakeContextCurrent(context) != ALC_TRUE) {
        log("SDSoundEngine::initOpenAL: cannot make the context current");
        return false;
    }
    // Under the engine's lock until it functions: a load on the loader's thread meanwhile waits,
    // and then either fills a buffer of the new device or, had it come before the refilling,
    // is refilled with the rest.
    std::lock_guard<std::mutex> lock(engineMutex_);
    generateBuffers(0, buffers_.size());
    refillBuffersLocked();
    generateSources();
    alGetError();
    if (sourceTotal_ == 0) {
        log("SDSoundEngine::initOpenAL: no source could be made");
        return false;
    }
    // A bring-up after a failed one keeps the gain and mute set meanwhile.
    alListenerf(AL_GAIN, mute_ ? 0.0f : preMuteGain_);

    ALuint probe = sources_[0].sourceId;
    alSourcef(probe, AL_GAIN, 0.0f);
    alSourcef(probe, AL_GAIN, kGainProbe);
    ALfloat readBack = 0.0f;
    alGetSourcef(probe, AL_GAIN, &readBack);
    getGainWorks_ = readBack == kGainProbe;
    alGetError();

    keepOrResetSourceGroupsLocked();
    restoreReservedSourcesLocked();  // after the probe, which sets a gain of its own
    native_->output.reset(
        new AudioOutputPause(native_->device, native_->context, [this] { outputDeadline(); }));
    reviewOutputLocked();  // nothing plays yet
    functioning_ = true;
    return true;
}

// Undoes the bring-up, newest first; safe on a half-made or never-made set-up. Under the engine's
// lock from the first change on: the asynchronous loader reads the tables and fills buffers under
// it, and finds the engine not functioning once it may go on. The output's rest is taken out
// under the lock too, since the loader, the players and the watcher review it under it, and
// destroyed outside it: its watcher may be waiting for the lock to review.
void SDSoundEngine::shutDownOpenAL()
{
    std::unique_ptr<AudioOutputPause> output;
    bool wasFunctioning = false;
    {
        std::lock_guard<std::mutex> lock(engineMutex_);
        wasFunctioning = functioning_.exchange(false);
        output = std::move(native_->output);
    }
    output.reset();  // its watcher measures the sources deleted below
    std::lock_guard<std::mutex> lock(engineMutex_);
    if (native_->context != nullptr) {
        alcMakeContextCurrent(native_->context);
        if (wasFunctioning && !mute_) {
            alGetListenerf(AL_GAIN, &preMuteGain_);  // for a device opened again
        }
        if (wasFunctioning) {
            keepReservedSourcesLocked();
        }
        for (SourceRecord& source : sources_) {
            if (source.usable) {
                alSourceStop(source.sourceId);
                alSourcei(source.sourceId, AL_BUFFER, 0);
                alDeleteSources(1, &source.sourceId);
                lastErrorCode_ = alGetError();
                source.usable = false;
                source.sourceId = 0;
                source.attachedBufferId = 0;
            }
        }
        for (BufferRecord& buffer : buffers_) {
            if (buffer.bufferId != 0) {
                alDeleteBuffers(1, &buffer.bufferId);
                buffer.bufferId = 0;
            }
        }
        alGetError();
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(native_->context);
        native_->context = nullptr;
    }
    if (native_->device != nullptr) {
        alcCloseDevice(native_->device);
        native_->device = nullptr;
    }
    sourceTotal_ = 0;
}

void SDSoundEngine::generateSources()
{
    sourceTotal_ = 0;
    alGetError();
    for (int i = 0; i < kMaxSources; ++i) {
        ALuint name = 0;
        alGenSources(1, &name);
        if (alGetError() != AL_NO_ERROR) {
            break;
        }
        alSourcei(name, AL_BUFFER, 0);
        sources_[i].usable = true;
        sources_[i].sourceId = name;
        sources_[i].attachedBufferId = 0;
        ++sourceTotal_;
    }
    for (int i = sourceTotal_; i < kMaxSources; ++i) {
        sources_[i] = SourceRecord();
    }
}

void SDSoundEngine::refillBuffersLocked()
{
    for (size_t i = 0; i < buffers_.size(); ++i) {
        BufferRecord& record = buffers_[i];
        const int soundId = static_cast<int>(i);
        if (!record.refillPath.empty()) {
            const std::string path = record.refillPath;
            AudioData data;
            if (readOpenALAudioData(SDUtilities::fullPathFromRelativePath(path), data) &&
                fillBufferLocked(soundId, data.bytes.data(), data.format,
                                 static_cast<int>(data.bytes.size()), data.frequency)) {
                record.refillPath = path;
            } else {
                log("SDSoundEngine::refillBuffersLocked: %s could not be loaded again",
                    path.c_str());
            }
        } else if (!record.refillData.empty()) {
            const std::vector<uint8_t> data = std::move(record.refillData);
            if (fillBufferLocked(soundId, data.data(), record.format,
                                 static_cast<int>(data.size()), record.frequencyInHz)) {
                record.refillData = data;
            }
        }
    }
}

ALCcontext* SDSoundEngine::openALContext() const
{
    std::lock_guard<std::mutex> lock(engineMutex_);
    return native_->context;
}

bool SDSoundEngine::isAnyContextCurrent()
{
    return alcGetCurrentContext() != nullptr;
}

void SDSoundEngine::releaseCurrentContext()
{
    alcMakeContextCurrent(nullptr);
    alGetError();
}

bool SDSoundEngine::restoreContext()
{
    std::lock_guard<std::mutex> lock(engineMutex_);
    if (native_->context == nullptr) {
        return false;
    }
    bool made = alcMakeContextCurrent(native_->context) == ALC_TRUE;
    alGetError();
    return made;
}

void SDSoundEngine::startSourceLocked(uint32_t sourceName)
{
    if (native_->output) {
        native_->output->wake();
    }
    alSourcePlay(sourceName);
}

void SDSoundEngine::reviewOutputLocked()
{
    if (native_->output) {
        native_->output->review([this] {
            AudioOutputPause::Outlook outlook;
            outlook.untilQuiet = untilQuietLocked();
            return outlook;
        });
    }
}

void SDSoundEngine::outputDeadline()
{
    tOnEngineThread = true;  // the output's watcher
    if (!deviceConnected()) {
        noticeOutputLost();
    }
    std::lock_guard<std::mutex> lock(engineMutex_);
    reviewOutputLocked();
}

// Reads only this engine's sources and the buffers attached to them, which the engine's lock
// keeps from being deleted meanwhile. A source may hold its buffer queued several times; the
// sample offset counts from the start of the queue.
double SDSoundEngine::untilQuietLocked() const
{
    double untilQuiet = devicePlayers_.empty() ? AudioOutputPause::kNothingPlays
                                                : AudioOutputPause::kPlaysOn;
    for (const SourceRecord& source : sources_) {
        if (!source.usable) {
            continue;
        }
        ALint state = AL_STOPPED;
        alGetSourcei(source.sourceId, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) {
            continue;
        }
        ALint looping = AL_FALSE;
        alGetSourcei(source.sourceId, AL_LOOPING, &looping);
        if (looping == AL_TRUE) {
            untilQuiet = AudioOutputPause::kPlaysOn;
            continue;
        }
        ALint buffer = 0;
        alGetSourcei(source.sourceId, AL_BUFFER, &buffer);
        double remaining = 0.0;  // unknown: looked at again shortly
        if (buffer != 0) {
            ALint size = 0, bits = 0, channels = 0, frequency = 0, offset = 0, queued = 1;
            ALfloat pitch = 1.0f;
            const ALuint name = static_cast<ALuint>(buffer);
            alGetBufferi(name, AL_SIZE, &size);
            alGetBufferi(name, AL_BITS, &bits);
            alGetBufferi(name, AL_CHANNELS, &channels);
            alGetBufferi(name, AL_FREQUENCY, &frequency);
            alGetSourcei(source.sourceId, AL_SAMPLE_OFFSET, &offset);
            alGetSourcei(source.sourceId, AL_BUFFERS_QUEUED, &queued);
            alGetSourcef(source.sourceId, AL_PITCH, &pitch);
            const int frameBytes = bits / 8 * channels;
            if (frameBytes > 0 && frequency > 0 && pitch > 0.0f) {
                const double frames =
                    static_cast<double>(size / frameBytes) * std::max(1, queued) - offset;
                remaining = std::max(0.0, frames / (frequency * static_cast<double>(pitch)));
            }
        }
        untilQuiet = std::max(untilQuiet, remaining);
    }
    return untilQuiet;
}

bool SDSoundEngine::deviceConnected() const
{
    if (native_->device == nullptr) {
        return false;
    }
    ALCint connected = ALC_TRUE;
    alcGetIntegerv(native_->device, ALC_CONNECTED, 1, &connected);
    return connected != ALC_FALSE;
}

void SDSoundEngine::keepOutput()
{
    if (tOnEngineThread) {
        return;
    }
    // Closing happens on the frames' thread outside any call into the engine, since the
    // interruption's listeners may do anything there, ending the engine included: at the end
    // of the tick, or, without a director, once the outermost call into the audio is over
    // (AudioCallScope).
    if (functioning_ && !outputLost_ && !deviceConnected() && !lossReported_.exchange(true)) {
        performOnFramesThread(lifeline_.guard([this] { closeLostOutput(); }));
    }
    if (outputLost_ && !functioning_ &&
        std::chrono::steady_clock::now() - lastReopenAttempt_ >=
            std::chrono::duration<double>(kReopenAttemptSeconds)) {
        reopenOutput();
    }
}

// The interruption's listeners let go of what plays while the device is still there; the
// audio manager gives up the current context.
void SDSoundEngine::closeLostOutput()
{
    lossReported_ = false;  // a later loss is reported again
    if (outputLost_ || !functioning_) {
        return;
    }
    log("SDSoundEngine::closeLostOutput: the output device is gone; sound comes back with one");
    outputLost_ = true;  // a listener's play meanwhile neither closes nor opens anything
    const std::function<bool()> alive = lifeline_.pulse();
    AudioNotificationCenter::post(kSDNAudioSessionInterruption, kInterruptionBegan);
    if (!alive()) {
        return;  // a listener ended the engine, and with it the device
    }
    {
        // Every player, whoever made it, lets go of its context on the device while the device
        // is still open: its names would otherwise be taken for the engine's.
        std::lock_guard<std::mutex> lock(attachedPlayersMutex_);
        for (LongAudioPlayer* player : attachedPlayers_) {
            player->releaseDevice();
        }
    }
    {
        std::lock_guard<std::mutex> lock(bringUpMutex_);
        shutDownOpenAL();
    }
    scheduleReopening();
    reopenOutput();  // another device may be there already: the speakers once a headset goes
}

// The end of the interruption reaches the listeners after the call that opened the device.
bool SDSoundEngine::reopenOutput()
{
    lastReopenAttempt_ = std::chrono::steady_clock::now();
    if (!lazyInitOpenAL()) {
        return false;
    }
    outputLost_ = false;
    unscheduleReopening();
    log("SDSoundEngine: an output device is back");
    performOnFramesThread(lifeline_.guard([this] { outputBack(); }));
    return true;
}

// The listeners first: the audio manager makes its channels again as it sees fit (background
// music only where it plays background music). Every player still without the device is then
// made again, playing on if it played.
void SDSoundEngine::outputBack()
{
    const std::function<bool()> alive = lifeline_.pulse();
    AudioNotificationCenter::post(kSDNAudioSessionInterruption, kInterruptionEnded);
    if (!alive() || !functioning_) {
        return;  // the engine ended, or the device went again meanwhile
    }
    std::lock_guard<std::mutex> lock(attachedPlayersMutex_);
    for (LongAudioPlayer* player : attachedPlayers_) {
        player->restoreDevice(true);
    }
}

bool SDSoundEngine::prepareOutput()
{
    keepOutput();
    if (!functioning_ && !outputLost_) {
        lazyInitOpenAL();  // takes the engine's lock itself
    }
    return functioning_;
}

void SDSoundEngine::attachDevicePlayer(LongAudioPlayer* player)
{
    std::lock_guard<std::mutex> lock(attachedPlayersMutex_);
    attachedPlayers_.push_back(player);
}

void SDSoundEngine::detachDevicePlayer(LongAudioPlayer* player)
{
    std::lock_guard<std::mutex> lock(attachedPlayersMutex_);
    attachedPlayers_.erase(std::remove(attachedPlayers_.begin(), attachedPlayers_.end(), player),
                           attachedPlayers_.end());
}

// Without a director nothing ticks: the next play or load tries again.
void SDSoundEngine::scheduleReopening()
{
    Director* director = Director::getInstanceIfExists();
    Scheduler* scheduler = director != nullptr ? director->getScheduler() : nullptr;
    if (scheduler == nullptr || reopenScheduler_ != nullptr) {
        return;
    }
    reopenScheduler_ = scheduler;
    reopenScheduler_->retain();
    const float every = static_cast<float>(kReopenSeconds);
    reopenScheduler_->schedule(
        [this](float) {
            if (outputLost_ && !functioning_) {
                reopenOutput();
            }
        },
        this, every, Scheduler::kRepeatForever, every, false, kReopenKey);
}

void SDSoundEngine::unscheduleReopening()
{
    if (reopenScheduler_ != nullptr) {
        reopenScheduler_->unschedule(kReopenKey, this);
        reopenScheduler_->release();
        reopenScheduler_ = nullptr;
    }
}

// Without a director the loss is left to the next play or load on the frames' thread.
void SDSoundEngine::noticeOutputLost()
{
    if (!lossReported_.exchange(true) &&
        !performOnFramesThreadIfRunning(lifeline_.guard([this] { closeLostOutput(); }))) {
        lossReported_ = false;
    }
}

ALCdevice* SDSoundEngine::openALDevice() const
{
    return functioning_ ? native_->device : nullptr;
}

void SDSoundEngine::setDevicePlayerPlaying(const void* player, bool playing)
{
    std::lock_guard<std::mutex> lock(engineMutex_);
    auto found = std::find(devicePlayers_.begin(), devicePlayers_.end(), player);
    if (playing == (found != devicePlayers_.end())) {
        return;
    }
    if (playing) {
        devicePlayers_.push_back(player);
        if (native_->output) {
            native_->output->wake();
        }
    } else {
        devicePlayers_.erase(found);
    }
    reviewOutputLocked();
}

bool SDSoundEngine::outputPaused() const
{
    std::lock_guard<std::mutex> lock(engineMutex_);
    return native_->output && native_->output->paused();
}

double SDSoundEngine::outputSecondsUntilRest() const
{
    std::lock_guard<std::mutex> lock(engineMutex_);
    return native_->output ? native_->output->secondsUntilRest() : AudioOutputPause::kPlaysOn;
}

void SDSoundEngine::markEngineThread()
{
    tOnEngineThread = true;
}

}  // namespace audio
}  // namespace engine
