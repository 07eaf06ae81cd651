// The sound engine's buffers, sources and source groups, and the plays; the device's lifetime
// (bringing it up, its loss and return, the output's rest) is in SDSoundEngineDevice.cpp.
#include "engine/audio/SDSoundEngine.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <memory>
#include <mutex>

#include "engine/audio/AudioData.h"
#include "engine/audio/AudioNotifications.h"
#include "engine/audio/SDAsynchBufferLoader.h"
#include "engine/audio/SDSoundSource.h"
#include "engine/audio/SDUtilities.h"
#include "engine/foundation/Log.h"

namespace engine {
namespace audio {

namespace {

// A buffer is empty when it has an OpenAL name but no data, ready when OpenAL accepted its data,
// and failed when it has no name or no data or its data was refused. Only ready buffers pass
// validation.
constexpr int32_t kBufferEmpty = 0;
constexpr int32_t kBufferReady = 1;
constexpr int32_t kBufferFailed = 2;

// A group status packs the source's table index above bit 0 and the reserved (locked) flag in bit
// 0. For example, index 5 is 10 when unlocked and 11 when locked.
int alSourceIndex(int32_t status)
{
    return status >> 1;
}

bool isLocked(int32_t status)
{
    return (status & 1) != 0;
}

// Pan never reaches this mapping from setSourceParam, which sets the position's x itself. Any
// value that is neither pitch nor gain maps to the position.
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

// Gives each slot from first up to end a fresh OpenAL buffer name and resets its id and state. The
// refill path and data stay, so a load kept while the device was away still refills the slot. A
// slot whose name cannot be made is marked failed and makes the result false; the remaining slots
// are still filled.
bool SDSoundEngine::generateBuffers(size_t first, size_t end)
{
    bool allMade = true;
    for (size_t i = first; i < end; ++i) {
        // Clears any earlier error, so the check below sees only this generation's.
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

// The buffer keeps its file, which refills it on a device opened again.
bool SDSoundEngine::loadBuffer(int soundId, const std::string& filePath)
{
    const AudioCallScope call;  // what the output's checks find is told after the call
    AudioData data;
    // An unreadable file passes on null data. That marks the slot failed or, with the device lost,
    // keeps nothing, since there is neither a path nor bytes.
    if (!readOpenALAudioData(SDUtilities::fullPathFromRelativePath(filePath), data)) {
        return loadBufferFromData(soundId, nullptr, 0, 0, 0);
    }
    prepareOutput();  // takes the engine's lock itself
    std::lock_guard<std::mutex> lock(engineMutex_);
    // With the device lost, only the path is kept so the file is read again once a device returns;
    // the call still reports failure.
    if (!functioning_) {
        keepLoadForReturnLocked(soundId, filePath, nullptr, 0, 0, 0);
        return false;
    }
    if (!fillBufferLocked(soundId, data.bytes.data(), data.format,
                          static_cast<int>(data.bytes.size()), data.frequency)) {
        return false;
    }
    // fillBufferLocked clears the refill fields, so the path is stored only after it succeeds.
    buffers_[static_cast<size_t>(soundId)].refillPath = filePath;
    return true;
}

// The buffer keeps a copy of the data, which refills it on a device opened again.
bool SDSoundEngine::loadBufferFromData(int soundId, const void* soundData, int format, int size,
                                       int freq)
{
    const AudioCallScope call;  // what the output's checks find is told after the call
    prepareOutput();  // takes the engine's lock itself
    std::lock_guard<std::mutex> lock(engineMutex_);
    if (!functioning_) {
        keepLoadForReturnLocked(soundId, std::string(), soundData, format, size, freq);
        return false;
    }
    if (!fillBufferLocked(soundId, soundData, format, size, freq)) {
        return false;
    }
    // A copy of size bytes is taken after the fill, which cleared the old copy, so a returned
    // device gets the same samples.
    const auto* bytes = static_cast<const uint8_t*>(soundData);
    buffers_[static_cast<size_t>(soundId)].refillData.assign(bytes, bytes + size);
    return true;
}

// Only a device that was there and went keeps what is loaded meanwhile: without any device
// the load fails as it always did, and the next load tries to bring the engine up.
void SDSoundEngine::keepLoadForReturnLocked(int soundId, const std::string& filePath,
                                            const void* soundData, int format, int size, int freq)
{
    if (!outputLost_ || soundId < 0 || (filePath.empty() && (soundData == nullptr || size <= 0))) {
        return;
    }
    if (static_cast<size_t>(soundId) >= buffers_.size()) {
        size_t newTotal = buffers_.size();
        // Grows in whole steps of kBufferGrowth until the id fits. For example, a table one step
        // long asked for id equal to twice the step grows by two steps.
        while (newTotal <= static_cast<size_t>(soundId)) {
            newTotal += kBufferGrowth;
        }
        buffers_.resize(newTotal);  // given OpenAL buffers with the rest once the device is back
    }
    BufferRecord& record = buffers_[static_cast<size_t>(soundId)];
    // The slot is marked empty with its source kept aside. A path is read again later; raw bytes
    // are copied with their format and rate, since nothing else records them.
    record.bufferState = kBufferEmpty;
    record.refillPath = filePath;
    record.refillData.clear();
    if (filePath.empty()) {
        const auto* bytes = static_cast<const uint8_t*>(soundData);
        record.refillData.assign(bytes, bytes + size);
        record.format = format;
        record.frequencyInHz = freq;
        log("SDSoundEngine: the output device is away; buffer %d is loaded once one is back",
            soundId);
    } else {
        log("SDSoundEngine: the output device is away; %s is loaded once one is back",
            filePath.c_str());
    }
}

// Fills one slot under the engine lock. It grows the table when the id is past its end, making
// names for the new slots. Empty data marks the slot failed. A slot that already holds or failed
// data is unloaded first, so it gets a fresh name. The bytes then go to OpenAL, and the format,
// size and rate are recorded for the duration queries.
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
    // Unloading also detaches the buffer from every source holding it, so OpenAL accepts the new
    // data on a fresh name.
    if (buffers_[static_cast<size_t>(soundId)].bufferState != kBufferEmpty &&
        !unloadBufferLocked(soundId)) {
        return false;
    }
    BufferRecord& record = buffers_[static_cast<size_t>(soundId)];
    // Clears the refill copy; callers set it again only after success, so a refused buffer keeps
    // nothing to refill.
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

// Each batch of requests runs on a thread of its own, kept in loaderThreads_. The requests are
// copied into the lambda, so the caller's vector may go away at once. Progress is reset to 0 under
// the asynch lock before the thread starts.
void SDSoundEngine::loadBuffersAsynchronously(const std::vector<SDBufferLoadRequest>& requests)
{
    std::lock_guard<std::mutex> lock(asynchMutex_);
    asynchLoadProgress_ = 0.0f;
    loaderThreads_.emplace_back([this, requests]() {
        markEngineThread();
        SDAsynchBufferLoader loader(requests, this);
        loader.main();
    });
}

bool SDSoundEngine::unloadBuffer(int soundId)
{
    std::lock_guard<std::mutex> lock(engineMutex_);
    return unloadBufferLocked(soundId);
}

// Stops and detaches every usable source holding this buffer, deletes the OpenAL buffer and makes
// a new name. The slot is left reset to empty so its id can be filled again. The result is false
// for an id out of range, an engine that is not functioning, or an OpenAL failure; a failure marks
// the slot failed.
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
                source.attachedSoundId = -1;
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
    // Resets every field, including the refill path and data, and keeps only the new name.
    record = BufferRecord();
    record.bufferId = name;
    return true;
}

// Only a ready slot is valid. An empty slot (after an unload, or awaiting a lost device's return)
// and a failed slot are both refused.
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

// Returns −1 for an invalid id; otherwise the length is derived from the recorded format, byte
// size and rate.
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
    // Takes no lock itself, because callers that already hold engineMutex_ call it too.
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
    // Callers hold engineMutex_. A locked (reserved) source is never handed out, and a
    // non-interruptible group also skips sources still playing. For example, with 4 sources,
    // nextIndex 2 and position 2 locked, positions 2 and then 3 are tried; 3 is returned and
    // nextIndex wraps to 0.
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

// Plays a ready buffer on a source chosen from the group. kSDPlayRefused means the engine is
// disabled or not functioning, the buffer is not ready, or the group is silenced. kSDNoSource
// means an unknown group, no free source, or an OpenAL error. On success it returns the OpenAL
// source name, not the table index, and records the attachment so unloads and restores find the
// source.
uint32_t SDSoundEngine::playSound(int soundId, int sourceGroupId, float pitch, float pan,
                                  float gain, bool loop)
{
    const AudioCallScope call;  // what the output's checks find is told after the call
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
        // OpenAL does not allow a buffer change on a playing source, so a source cut off mid-sound
        // is stopped first.
        if (isSourcePlaying(source.sourceId)) {
            alSourceStop(source.sourceId);
        }
        alSourcei(source.sourceId, AL_BUFFER, static_cast<ALint>(bufferName));
        alSourcef(source.sourceId, AL_PITCH, pitch);
        alSourcei(source.sourceId, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        alSourcef(source.sourceId, AL_GAIN, gain);
        // Pan is the x of the position; y and z stay 0.
        alSource3f(source.sourceId, AL_POSITION, pan, 0.0f, 0.0f);
        startSourceLocked(source.sourceId);
        int error = alGetError();
        reviewOutputLocked();
        // The error is kept for callers even when it is AL_NO_ERROR.
        lastErrorCode_ = error;
        if (error == AL_NO_ERROR) {
            source.attachedBufferId = bufferName;
            source.attachedSoundId = soundId;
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

// Reserves a source for a caller-held SDSoundSource. The source is chosen and locked in its group
// under one lock, then bound to the buffer and reset to pitch 1, centred pan, gain 1 and no
// looping. Returns null when the engine is not functioning, no source is free, or the buffer is
// not ready.
std::shared_ptr<SDSoundSource> SDSoundEngine::soundSourceForSound(int soundId, int sourceGroupId)
{
    const AudioCallScope call;  // what the output's checks find is told after the call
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

// Sets or clears bit 0 of the first status that names this index across all groups; an index in no
// group changes nothing. For example, status 10 locked becomes 11, and unlocked it goes back to
// 10.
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

// Binds a ready buffer to the indexed source, stopping the source first if it plays. On an OpenAL
// error the error is kept and the old attachment record stays.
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
    source.attachedSoundId = soundId;
    return true;
}

void SDSoundEngine::soundSourcePreRelease(int sourceIndex)
{
    // Unlocks the source so its group may hand it out again.
    lockSource(sourceIndex, false);
}

void SDSoundEngine::stopSound(uint32_t sourceName)
{
    // Each of these three does nothing while the engine is not functioning. Resume plays only a
    // paused source, so a stopped sound does not restart.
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
    // The functioning check is made outside the lock; OpenAL errors from the loop are cleared, not
    // reported.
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
    const AudioCallScope call;  // what the output's checks find is told after the call
    if (!functioning_) {
        return;
    }
    // Restarts paused usable sources one by one. Any failure, together with no current context, is
    // posted once as a bad context after the lock is released.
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
    // Stops every source listed in the group, including reserved ones.
    for (int32_t status : sourceGroups_[static_cast<size_t>(sourceGroupId)].sourceStatuses) {
        SourceRecord& source = sources_[alSourceIndex(status)];
        alSourceStop(source.sourceId);
    }
    alGetError();
    reviewOutputLocked();
}

// Reads the reserved bit from the first group that lists the index; false when no group does.
bool SDSoundEngine::sourceReservedLocked(int sourceIndex) const
{
    for (const SourceGroup& group : sourceGroups_) {
        for (int32_t status : group.sourceStatuses) {
            if (alSourceIndex(status) == sourceIndex) {
                return isLocked(status);
            }
        }
    }
    return false;
}

// Read from the old device's context, still there though its device went.
void SDSoundEngine::keepReservedSourcesLocked()
{
    // Every source's snapshot is cleared first. Each usable reserved source then records its
    // pitch, gain, position, looping and queued count. valid is false when an OpenAL error is
    // pending after the reads.
    for (int i = 0; i < kMaxSources; ++i) {
        SourceRecord& source = sources_[static_cast<size_t>(i)];
        source.kept = SourceRecord::Kept();
        if (!source.usable || !sourceReservedLocked(i)) {
            continue;
        }
        SourceRecord::Kept& kept = source.kept;
        alGetSourcef(source.sourceId, AL_PITCH, &kept.pitch);
        alGetSourcef(source.sourceId, AL_GAIN, &kept.gain);
        alGetSource3f(source.sourceId, AL_POSITION, &kept.position[0], &kept.position[1],
                      &kept.position[2]);
        alGetSourcei(source.sourceId, AL_LOOPING, &kept.looping);
        alGetSourcei(source.sourceId, AL_BUFFERS_QUEUED, &kept.queued);
        kept.valid = alGetError() == AL_NO_ERROR;
    }
}

// The buffers are refilled by now. The sources stay stopped, as every sound cut off by the loss.
void SDSoundEngine::restoreReservedSourcesLocked()
{
    // The snapshot and attached sound id are cleared for every source before anything is used, so
    // nothing is restored twice. A reserved source whose buffer is ready again gets it back,
    // queued as many times as before. Its settings are restored even when its buffer is not ready.
    for (int i = 0; i < kMaxSources; ++i) {
        SourceRecord& source = sources_[static_cast<size_t>(i)];
        const SourceRecord::Kept kept = source.kept;
        source.kept = SourceRecord::Kept();
        const int soundId = source.attachedSoundId;
        source.attachedSoundId = -1;
        if (!source.usable || !kept.valid || !sourceReservedLocked(i)) {
            continue;
        }
        alGetError();
        if (validateBufferIdLocked(soundId)) {
            const ALuint bufferName = buffers_[static_cast<size_t>(soundId)].bufferId;
            // For example, a sound set to loop twice had 3 copies queued and gets 3 again. One
            // copy, or none, is set as the plain buffer.
            if (kept.queued > 1) {
                const std::vector<ALuint> plays(static_cast<size_t>(kept.queued), bufferName);
                alSourceQueueBuffers(source.sourceId, static_cast<ALsizei>(plays.size()),
                                     plays.data());
            } else {
                alSourcei(source.sourceId, AL_BUFFER, static_cast<ALint>(bufferName));
            }
            source.attachedBufferId = bufferName;
            source.attachedSoundId = soundId;
        }
        alSourcef(source.sourceId, AL_PITCH, kept.pitch);
        alSourcef(source.sourceId, AL_GAIN, kept.gain);
        alSource3f(source.sourceId, AL_POSITION, kept.position[0], kept.position[1],
                   kept.position[2]);
        alSourcei(source.sourceId, AL_LOOPING, kept.looping);
        if (alGetError() != AL_NO_ERROR) {
            log("SDSoundEngine: reserved source %d could not be set as it was", i);
        }
    }
}

// A device opened again keeps the groups, and the reserved sources in them, when it has the
// sources for them; otherwise one group holds every source.
void SDSoundEngine::keepOrResetSourceGroupsLocked()
{
    // The groups are kept only when some exist and every index in them is below the new device's
    // source total. For example, groups naming sources up to 31 on a device with 24 sources are
    // replaced by one group of sources 0 to 23, all unlocked.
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

bool SDSoundEngine::defineSourceGroups(const std::vector<int>& definitions)
{
    return defineSourceGroups(definitions.data(), static_cast<int>(definitions.size()));
}

bool SDSoundEngine::defineSourceGroups(const int* definitions, int total)
{
    // Every count must be at least 1, and the running sum must fit the source total, before
    // anything changes. With 32 sources, {8, 8, 16} is accepted, while {8, 0} and {20, 20} are
    // refused. Sources are then dealt out in order, all unlocked: group 0 gets 0 to 7, group 1
    // gets 8 to 15, and so on.
    if (definitions == nullptr || total <= 0) {
        log("SDSoundEngine::defineSourceGroups: no group given");
        return false;
    }
    const int sources = sourceTotal();
    int sum = 0;
    for (int i = 0; i < total; ++i) {
        if (definitions[i] < 1) {
            log("SDSoundEngine::defineSourceGroups: group %d would have %d sources", i,
                definitions[i]);
            return false;
        }
        sum += definitions[i];
        if (sum > sources) {
            log("SDSoundEngine::defineSourceGroups: %d sources asked for, %d exist", sum,
                sources);
            return false;
        }
    }
    if (!sourceGroups_.empty()) {
        // Called before the lock is taken, because stopAllSounds takes engineMutex_ itself; sounds
        // are stopped only when groups already existed.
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
    // Called after the lock is released, because stopSourceGroup takes engineMutex_ itself.
    if (enabled) {
        stopSourceGroup(sourceGroupId);
    }
}

uint64_t SDSoundEngine::sourceGroupTotal() const
{
    std::lock_guard<std::mutex> lock(engineMutex_);
    return sourceGroups_.size();
}

int SDSoundEngine::sourceTotal() const
{
    std::lock_guard<std::mutex> lock(engineMutex_);
    return sourceTotal_;
}

bool SDSoundEngine::getGainWorks() const
{
    std::lock_guard<std::mutex> lock(engineMutex_);
    return getGainWorks_;
}

bool SDSoundEngine::sourceGroupEnabled(int sourceGroupId) const
{
    return validGroup(sourceGroupId) && sourceGroups_[static_cast<size_t>(sourceGroupId)].silenced;
}

// The gain and mute are under the engine's lock: a bring-up on the loader's thread reads them
// to set the new device's listener.
float SDSoundEngine::masterGain() const
{
    std::lock_guard<std::mutex> lock(engineMutex_);
    return masterGainLocked();
}

// While the engine is muted or not functioning, the gain kept aside is reported; otherwise the
// listener's current gain is read from OpenAL.
float SDSoundEngine::masterGainLocked() const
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
    std::lock_guard<std::mutex> lock(engineMutex_);
    // A gain set while muted or not functioning is only stored; unmuting applies it.
    if (mute_ || !functioning_) {
        preMuteGain_ = gain;
        return;
    }
    alListenerf(AL_GAIN, gain);
}

void SDSoundEngine::setMute(bool mute)
{
    std::lock_guard<std::mutex> lock(engineMutex_);
    if (mute == mute_) {
        return;
    }
    // Muting saves the current gain first and sets the listener to 0. The gain is read before
    // mute_ is set, so it comes from the listener when the engine functions. Unmuting restores the
    // saved gain. For example: gain 0.6, mute, setMasterGain(0.8), unmute, and the listener gets
    // 0.8.
    if (mute) {
        preMuteGain_ = masterGainLocked();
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
    // Disabling stops every sound at once. playSound refuses while the engine is disabled, and
    // enabling restarts nothing.
    if (!enabled) {
        stopAllSounds();
    }
}

// Under the engine lock, pan moves the source along x, while pitch and gain map through
// sourceParamName. Returns the OpenAL error of this call only.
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

// Reads without the engine lock; pan is read back as the position's x.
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
    // Initial, stopped and paused all count as not playing; isSourcePaused tells the paused case
    // apart.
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

// Starts the source under the lock. A failure with no current context is posted as a bad context
// after the lock is released, and the error is returned either way.
int SDSoundEngine::playSource(uint32_t sourceName)
{
    const AudioCallScope call;  // what the output's checks find is told after the call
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

// Shared by pause, stop and rewind: applies the OpenAL call under the lock and returns only that
// call's error.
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

// Sets how many times a stopped source plays a buffer. Loops 0 sets the buffer plainly, and n > 0
// queues n + 1 copies. Negative loops, or kMostQueuedPlays and above, set the buffer plainly and
// loop it. For example, loops 2 queues 3 copies, and loops 10000 loops for ever. A playing or
// paused source, or one given a buffer that is not ready, only has its looping changed.
int SDSoundEngine::setSourceLoops(uint32_t sourceName, int soundId, int64_t loops)
{
    std::lock_guard<std::mutex> lock(engineMutex_);
    alGetError();
    ALint state = AL_STOPPED;
    alGetSourcei(sourceName, AL_SOURCE_STATE, &state);
    const bool forEver = loops < 0 || loops >= kMostQueuedPlays;
    if (state != AL_PLAYING && state != AL_PAUSED && validateBufferIdLocked(soundId)) {
        const ALuint bufferName = buffers_[static_cast<size_t>(soundId)].bufferId;
        // Records the attachment on every usable source with this name, so a later unload of the
        // buffer stops it.
        for (SourceRecord& source : sources_) {
            if (source.usable && source.sourceId == sourceName) {
                source.attachedBufferId = bufferName;
                source.attachedSoundId = soundId;
            }
        }
        // Clearing the buffer empties any earlier queue before the new buffer or queue is set.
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

}  // namespace audio
}  // namespace engine
