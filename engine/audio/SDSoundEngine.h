#pragma once

#include <AL/alc.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioNotifications.h"
#include "engine/audio/SDAudioInterruptProtocol.h"

namespace engine {
class Scheduler;
namespace audio {

class LongAudioPlayer;
class SDSoundSource;

// One file to load into one buffer id, for the asynchronous loader.
struct SDBufferLoadRequest {
    std::string filePath;
    int soundId = 0;
};

// Plays short sounds through OpenAL: owns the device and context, a growable table of buffers,
// a fixed pool of at most 32 sources and the arrangement of those sources into groups. Without
// an audio device it stays silent: plays are refused and loads fail, nothing crashes, and each
// later load tries once to bring the device up.
// Threads: every call is for the thread that runs the frames (the director's; without one, the
// thread that drives the audio), except loads (loadBuffer, loadBufferFromData), which the
// asynchronous loader makes too; setDevicePlayerPlaying, deviceConnected and noticeOutputLost,
// which the long-audio players and the output's watcher make from their threads; and
// asynchLoadProgress, lastErrorCode and a reserved source's release (SDSoundSource), from any
// thread. A load on the loader's thread may bring the device up (the engine had none yet), so
// what a bring-up reads or sets (the gain and mute, the sources and groups, the context, the
// output's rest) is under the engine's lock on the frames' thread too. The engine's lock
// serialises buffer loads and the buffer table, choosing, reserving, releasing, attaching,
// starting and stopping sources, the source groups, the gain and mute, and the output's
// review. The engine is made and ended on the frames' thread, or ended by a listener on the
// loader's thread where no director runs, and then only while nothing else uses it. The
// notice of a sound started without a context (kSDNBadAlContext) reaches its listeners on the
// frames' thread, after the failed call has returned.
class SDSoundEngine : public SDAudioInterruptProtocol {
public:
    // Sound ids that are no source name: nothing was played, or no source could be had.
    static constexpr uint32_t kSDPlayRefused = 0xFEEDBAB;
    static constexpr uint32_t kSDNoSource = 0xFEEDFAC;
    static constexpr int kMaxSources = 32;
    static constexpr int kInitialBufferTotal = 64;
    static constexpr int kBufferGrowth = 16;              // records added at a time
    static constexpr float kDefaultMixerRate = 44100.0f;  // in Hz

    // Brings OpenAL up; a failed bring-up leaves an engine that is not functioning until a
    // later load brings it up.
    SDSoundEngine();
    // Waits for its asynchronous loaders and its output's watcher; every player on the device
    // lets go of it and of the engine (LongAudioPlayer::engineGone) before the device closes.
    ~SDSoundEngine() override;
    SDSoundEngine(const SDSoundEngine&) = delete;
    SDSoundEngine& operator=(const SDSoundEngine&) = delete;

    // The mixer rate (Hz) used by engines brought up afterwards.
    static void setMixerSampleRate(float rate);
    // Starts opening the audio device and making its context on a thread of its own, at the
    // mixer rate of the moment; the next engine made takes them (waiting for the thread if it
    // has not finished) instead of opening the device itself. Opening a device can take tens
    // of milliseconds, which a program can spend drawing its first frames. Once per process;
    // what no engine takes is closed at exit, or by closeDeviceAhead.
    static void openDeviceAhead();
    // Waits for that thread and closes what it opened that no engine took: the audio's end
    // (SDAudioManager::end) leaves no thread of the audio running. An engine made afterwards
    // opens its own device.
    static void closeDeviceAhead();

    // Buffers.
    bool loadBuffer(int soundId, const std::string& filePath);
    bool loadBufferFromData(int soundId, const void* soundData, int format, int size, int freq);
    void loadBuffersAsynchronously(const std::vector<SDBufferLoadRequest>& requests);
    bool unloadBuffer(int soundId);
    bool validateBufferId(int soundId) const;
    float bufferDurationInSeconds(int soundId) const;  // -1 for an invalid id
    int bufferSizeInBytes(int soundId) const;
    int bufferFrequencyInHertz(int soundId) const;
    int bufferTotal() const;

