#include "engine/audio/SDSoundEngine.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/audio/AudioData.h"
#include "engine/audio/AudioOutputPause.h"
#include "engine/audio/AudioNotifications.h"
#include "engine/audio/SDAsynchBufferLoader.h"
#include "engine/audio/SDSoundSource.h"
#include "engine/audio/SDUtilities.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Scheduler.h"

namespace engine {
namespace audio {

namespace {

constexpr int32_t kBufferEmpty = 0;
constexpr int32_t kBufferReady = 1;
constexpr int32_t kBufferFailed = 2;
constexpr float kGainProbe = 0.7f;  // read back to learn whether source gains can be queried
const char* const kReopenKey = "SDSoundEngine.reopen";

// Set on the engine's own threads (the asynchronous loader, the output's watcher): they never
// close or open the device, which the frames' thread does.
thread_local bool tOnEngineThread = false;

std::mutex& mixerRateMutex()
{
    static std::mutex mutex;
    return mutex;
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

    ~DeviceAhead()
    {
        if (thread.joinable()) {
            thread.join();
        }
        if (context != nullptr) {
            alcDestroyContext(context);
        }
        if (device != nullptr) {
            alcCloseDevice(device);
        }
    }
};

DeviceAhead& deviceAhead()
{
    static DeviceAhead ahead;
    return ahead;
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
    ahead.pending = false;
    ALCdevice* openedDevice = std::exchange(ahead.device, nullptr);
    ALCcontext* openedContext = std::exchange(ahead.context, nullptr);
    if (ahead.rate == rate) {
        *device = openedDevice;
        *context = openedContext;
        return true;
    }
    if (openedContext != nullptr) {
        alcDestroyContext(openedContext);
    }
    if (openedDevice != nullptr) {
        alcCloseDevice(openedDevice);
    }
    return false;
}

int alSourceIndex(int32_t status)
{
    return status >> 1;
}

bool isLocked(int32_t status)
{
    return (status & 1) != 0;
}

ALenum sourceParamName(int param)
{
    switch (param) {
        case 0:
            return AL_PITCH;
        case 1:
            return AL_GAIN;
        default:
            return AL_POSITION;
    }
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
    for (std::thread& thread : loaderThreads_) {
        if (thread.joinable()) {
            thread.join();
        }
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

bool SDSoundEngine::initOpenAL()
{
    const float rate = currentMixerRate();
    const bool openedAhead = takeDeviceAhead(rate, &native_->device, &native_->context);
    if (!openedAhead) {
        native_->device = alcOpenDevice(nullptr);
    }
    if (native_->device == nullptr) {
        if (!outputLost_) {  // a lost output is tried again and again
            log("SDSoundEngine::initOpenAL: no audio device; sounds stay silent");
        }
        return false;
    }
    if (!openedAhead) {
        native_->context = createContext(native_->device, rate);
    }
    if (native_->context == nullptr) {
        log("SDSoundEngine::initOpenAL: cannot create a context (error %d)",
            alcGetError(native_->device));
        return false;
    }
    if (alcMakeContextCurrent(native_->context) != ALC_TRUE) {
        log("SDSoundEngine::initOpenAL: cannot make the context current");
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(engineMutex_);
        generateBuffers(0, buffers_.size());
        refillBuffersLocked();
    }
    generateSources();
    alGetError();
    if (sourceTotal_ == 0) {
        log("SDSoundEngine::initOpenAL: no source could be made");
        return false;
    }

    {
        // A device opened again keeps the groups, and the reserved sources in them, when it
        // has the sources for them.
        std::lock_guard<std::mutex> lock(engineMutex_);
        bool keepGroups = !sourceGroups_.empty();
        for (const SourceGroup& kept : sourceGroups_) {
            for (int32_t status : kept.sourceStatuses) {
                keepGroups = keepGroups && alSourceIndex(status) < sourceTotal_;
            }
        }
        if (!keepGroups) {
            SourceGroup group;
            for (int i = 0; i < sourceTotal_; ++i) {
                group.sourceStatuses.push_back(i << 1);
            }
            sourceGroups_.assign(1, group);
        }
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

    native_->output.reset(
        new AudioOutputPause(native_->device, native_->context, [this] { outputDeadline(); }));
    {
        std::lock_guard<std::mutex> lock(engineMutex_);
        reviewOutputLocked();  // nothing plays yet
    }
    functioning_ = true;
    return true;
}

// Undoes the bring-up, newest first; safe on a half-made or never-made set-up.
void SDSoundEngine::shutDownOpenAL()
{
    native_->output.reset();  // its watcher measures the sources deleted below
    if (native_->context != nullptr) {
        alcMakeContextCurrent(native_->context);
        if (functioning_ && !mute_) {
            alGetListenerf(AL_GAIN, &preMuteGain_);  // for a device opened again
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
        std::lock_guard<std::mutex> lock(engineMutex_);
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
    functioning_ = false;
}

bool SDSoundEngine::generateBuffers(size_t first, size_t end)
{
    bool allMade = true;
    for (size_t i = first; i < end; ++i) {
        alGetError();
        ALuint name = 0;
        alGenBuffers(1, &name);
        BufferRecord& record = buffers_[i];  // what refills it stays
        record.bufferId = 0;
        record.bufferState = kBufferEmpty;
        if (alGetError() != AL_NO_ERROR) {
            record.bufferState = kBufferFailed;
            allMade = false;
        } else {
            record.bufferId = name;
        }
    }
    return allMade;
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

// The buffer keeps its file, which refills it on a device opened again.
bool SDSoundEngine::loadBuffer(int soundId, const std::string& filePath)
{
    AudioData data;
    if (!readOpenALAudioData(SDUtilities::fullPathFromRelativePath(filePath), data)) {
        return loadBufferFromData(soundId, nullptr, 0, 0, 0);
    }
    keepOutput();
    if (!functioning_ && !outputLost_) {
        lazyInitOpenAL();  // takes the engine's lock itself
    }
    std::lock_guard<std::mutex> lock(engineMutex_);
    if (!functioning_ || !fillBufferLocked(soundId, data.bytes.data(), data.format,
                                           static_cast<int>(data.bytes.size()), data.frequency)) {
        return false;
    }
    buffers_[static_cast<size_t>(soundId)].refillPath = filePath;
    return true;
}

// The buffer keeps a copy of the data, which refills it on a device opened again.
bool SDSoundEngine::loadBufferFromData(int soundId, const void* soundData, int format, int size,
                                       int freq)
{
    keepOutput();
    if (!functioning_ && !outputLost_) {
        lazyInitOpenAL();  // takes the engine's lock itself
    }
    std::lock_guard<std::mutex> lock(engineMutex_);
    if (!functioning_ || !fillBufferLocked(soundId, soundData, format, size, freq)) {
        return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(soundData);
    buffers_[static_cast<size_t>(soundId)].refillData.assign(bytes, bytes + size);
    return true;
}

bool SDSoundEngine::fillBufferLocked(int soundId, const void* soundData, int format, int size,
                                     int freq)
{
    if (soundId < 0) {
        return false;
    }
    if (static_cast<size_t>(soundId) >= buffers_.size()) {
        size_t oldTotal = buffers_.size();
        size_t newTotal = oldTotal;
        while (newTotal <= static_cast<size_t>(soundId)) {
            newTotal += kBufferGrowth;
        }
        buffers_.resize(newTotal);
        if (!generateBuffers(oldTotal, newTotal)) {
            log("SDSoundEngine::loadBufferFromData: cannot grow the buffer table to %zu", newTotal);
            return false;
        }
    }
    if (soundData == nullptr || size <= 0) {
        buffers_[static_cast<size_t>(soundId)].bufferState = kBufferFailed;
        return false;
    }
    if (buffers_[static_cast<size_t>(soundId)].bufferState != kBufferEmpty &&
        !unloadBufferLocked(soundId)) {
        return false;
    }
    BufferRecord& record = buffers_[static_cast<size_t>(soundId)];
    record.refillPath.clear();
    record.refillData.clear();
    alGetError();
    alBufferData(record.bufferId, format, soundData, size, freq);
    int error = alGetError();
    if (error != AL_NO_ERROR) {
        lastErrorCode_ = error;
        record.bufferState = kBufferFailed;
        log("SDSoundEngine::loadBufferFromData: OpenAL refused buffer %d (error %d)", soundId,
            error);
        return false;
    }
    record.format = format;
    record.sizeInBytes = size;
    record.frequencyInHz = freq;
    record.bufferState = kBufferReady;
    return true;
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

void SDSoundEngine::loadBuffersAsynchronously(const std::vector<SDBufferLoadRequest>& requests)
{
    std::lock_guard<std::mutex> lock(asynchMutex_);
    asynchLoadProgress_ = 0.0f;
    loaderThreads_.emplace_back([this, requests]() {
        tOnEngineThread = true;
        SDAsynchBufferLoader loader(requests, this);
        loader.main();
    });
}

bool SDSoundEngine::unloadBuffer(int soundId)
{
    std::lock_guard<std::mutex> lock(engineMutex_);
    return unloadBufferLocked(soundId);
}

bool SDSoundEngine::unloadBufferLocked(int soundId)
{
    if (soundId < 0 || static_cast<size_t>(soundId) >= buffers_.size() || !functioning_) {
        return false;
    }
    BufferRecord& record = buffers_[static_cast<size_t>(soundId)];
    for (SourceRecord& source : sources_) {
        if (source.usable && record.bufferId != 0 && source.attachedBufferId == record.bufferId) {
            alGetError();
            alSourceStop(source.sourceId);
            alSourcei(source.sourceId, AL_BUFFER, 0);
            if (alGetError() == AL_NO_ERROR) {
                source.attachedBufferId = 0;
            }
        }
    }
    reviewOutputLocked();
    alGetError();
    if (record.bufferId != 0) {
        alDeleteBuffers(1, &record.bufferId);
        if (alGetError() != AL_NO_ERROR) {
            record.bufferState = kBufferFailed;
            return false;
        }
    }
    ALuint name = 0;
    alGenBuffers(1, &name);
    if (alGetError() != AL_NO_ERROR) {
        record.bufferId = 0;
        record.bufferState = kBufferFailed;
        return false;
    }
    record = BufferRecord();
    record.bufferId = name;
    return true;
}

bool SDSoundEngine::validateBufferIdLocked(int soundId) const
{
    return soundId >= 0 && static_cast<size_t>(soundId) < buffers_.size() &&
           buffers_[static_cast<size_t>(soundId)].bufferState == kBufferReady;
}

bool SDSoundEngine::validateBufferId(int soundId) const
{
    std::lock_guard<std::mutex> lock(engineMutex_);
    return validateBufferIdLocked(soundId);
}

float SDSoundEngine::bufferDurationInSeconds(int soundId) const
{
    std::lock_guard<std::mutex> lock(engineMutex_);
    if (!validateBufferIdLocked(soundId)) {
        return -1.0f;
    }
    const BufferRecord& record = buffers_[static_cast<size_t>(soundId)];
    return audioDurationInSeconds(record.format, record.sizeInBytes, record.frequencyInHz);
}

int SDSoundEngine::bufferSizeInBytes(int soundId) const
{
    std::lock_guard<std::mutex> lock(engineMutex_);
    return validateBufferIdLocked(soundId) ? buffers_[static_cast<size_t>(soundId)].sizeInBytes
                                           : -1;
}

int SDSoundEngine::bufferFrequencyInHertz(int soundId) const
{
    std::lock_guard<std::mutex> lock(engineMutex_);
    return validateBufferIdLocked(soundId) ? buffers_[static_cast<size_t>(soundId)].frequencyInHz
                                           : -1;
}

int SDSoundEngine::bufferTotal() const
{
    std::lock_guard<std::mutex> lock(engineMutex_);
    return static_cast<int>(buffers_.size());
}

// The groups exist once the engine functions; a bring-up on another thread writes them before.
bool SDSoundEngine::validGroup(int sourceGroupId) const
{
    return functioning_ && sourceGroupId >= 0 &&
           static_cast<size_t>(sourceGroupId) < sourceGroups_.size();
}

// Walks the group once from where the last search stopped: an interruptible group hands its
// sources out in rotation, cutting off the oldest sound when all are busy.
uint32_t SDSoundEngine::sourceIndexForSourceGroup(int sourceGroupId)
{
    if (!validGroup(sourceGroupId)) {
        return kSDNoSource;
    }
    SourceGroup& group = sourceGroups_[static_cast<size_t>(sourceGroupId)];
    int total = static_cast<int>(group.sourceStatuses.size());
    if (total == 0) {
        return kSDNoSource;
    }
    group.currentIndex = group.nextIndex;
    for (int step = 0; step < total; ++step) {
        int position = group.currentIndex;
        int32_t status = group.sourceStatuses[static_cast<size_t>(position)];
        int sourceIndex = alSourceIndex(status);
        if (!isLocked(status) &&
            (!group.nonInterruptible || !isSourcePlaying(sources_[sourceIndex].sourceId))) {
            group.nextIndex = position + 1 >= total ? 0 : position + 1;
            return static_cast<uint32_t>(sourceIndex);
        }
        group.currentIndex = position + 1 >= total ? 0 : position + 1;
    }
    return kSDNoSource;
}

uint32_t SDSoundEngine::playSound(int soundId, int sourceGroupId, float pitch, float pan,
                                  float gain, bool loop)
{
    keepOutput();
    if (!enabled_ || !functioning_) {
        return kSDPlayRefused;
    }
    {
        std::lock_guard<std::mutex> lock(engineMutex_);
        if (!validateBufferIdLocked(soundId)) {
            return kSDPlayRefused;
        }
        if (!validGroup(sourceGroupId)) {
            return kSDNoSource;
        }
        if (sourceGroups_[static_cast<size_t>(sourceGroupId)].silenced) {
            return kSDPlayRefused;
        }
        uint32_t sourceIndex = sourceIndexForSourceGroup(sourceGroupId);
        if (sourceIndex == kSDNoSource) {
            return kSDNoSource;
        }
        SourceRecord& source = sources_[sourceIndex];
        ALuint bufferName = buffers_[static_cast<size_t>(soundId)].bufferId;
        alGetError();
        if (isSourcePlaying(source.sourceId)) {
            alSourceStop(source.sourceId);
        }
        alSourcei(source.sourceId, AL_BUFFER, static_cast<ALint>(bufferName));
        alSourcef(source.sourceId, AL_PITCH, pitch);
        alSourcei(source.sourceId, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        alSourcef(source.sourceId, AL_GAIN, gain);
        alSource3f(source.sourceId, AL_POSITION, pan, 0.0f, 0.0f);
        startSourceLocked(source.sourceId);
        int error = alGetError();
        reviewOutputLocked();
        lastErrorCode_ = error;
        if (error == AL_NO_ERROR) {
            source.attachedBufferId = bufferName;
            return source.sourceId;
        }
    }
    // Outside the lock: the audio manager's handler, or any other listener, may call back
    // into the engine.
    if (alcGetCurrentContext() == nullptr) {
        AudioNotificationCenter::postOnFramesThread(kSDNBadAlContext);
    }
    return kSDNoSource;
}

std::shared_ptr<SDSoundSource> SDSoundEngine::soundSourceForSound(int soundId, int sourceGroupId)
{
    keepOutput();
    if (!functioning_) {
        return nullptr;
    }
    uint32_t sourceIndex = kSDNoSource;
    {
        // Choosing and locking in one step: a source released meanwhile on another thread (a
        // reserved source dropped by its end listener) cannot be handed out twice.
        std::lock_guard<std::mutex> lock(engineMutex_);
        sourceIndex = sourceIndexForSourceGroup(sourceGroupId);
        if (sourceIndex == kSDNoSource) {
            return nullptr;
        }
        lockSourceLocked(static_cast<int>(sourceIndex), true);
    }
    int index = static_cast<int>(sourceIndex);
    auto source = std::make_shared<SDSoundSource>(sources_[sourceIndex].sourceId, index, this);
    if (!soundSourceAttachToBuffer(index, soundId)) {
        return nullptr;  // dropping the object unlocks the source
    }
    source->soundId_ = soundId;
    source->setPitch(1.0f);
    source->setPan(0.0f);
    source->setGain(1.0f);
    source->setLooping(false);
    return source;
}

void SDSoundEngine::lockSource(int sourceIndex, bool lock)
{
    std::lock_guard<std::mutex> guard(engineMutex_);
    lockSourceLocked(sourceIndex, lock);
}

void SDSoundEngine::lockSourceLocked(int sourceIndex, bool lock)
{
    for (SourceGroup& group : sourceGroups_) {
        for (int32_t& status : group.sourceStatuses) {
            if (alSourceIndex(status) == sourceIndex) {
                status = lock ? (status | 1) : (status & ~1);
                return;
            }
        }
    }
}

bool SDSoundEngine::soundSourceAttachToBuffer(int sourceIndex, int soundId)
{
    std::lock_guard<std::mutex> lock(engineMutex_);
    if (!validateBufferIdLocked(soundId)) {
        return false;
    }
    SourceRecord& source = sources_[static_cast<size_t>(sourceIndex)];
    ALuint bufferName = buffers_[static_cast<size_t>(soundId)].bufferId;
    alGetError();
    if (isSourcePlaying(source.sourceId)) {
        alSourceStop(source.sourceId);
    }
    alSourcei(source.sourceId, AL_BUFFER, static_cast<ALint>(bufferName));
    int error = alGetError();
    reviewOutputLocked();
    if (error != AL_NO_ERROR) {
        lastErrorCode_ = error;
        return false;
    }
    source.attachedBufferId = bufferName;
    return true;
}

void SDSoundEngine::soundSourcePreRelease(int sourceIndex)
{
    lockSource(sourceIndex, false);
}

void SDSoundEngine::stopSound(uint32_t sourceName)
{
    if (functioning_) {
        stopSource(sourceName);
    }
}

void SDSoundEngine::pauseSound(uint32_t sourceName)
{
    if (functioning_) {
        pauseSource(sourceName);
    }
}

void SDSoundEngine::resumeSound(uint32_t sourceName)
{
    if (functioning_ && isSourcePaused(sourceName)) {
        playSource(sourceName);
    }
}

// The source table always has its 32 entries; only the usable ones are touched. Each "all"
// form reviews the output once, after the last source.
void SDSoundEngine::stopAllSounds()
{
    if (!functioning_) {
        return;
    }
    std::lock_guard<std::mutex> lock(engineMutex_);
    for (SourceRecord& source : sources_) {
        if (source.usable) {
            alSourceStop(source.sourceId);
        }
    }
    alGetError();
    reviewOutputLocked();
}

void SDSoundEngine::pauseAllSounds()
{
    if (!functioning_) {
        return;
    }
    std::lock_guard<std::mutex> lock(engineMutex_);
    for (const SourceRecord& source : sources_) {
        if (source.usable) {
            alSourcePause(source.sourceId);
        }
    }
    alGetError();
    reviewOutputLocked();
}

void SDSoundEngine::resumeAllSounds()
{
    if (!functioning_) {
        return;
    }
    bool failed = false;
    {
        std::lock_guard<std::mutex> lock(engineMutex_);
        for (const SourceRecord& source : sources_) {
            if (source.usable && isSourcePaused(source.sourceId)) {
                alGetError();
                startSourceLocked(source.sourceId);
                failed = alGetError() != AL_NO_ERROR || failed;
            }
        }
        reviewOutputLocked();
    }
    if (failed && alcGetCurrentContext() == nullptr) {
        AudioNotificationCenter::postOnFramesThread(kSDNBadAlContext);
    }
}

void SDSoundEngine::stopSourceGroup(int sourceGroupId)
{
    std::lock_guard<std::mutex> lock(engineMutex_);
    if (!functioning_ || !validGroup(sourceGroupId)) {
        return;
    }
    for (int32_t status : sourceGroups_[static_cast<size_t>(sourceGroupId)].sourceStatuses) {
        SourceRecord& source = sources_[alSourceIndex(status)];
        alSourceStop(source.sourceId);
    }
    alGetError();
    reviewOutputLocked();
}

bool SDSoundEngine::defineSourceGroups(const std::vector<int>& definitions)
{
    return defineSourceGroups(definitions.data(), static_cast<int>(definitions.size()));
}

bool SDSoundEngine::defineSourceGroups(const int* definitions, int total)
{
    if (definitions == nullptr || total <= 0) {
        log("SDSoundEngine::defineSourceGroups: no group given");
        return false;
    }
    int sum = 0;
    for (int i = 0; i < total; ++i) {
        if (definitions[i] < 1) {
            log("SDSoundEngine::defineSourceGroups: group %d would have %d sources", i,
                definitions[i]);
            return false;
        }
        sum += definitions[i];
        if (sum > sourceTotal_) {
            log("SDSoundEngine::defineSourceGroups: %d sources asked for, %d exist", sum,
                sourceTotal_);
            return false;
        }
    }
    if (!sourceGroups_.empty()) {
        stopAllSounds();
    }
    std::vector<SourceGroup> groups(static_cast<size_t>(total));
    int nextSource = 0;
    for (int i = 0; i < total; ++i) {
        for (int k = 0; k < definitions[i]; ++k) {
            groups[static_cast<size_t>(i)].sourceStatuses.push_back(nextSource++ << 1);
        }
    }
    std::lock_guard<std::mutex> lock(engineMutex_);
    sourceGroups_.swap(groups);
    return true;
}

void SDSoundEngine::setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible)
{
    std::lock_guard<std::mutex> lock(engineMutex_);
    if (validGroup(sourceGroupId)) {
        sourceGroups_[static_cast<size_t>(sourceGroupId)].nonInterruptible = isNonInterruptible;
    }
}

void SDSoundEngine::setSourceGroupEnabled(int sourceGroupId, bool enabled)
{
    {
        std::lock_guard<std::mutex> lock(engineMutex_);
        if (!validGroup(sourceGroupId)) {
            return;
        }
        sourceGroups_[static_cast<size_t>(sourceGroupId)].silenced = enabled;
    }
    if (enabled) {
        stopSourceGroup(sourceGroupId);
    }
}

bool SDSoundEngine::sourceGroupEnabled(int sourceGroupId) const
{
    return validGroup(sourceGroupId) && sourceGroups_[static_cast<size_t>(sourceGroupId)].silenced;
}

float SDSoundEngine::masterGain() const
{
    if (mute_ || !functioning_) {
        return preMuteGain_;
    }
    ALfloat gain = 0.0f;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

void SDSoundEngine::setMasterGain(float gain)
{
    if (mute_ || !functioning_) {
        preMuteGain_ = gain;
        return;
    }
    alListenerf(AL_GAIN, gain);
}

void SDSoundEngine::setMute(bool mute)
{
    if (mute == mute_) {
        return;
    }
    if (mute) {
        preMuteGain_ = masterGain();
        mute_ = true;
        if (functioning_) {
            alListenerf(AL_GAIN, 0.0f);
        }
    } else {
        mute_ = false;
        if (functioning_) {
            alListenerf(AL_GAIN, preMuteGain_);
        }
    }
}

void SDSoundEngine::setEnabled(bool enabled)
{
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    if (!enabled) {
        stopAllSounds();
    }
}

ALCcontext* SDSoundEngine::openALContext() const
{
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
    if (native_->context == nullptr) {
        return false;
    }
    bool made = alcMakeContextCurrent(native_->context) == ALC_TRUE;
    alGetError();
    return made;
}

int SDSoundEngine::setSourceParam(uint32_t sourceName, SourceParam param, float value)
{
    std::lock_guard<std::mutex> lock(engineMutex_);
    alGetError();
    if (param == SourceParam::Pan) {
        alSource3f(sourceName, AL_POSITION, value, 0.0f, 0.0f);
    } else {
        alSourcef(sourceName, sourceParamName(static_cast<int>(param)), value);
    }
    int error = alGetError();
    if (param == SourceParam::Pitch) {
        reviewOutputLocked();  // the sound ends sooner or later
    }
    return error;
}

int SDSoundEngine::getSourceParam(uint32_t sourceName, SourceParam param, float& value) const
{
    alGetError();
    if (param == SourceParam::Pan) {
        ALfloat x = 0.0f, y = 0.0f, z = 0.0f;
        alGetSource3f(sourceName, AL_POSITION, &x, &y, &z);
        value = x;
    } else {
        alGetSourcef(sourceName, sourceParamName(static_cast<int>(param)), &value);
    }
    return alGetError();
}

int SDSoundEngine::setSourceLooping(uint32_t sourceName, bool looping)
{
    std::lock_guard<std::mutex> lock(engineMutex_);
    alGetError();
    alSourcei(sourceName, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    int error = alGetError();
    reviewOutputLocked();  // a sound that no longer loops has an end
    return error;
}

int SDSoundEngine::getSourceLooping(uint32_t sourceName, bool& looping) const
{
    alGetError();
    ALint value = AL_FALSE;
    alGetSourcei(sourceName, AL_LOOPING, &value);
    looping = value == AL_TRUE;
    return alGetError();
}

bool SDSoundEngine::isSourcePlaying(uint32_t sourceName) const
{
    ALint state = AL_STOPPED;
    alGetSourcei(sourceName, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

bool SDSoundEngine::isSourcePaused(uint32_t sourceName) const
{
    ALint state = AL_STOPPED;
    alGetSourcei(sourceName, AL_SOURCE_STATE, &state);
    return state == AL_PAUSED;
}

int SDSoundEngine::playSource(uint32_t sourceName)
{
    keepOutput();
    int error = AL_NO_ERROR;
    {
        std::lock_guard<std::mutex> lock(engineMutex_);
        alGetError();
        startSourceLocked(sourceName);
        error = alGetError();
        reviewOutputLocked();
    }
    if (error != AL_NO_ERROR && alcGetCurrentContext() == nullptr) {
        AudioNotificationCenter::postOnFramesThread(kSDNBadAlContext);
    }
    return error;
}

int SDSoundEngine::pauseSource(uint32_t sourceName)
{
    return changeSource(sourceName, alSourcePause);
}

int SDSoundEngine::stopSource(uint32_t sourceName)
{
    return changeSource(sourceName, alSourceStop);
}

int SDSoundEngine::rewindSource(uint32_t sourceName)
{
    return changeSource(sourceName, alSourceRewind);
}

int SDSoundEngine::changeSource(uint32_t sourceName, void (*change)(unsigned int))
{
    std::lock_guard<std::mutex> lock(engineMutex_);
    alGetError();
    change(sourceName);
    int error = alGetError();
    reviewOutputLocked();
    return error;
}

// The play count is the number of copies of the buffer queued on the source. Beyond this many
// the source loops for ever: nobody sits through more.
constexpr int64_t kMostQueuedPlays = 10000;

int SDSoundEngine::setSourceLoops(uint32_t sourceName, int soundId, int64_t loops)
{
    std::lock_guard<std::mutex> lock(engineMutex_);
    alGetError();
    ALint state = AL_STOPPED;
    alGetSourcei(sourceName, AL_SOURCE_STATE, &state);
    const bool forEver = loops < 0 || loops >= kMostQueuedPlays;
    if (state != AL_PLAYING && state != AL_PAUSED && validateBufferIdLocked(soundId)) {
        const ALuint bufferName = buffers_[static_cast<size_t>(soundId)].bufferId;
        alSourcei(sourceName, AL_BUFFER, 0);
        if (forEver || loops == 0) {
            alSourcei(sourceName, AL_BUFFER, static_cast<ALint>(bufferName));
        } else {
            const std::vector<ALuint> plays(static_cast<size_t>(loops + 1), bufferName);
            alSourceQueueBuffers(sourceName, static_cast<ALsizei>(plays.size()), plays.data());
        }
    }
    alSourcei(sourceName, AL_LOOPING, forEver ? AL_TRUE : AL_FALSE);
    int error = alGetError();
    reviewOutputLocked();  // a sound that no longer loops has an end
    return error;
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
    // of the tick, or, without a director, at once.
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
    AudioNotificationCenter::postOnFramesThread(kSDNAudioSessionInterruption, kInterruptionEnded);
    return true;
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
    return native_->output && native_->output->paused();
}

double SDSoundEngine::outputSecondsUntilRest() const
{
    return native_->output ? native_->output->secondsUntilRest() : AudioOutputPause::kPlaysOn;
}

}  // namespace audio
}  // namespace engine
