#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/ThreadContext.h"

namespace engine {
namespace audio {

class AudioFileReader;
class SDSoundEngine;

// Plays one music-length file on the sound engine's device, streamed: the file is decoded a
// block at a time into a few small OpenAL buffers queued on a source, and a thread of the
// player's refills them as they are played. Nothing of the file is held beyond those blocks.
//
// The source lives in an OpenAL context of the player's own on the engine's device, so nothing
// the effects do reaches it: the engine's listener gain (the effects volume), its source table
// and groups, and its stop, pause and resume of all sounds each touch the engine's context
// only. Every call on the player's context is made with that context current to the calling
// thread alone (ALC_EXT_thread_local_context, present in every OpenAL Soft since 1.17), so the
// process-wide current context, which is the engine's and which the audio session drops and
// restores, is never disturbed. While the player plays it tells the engine, whose output would
// otherwise rest the device under it.
//
// The thread sleeps while nothing plays; while the file plays it wakes once per buffer's length
// (kBufferSeconds). The frames' thread's only, the engine's calls (releaseDevice, restoreDevice)
// included, apart from the end listener, called on the player's thread, and engineGone, called
// on whichever thread ends the engine.
class LongAudioPlayer {
public:
    static constexpr int kBufferCount = 4;
    static constexpr double kBufferSeconds = 0.25;

    // Null (logged) when the file cannot be opened or plays nothing. onEnd is called on the
    // player's thread when the file has played to its end after its loops, with the number of
    // the play that ended (see play()); never for a stop.
    using EndListener = std::function<void(uint64_t play)>;
    static std::unique_ptr<LongAudioPlayer> open(SDSoundEngine* engine, const std::string& path,
                                                 EndListener onEnd);
    ~LongAudioPlayer();
    LongAudioPlayer(const LongAudioPlayer&) = delete;
    LongAudioPlayer& operator=(const LongAudioPlayer&) = delete;

    // Plays from where it is: where it was paused, or from the start once it was stopped,
    // rewound or has ended. False when it cannot (no audio device).
    bool play();
    // Keeps its place.
    bool pause();
    // Silent, back at the start: the next play starts the file afresh.
    bool stop();
    bool isPlaying() const;
    // The number of the current play: it changes at each stop and at each play that starts the
    // file afresh (not at a play after a pause, nor when the device comes back), so an end
    // reported for an earlier number belongs to a play the caller has since stopped or replaced.
    uint64_t currentPlay() const;

    // Whether the file at its path changed since the player opened it (see
    // AudioFileReader::changedOnDisk); the player reads on from what it opened.
    bool fileChanged() const;

    void setGain(float gain);
    // 0 plays once, n > 0 n + 1 times, -1 for ever; counted from the next start, and for the
    // plays still to come when it plays.
    void setNumberOfLoops(int64_t loops);

    // The engine tells every player on its device, whoever made it (see
    // SDSoundEngine::attachDevicePlayer), and an owner may tell it first.
    // The device is about to go: remembers whether it played and where, and gives back every
    // OpenAL object it holds on the device. Until restoreDevice nothing plays; what is asked of
    // it meanwhile (play, pause, stop) is what holds when the device is back.
    void releaseDevice();
    // The engine's device is back (perhaps another one): the player is made again on it, at
    // the place remembered; it plays again when it played (or was asked to meanwhile) and
    // playAgain is set. Whether it plays. Nothing for a player not released.
    bool restoreDevice(bool playAgain);
    // The engine is going (SDSoundEngine's end, whoever ends it): the player gives back what it
    // held on the device, as for a loss, and lets go of the engine. From then on it plays nothing
    // (play answers false) and touches nothing of the engine, its end included.
    void engineGone();

private:
    enum class State { Ready, Playing, Paused, Ended, Released };

    // A buffer queued on the source, where its first frame is in the file, and the plays
    // still to come after it. wrapAt: the frame within the buffer where the file started
    // again (loopsAfterWrap plays to come after that), or -1.
    struct Queued {
        unsigned int buffer = 0;
        int64_t startFrame = 0;
        int64_t frames = 0;
        int64_t loopsLeft = 0;
        int64_t wrapAt = -1;
        int64_t loopsAfterWrap = 0;
    };

    LongAudioPlayer(SDSoundEngine* engine, std::unique_ptr<AudioFileReader> reader,
                    EndListener onEnd);

    // Under mutex_, with the player's context current to the calling thread.
    bool makeObjectsLocked();  // the context first, which needs a device
    void releaseObjectsLocked();
    void releaseDeviceLocked();
    void clearQueueLocked();
    void rewindFileLocked();
    bool fillLocked(unsigned int buffer);  // false: nothing left to queue
    bool startLocked();
    // Wakes the device, makes the OpenAL objects and starts; fromTheStart rewinds the file first.
    bool wakeAndStartLocked(bool fromTheStart);
    // Refills played buffers; true when the file has played to its end.
    bool serviceLocked();
    // Where the ear is: the file's frame and the plays still to come.
    void placeLocked(int64_t& frame, int64_t& loopsLeft) const;
    void setPlayingLocked(bool playing);
    void run();

    // Weak; null once the engine has gone (engineGone), set under mutex_ so that the player's
    // thread, which uses it under that lock, never meets a freed engine.
    SDSoundEngine* engine_;
    std::unique_ptr<AudioFileReader> reader_;
    EndListener onEnd_;
    int frameBytes_ = 0;
    int frequency_ = 0;
    int format_ = 0;

    mutable std::mutex mutex_;  // guards what follows and every call on the context
    std::condition_variable changed_;
    ThreadContext::Functions threadContext_;
    ALCcontext* context_ = nullptr;  // owned
    unsigned int source_ = 0;
    unsigned int buffers_[kBufferCount] = {};
    std::deque<Queued> queue_;  // in play order
    std::vector<int16_t> block_;  // one buffer's samples
    State state_ = State::Ready;
    State stateBeforeRelease_ = State::Ready;
    int64_t releasedFrame_ = 0;  // where the ear was when the device went
    int64_t releasedLoopsLeft_ = 0;
    int64_t numberOfLoops_ = 0;
    int64_t loopsLeft_ = 0;    // plays to come after the one being read
    int64_t readFrame_ = 0;    // the file's next frame to be read
    bool fileEnded_ = false;   // read to its end, with no plays to come
    float gain_ = 1.0f;
    bool engineToldPlaying_ = false;
    bool lossNoticed_ = false;  // the device was found gone and the engine told
    int64_t lastFrame_ = 0;      // the place at the last refill, while the device was there
    int64_t lastLoopsLeft_ = 0;
    bool stopping_ = false;
    uint64_t play_ = 0;  // see currentPlay()
    std::thread thread_;  // made at the first play
};

}  // namespace audio
}  // namespace engine