    // Playing. The result of playSound is the OpenAL source name (the sound id that stop,
    // pause and resume take) or one of the reserved results.
    uint32_t playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain,
                       bool loop);
    // Reserves a source of the group with the buffer attached; null when none can be had.
    std::shared_ptr<SDSoundSource> soundSourceForSound(int soundId, int sourceGroupId);
    void stopSound(uint32_t sourceName);
    void pauseSound(uint32_t sourceName);
    void resumeSound(uint32_t sourceName);
    void stopAllSounds();
    void pauseAllSounds();
    void resumeAllSounds();
    void stopSourceGroup(int sourceGroupId);

    // Source groups: each definition is the number of sources of one group, taken from the
    // source table in order. Refused (groups unchanged) when a group would be empty or the
    // sizes add up to more than sourceTotal().
    bool defineSourceGroups(const std::vector<int>& definitions);
    bool defineSourceGroups(const int* definitions, int total);
    void setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible);
    // The flag switches a group's silence: true stops its sources and refuses plays into it,
    // false lets it play again. sourceGroupEnabled answers that flag (false for an invalid id).
    void setSourceGroupEnabled(int sourceGroupId, bool enabled);
    bool sourceGroupEnabled(int sourceGroupId) const;
    uint64_t sourceGroupTotal() const;

    // The listener gain; while muted, the gain that unmuting restores.
    float masterGain() const;
    void setMasterGain(float gain);
    bool mute() const override { return mute_; }
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;

    // The OpenAL context the engine plays through; null while it has no device.
    ALCcontext* openALContext() const;
    int lastErrorCode() const { return lastErrorCode_; }
    bool functioning() const { return functioning_; }
    bool getGainWorks() const;
    int sourceTotal() const;
    float asynchLoadProgress() const { return asynchLoadProgress_; }
    void setAsynchLoadProgress(float progress) { asynchLoadProgress_ = progress; }

    // The audio session's hooks: whether any OpenAL context is current, dropping the current
    // one, and making this engine's context current again.
    static bool isAnyContextCurrent();
    static void releaseCurrentContext();
    bool restoreContext();

    // The output device going away and coming back (a headset pulled out and plugged in, the
    // sound server restarting) is the audio session's interruption on this desktop. The engine
    // finds the device gone on the output's watcher (while the mixer runs) or at the next play
    // or load, and then, on the frames' thread: posts the interruption's beginning
    // (kSDNAudioSessionInterruption, kInterruptionBegan) so that its listeners let go of what
    // plays, closes the device, and tries to open one again, at once, at plays and loads, and
    // every kReopenSeconds on the director's scheduler. Once one opens it brings back the
    // context, the sources (same indices and groups, reserved ones still reserved), the
    // buffers (refilled from their files, or from a copy of the data given to
    // loadBufferFromData), the gain and mute, the reserved sources as they were (buffer, pitch,
    // gain, looping, place), and posts the interruption's end (kInterruptionEnded). Sounds cut
    // off by the loss stay stopped. Every player on the device (LongAudioPlayer, whoever made
    // it) gives back what it held there before the device closes, and is made again on the new
    // one after the interruption's end was told, playing on if it played, unless its owner has
    // seen to it meanwhile. A load meeting a lost device is kept, logged, and done when the
    // device is back.
    static constexpr double kReopenSeconds = 2.0;
    // Whether the device went away and none has been opened since.
    bool outputLost() const { return outputLost_; }
    // On the frames' thread: finds out whether the device went away (it is then closed on that
    // thread, outside this call: at the end of the tick, or at once without a director), and
    // tries to open one again while it is lost (at most every kReopenAttemptSeconds). Plays
    // and loads call it.
    void keepOutput();
    static constexpr double kReopenAttemptSeconds = 0.5;
    // Before a play or load on the frames' thread: keepOutput, and, while the engine never had
    // a device (not one lost), one attempt to bring it up, logged when it fails. Whether the
    // engine has its device now.
    bool prepareOutput();

