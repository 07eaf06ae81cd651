#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/SDAudioInterruptProtocol.h"

namespace engine {
namespace audio {

class SDSoundSource;

// One file to load into one buffer id, for the asynchronous loader.
struct SDBufferLoadRequest {
    std::string filePath;
    int soundId = 0;
};

// Plays short sounds through OpenAL: owns the device and context, a growable table of buffers,
// a fixed pool of at most 32 sources and the arrangement of those sources into groups. Without
// an audio device it stays silent: plays are refused and loads fail, nothing crashes.
// Used from the main thread; buffer loads (also from the loader thread) hold the buffer lock.
class SDSoundEngine : public SDAudioInterruptProtocol {
public:
    // Sound ids that are no source name: nothing was played, or no source could be had.
    static constexpr uint32_t kSDPlayRefused = 0xFEEDBAB;
    static constexpr uint32_t kSDNoSource = 0xFEEDFAC;
    static constexpr int kMaxSources = 32;
    static constexpr int kInitialBufferTotal = 64;
    static constexpr int kBufferGrowth = 16;              // records added at a time
    static constexpr float kDefaultMixerRate = 44100.0f;  // in Hz

    // Brings OpenAL up once; a failed bring-up leaves an engine that is not functioning.
    SDSoundEngine();
    ~SDSoundEngine() override;
    SDSoundEngine(const SDSoundEngine&) = delete;
    SDSoundEngine& operator=(const SDSoundEngine&) = delete;

    // The mixer rate (Hz) used by engines brought up afterwards.
    static void setMixerSampleRate(float rate);
    // Starts opening the audio device and making its context on a thread of its own, at the
    // mixer rate of the moment; the next engine made takes them (waiting for the thread if it
    // has not finished) instead of opening the device itself. Opening a device can take tens
    // of milliseconds, which a program can spend drawing its first frames. Once per process;
    // what no engine takes is closed at exit.
    static void openDeviceAhead();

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
    // Enabled groups play; disabling one stops its sources and refuses plays into it.
    void setSourceGroupEnabled(int sourceGroupId, bool enabled);
    bool sourceGroupEnabled(int sourceGroupId) const;
    uint64_t sourceGroupTotal() const { return sourceGroups_.size(); }

    // The listener gain; while muted, the gain that unmuting restores.
    float masterGain() const;
    void setMasterGain(float gain);
    bool mute() const override { return mute_; }
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;

    int lastErrorCode() const { return lastErrorCode_; }
    bool functioning() const { return functioning_; }
    bool getGainWorks() const { return getGainWorks_; }
    int sourceTotal() const { return sourceTotal_; }
    float asynchLoadProgress() const { return asynchLoadProgress_; }
    void setAsynchLoadProgress(float progress) { asynchLoadProgress_ = progress; }

    // The audio session's hooks: whether any OpenAL context is current, dropping the current
    // one, and making this engine's context current again.
    static bool isAnyContextCurrent();
    static void releaseCurrentContext();
    bool restoreContext();

    // Whether the device's mixer is stopped now because nothing plays (false where OpenAL
    // cannot pause the device: the mixer then always runs). The next sound starts it again.
    bool outputPaused() const;

private:
    friend class SDSoundSource;

    struct Native;  // device and context; see SDSoundEngine.cpp

    struct BufferRecord {
        uint32_t bufferId = 0;
        int32_t bufferState = 0;  // kBufferEmpty, kBufferReady or kBufferFailed
        int32_t format = 0;
        int32_t sizeInBytes = 0;
        int32_t frequencyInHz = 0;
    };
    struct SourceRecord {
        bool usable = false;
        uint32_t sourceId = 0;
        uint32_t attachedBufferId = 0;  // OpenAL name; 0 when detached
    };
    struct SourceGroup {
        int32_t nextIndex = 0;
        int32_t currentIndex = 0;
        bool silenced = false;
        bool nonInterruptible = false;
        std::vector<int32_t> sourceStatuses;  // source index << 1, bit 0 = locked
    };

    enum class SourceParam { Pitch, Gain, Pan };

    bool lazyInitOpenAL();
    bool initOpenAL();
    void shutDownOpenAL();
    bool generateBuffers(size_t first, size_t end);  // under bufferMutex_
    void generateSources();

    bool validGroup(int sourceGroupId) const;
    uint32_t sourceIndexForSourceGroup(int sourceGroupId);
    void lockSource(int sourceIndex, bool lock);
    bool soundSourceAttachToBuffer(int sourceIndex, int soundId);
    void soundSourcePreRelease(int sourceIndex);
    bool unloadBufferLocked(int soundId);
    // Starts a source, the mixer first; the caller reads the OpenAL error.
    void startSourceLocked(uint32_t sourceName);
    // After anything that may have changed what plays: the mixer stops when nothing does.
    void reviewOutputLocked();
    double secondsUntilQuietLocked() const;
    bool validateBufferIdLocked(int soundId) const;

    // Per-source calls for SDSoundSource; each returns the OpenAL error it left (0 for none).
    // Those that can change what plays take the buffer lock and review the output.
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

    std::unique_ptr<Native> native_;     // owned
    std::vector<BufferRecord> buffers_;  // guarded by bufferMutex_
    std::vector<SourceRecord> sources_ = std::vector<SourceRecord>(kMaxSources);
    std::vector<SourceGroup> sourceGroups_;
    float preMuteGain_ = 1.0f;
    // Serialises loads; guards buffers_, attachments, and starting and stopping sources against
    // the output's review.
    mutable std::mutex bufferMutex_;
    std::mutex asynchMutex_;                  // serialises starting asynchronous loads
    std::vector<std::thread> loaderThreads_;  // joined by the destructor
    bool mute_ = false;
    bool enabled_ = true;
    std::atomic<int> lastErrorCode_{0};  // also written by the loader thread
    bool functioning_ = false;
    std::atomic<float> asynchLoadProgress_{0.0f};
    bool getGainWorks_ = false;
    int sourceTotal_ = 0;
};

}  // namespace audio
}  // namespace engine