    // The engine's audio device; null while the engine is not functioning. Players of their own
    // (the long-audio channels) open contexts of their own on it.
    ALCdevice* openALDevice() const;
    // Such a player tells whether it plays: while one does, the device's mixer runs (started
    // again at once if it rested); once none does, it comes to rest as after the last sound.
    void setDevicePlayerPlaying(const void* player, bool playing);
    // Whether the device is still there. Such a player, whose sounds the engine does not
    // watch, finds the device gone itself and tells the engine (from any thread), which then
    // handles the loss on the frames' thread as when it finds it itself.
    bool deviceConnected() const;
    void noticeOutputLost();
    // Such a player is told when the device goes (LongAudioPlayer::releaseDevice) and when one
    // is back (LongAudioPlayer::restoreDevice) for as long as it is attached: from its making
    // to its end.
    // When the engine ends, every player still attached is told (LongAudioPlayer::engineGone)
    // and detached.
    void attachDevicePlayer(LongAudioPlayer* player);
    void detachDevicePlayer(LongAudioPlayer* player);
    // Answers, when called later on the frames' thread, whether the engine still lives: for what
    // a caller holds that was made on it (a reserved source, a long source), which a listener
    // ending the audio may leave behind.
    std::function<bool()> lifeline() const { return lifeline_.pulse(); }

    // Whether the device's mixer is stopped now because nothing has played for a few seconds
    // (false where OpenAL cannot pause the device: the mixer then always runs). The next sound
    // starts it again.
    bool outputPaused() const;
    // Seconds until the mixer stops if nothing starts meanwhile: 0 once stopped, infinity while
    // a sound without a known end plays or where the device cannot be paused.
    double outputSecondsUntilRest() const;

private:
    friend class SDSoundSource;

    struct Native;  // device and context; see SDSoundEngineDevice.cpp

    struct BufferRecord {
        uint32_t bufferId = 0;
        int32_t bufferState = 0;  // kBufferEmpty, kBufferReady or kBufferFailed
        int32_t format = 0;
        int32_t sizeInBytes = 0;
        int32_t frequencyInHz = 0;
        // What refills the buffer on a new device: its file, or else a copy of its data.
        std::string refillPath;
        std::vector<uint8_t> refillData;
    };
    struct SourceRecord {
        bool usable = false;
        uint32_t sourceId = 0;
        uint32_t attachedBufferId = 0;  // OpenAL name; 0 when detached
        int attachedSoundId = -1;       // the buffer record attached; -1 when detached
        // A reserved source's settings, kept across a lost device.
        struct Kept {
            bool valid = false;
            float pitch = 1.0f;
            float gain = 1.0f;
            float position[3] = {0.0f, 0.0f, 0.0f};
            int looping = 0;
            int queued = 0;  // copies of the buffer queued (a count of plays)
        } kept;
    };
    struct SourceGroup {
        int32_t nextIndex = 0;
        int32_t currentIndex = 0;
        bool silenced = false;
        bool nonInterruptible = false;
        std::vector<int32_t> sourceStatuses;  // source index << 1, bit 0 = locked
    };

    enum class SourceParam { Pitch, Gain, Pan };

    // The device's lifetime (SDSoundEngineDevice.cpp).
    // The calling thread is one of the engine's own (the asynchronous loader, the output's
    // watcher), which never close or open the device.
    static void markEngineThread();
    bool lazyInitOpenAL();  // one attempt while not functioning
    bool initOpenAL();
    void shutDownOpenAL();
    void generateSources();
    void refillBuffersLocked();  // a new device's buffers take what the old ones held
    void closeLostOutput();  // frames' thread
    bool reopenOutput();     // frames' thread
    void outputBack();       // frames' thread, after a reopening: tells the listeners, then players
    void scheduleReopening();
    void unscheduleReopening();

    // Buffers, sources and groups (SDSoundEngine.cpp).
    bool generateBuffers(size_t first, size_t end);  // under engineMutex_
    // Under engineMutex_: the record's OpenAL buffer takes the data (see loadBufferFromData).
    bool fillBufferLocked(int soundId, const void* soundData, int format, int size, int freq);
    uint32_t sourceNameAt(int sourceIndex) const { return sources_[sourceIndex].sourceId; }

    bool validGroup(int sourceGroupId) const;
    void keepOrResetSourceGroupsLocked();  // after a bring-up, under engineMutex_
    bool sourceReservedLocked(int sourceIndex) const;
    // Under engineMutex_: the reserved sources' settings kept before the device closes, and
    // given back to the new device's sources.
    void keepReservedSourcesLocked();
    void restoreReservedSourcesLocked();
    // Under engineMutex_, while the device is lost: the record is filled once it is back.
    void keepLoadForReturnLocked(int soundId, const std::string& filePath, const void* soundData,
                                 int format, int size, int freq);
    uint32_t sourceIndexForSourceGroup(int sourceGroupId);
    void lockSource(int sourceIndex, bool lock);
    void lockSourceLocked(int sourceIndex, bool lock);  // under engineMutex_
    bool soundSourceAttachToBuffer(int sourceIndex, int soundId);
    void soundSourcePreRelease(int sourceIndex);
    bool unloadBufferLocked(int soundId);
    // Starts a source, the mixer first; the caller reads the OpenAL error.
    void startSourceLocked(uint32_t sourceName);
    // After anything that may have changed what plays: the mixer stops when nothing has
    // played for a while.
    void reviewOutputLocked();
    // Seconds until every playing sound has ended (see AudioOutputPause::Outlook).
    double untilQuietLocked() const;
    // On the watcher's thread, at the output's deadline: notices a lost device, then reviews.
    void outputDeadline();
    bool validateBufferIdLocked(int soundId) const;
    float masterGainLocked() const;

    // Per-source calls for SDSoundSource; each returns the OpenAL error it left (0 for none).
    // Those that can change what plays take the engine's lock and review the output.
    int setSourceParam(uint32_t sourceName, SourceParam param, float value);
    int getSourceParam(uint32_t sourceName, SourceParam param, float& value) const;
    int setSourceLooping(uint32_t sourceName, bool looping);
    int getSourceLooping(uint32_t sourceName, bool& looping) const;
    bool isSourcePlaying(uint32_t sourceName) const;
    bool isSourcePaused(uint32_t sourceName) const;
    int playSource(uint32_t sourceName);
    int pauseSource(uint32_t sourceName);
    int stopSource(uint32_t sourceName);
    int rewindSource(uint32_t sourceName);
    // One of OpenAL's stopping calls (stop, pause, rewind) on one source.
    int changeSource(uint32_t sourceName, void (*change)(unsigned int));
    // 0 plays the attached buffer once, n > 0 n + 1 times, -1 for ever. While the source plays
    // or is paused only "for ever" can be switched; the count takes effect at the next start.
    int setSourceLoops(uint32_t sourceName, int soundId, int64_t loops);

    std::unique_ptr<Native> native_;     // owned
    std::vector<BufferRecord> buffers_;  // guarded by engineMutex_
    std::vector<SourceRecord> sources_ = std::vector<SourceRecord>(kMaxSources);
    std::vector<SourceGroup> sourceGroups_;
    std::vector<const void*> devicePlayers_;  // playing; guarded by engineMutex_
    // Every player on the device, playing or not. Taken before a player's own lock, which is
    // taken before the engine's.
    std::mutex attachedPlayersMutex_;
    std::vector<LongAudioPlayer*> attachedPlayers_;
    float preMuteGain_ = 1.0f;
    // The engine's lock: serialises loads; guards buffers_, the sources' attachments, and
    // starting and stopping sources against the output's review.
    mutable std::mutex engineMutex_;
    std::mutex bringUpMutex_;  // one bring-up at a time (the loader's thread loads too)
    std::mutex asynchMutex_;                  // serialises starting asynchronous loads
    std::vector<std::thread> loaderThreads_;  // joined by the destructor
    bool mute_ = false;
    bool enabled_ = true;
    std::atomic<int> lastErrorCode_{0};  // also written by the loader thread
    // Set once a bring-up has finished; what the bring-up writes (the source table, the groups)
    // is read by other threads only after they saw it true.
    std::atomic<bool> functioning_{false};
    std::atomic<float> asynchLoadProgress_{0.0f};
    bool getGainWorks_ = false;
    int sourceTotal_ = 0;
    // The device went away: closed, and not yet opened again. Read by the loader's thread,
    // which leaves opening it again to the frames' thread.
    std::atomic<bool> outputLost_{false};
    std::atomic<bool> lossReported_{false};  // the watcher has sent the loss on
    std::chrono::steady_clock::time_point lastReopenAttempt_;
    Scheduler* reopenScheduler_ = nullptr;  // retained while reopening is scheduled on it
    AudioLifeline lifeline_;  // guards what the watcher sends to the frames' thread
};

}  // namespace audio
}  // namespace engine
