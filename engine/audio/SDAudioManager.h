#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioNotifications.h"
#include "engine/audio/AudioSession.h"
#include "engine/audio/SDLongAudioSource.h"

namespace engine {
namespace audio {

class SDBufferManager;
class SDSoundEngine;

// The process-wide owner of the audio set-up: the session category, the sound engine and two
// long-audio channels (channel 0 is the background music), each a player of its own beside the
// effects. Runs on the thread that runs the frames, except the class operations, which any
// thread may call and one lock serialises (a manager one of them returns is still the frames'
// thread's to use). The session's interruptions, the notice of a sound started without a
// context and the background music's end reach it on that thread (through the director's
// scheduler; see performOnFramesThread); its completion listener may play the next track, or
// end the manager.
class SDAudioManager : public SDLongAudioSourceDelegate {
public:
    enum Mode { kModeSoloAmbient = 1, kModeAmbient = 2, kModePlayback = 3, kModePlayAndRecord = 4 };
    enum State { kStateNotInitialised = 0, kStateInitialising = 1, kStateInitialised = 2 };
    enum ResignBehavior { kResignNothing = 0, kResignPause = 1, kResignStop = 2 };
    static constexpr int kChannelCount = 2;
    static constexpr int kBackgroundMusicChannel = 0;

    // Posts kSDNAudioManagerInitialised on the calling thread when it makes the manager; null
    // when a listener of that notice ended it at once.
    static SDAudioManager* sharedManager();
    // The shared manager when one exists now (made and not ended), else null; makes none.
    static SDAudioManager* sharedManagerIfExists();
    static int sharedManagerState();
    static void configure(int mode);
    // Creates the manager on a thread of its own; the next sharedManager or end waits for it.
    // kSDNAudioManagerInitialised then reaches its listeners on the frames' thread while a
    // director runs, else on that thread; a listener may end the manager either way (on that
    // thread only while nothing else uses the audio: see postFromAudioThread).
    static void initAsynchronously(int mode);
    // Ends the shared manager and every thread the audio started, and returns once they are
    // over: the initialiser is waited for; the sound engine's end waits for its asynchronous
    // loaders and its output's watcher; the channels' players end with their refill threads;
    // players a caller still holds let go of the device and of the engine, and their threads
    // have nothing left to do; the device opened ahead and not taken is closed, its thread
    // waited for. A report one of those threads handed over before (or is handing over as
    // this runs) reaches only a listener whose owner still lives: it runs on the frames'
    // thread, or is refused there as moot while a director ends. The next sharedManager, or a
    // facade call naming a file, brings the audio up again. The director's end calls it once
    // it takes no more work from other threads; the frames' thread calls it, or a listener on
    // an audio thread where no director runs.
    static void end();
    // A manager of its own; while the shared one exists, a second instance is refused (null)
    // as the programming error it is.
    static std::unique_ptr<SDAudioManager> alloc(int mode);

    ~SDAudioManager() override;
    SDAudioManager(const SDAudioManager&) = delete;
    SDAudioManager& operator=(const SDAudioManager&) = delete;

    void setMode(int mode);
    bool audioSessionSetCategory(AudioSession::Category category);
    bool audioSessionSetActive(bool active);
    bool isOtherAudioPlaying() const;
    bool isDeviceMuted() const;

    SDSoundEngine* soundEngine() const { return soundEngine_.get(); }
    // The one buffer manager of the sound engine, shared by everything that plays effects so
    // that buffer ids are handed out once.
    SDBufferManager* bufferManager() const { return bufferManager_.get(); }
    SDLongAudioSource* backgroundMusic() const { return backgroundMusic_; }
    bool willPlayBackgroundMusic() const { return willPlayBackgroundMusic_; }
    SDLongAudioSource* audioSourceForChannel(int channel) const;
    SDLongAudioSource* audioSourceLoad(const std::string& path, int channel);

    void preloadBackgroundMusic(const std::string& path);
    void playBackgroundMusic(const std::string& path, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying() const;

    bool mute() const { return mute_; }
    void setMute(bool mute);
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);

    using CompletionListener = void (*)(void* listener);
    void setBackgroundMusicCompletionListener(void* listener, CompletionListener selector);
    void sdAudioSourceDidFinishPlaying(SDLongAudioSource* source) override;

    void setResignBehavior(int behavior, bool autoHandle);
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationWillTerminate();

    // The session's interruption report: type 1 began, 0 ended. Observed from the start; the
    // sound engine posts it on the frames' thread when the output device goes away (before it
    // closes the device, so the channels let go first) and when one opens again.
    void handleInterruption(bool hasUserInfo, int type);
    void audioSessionInterrupted();
    // False when the session could not be activated again; the manager then stays
    // interrupted, so a later attempt can try again.
    bool audioSessionResumed();
    void badAlContextHandler();

    bool interrupted() const { return interrupted_; }
    bool audioSessionActive() const { return audioSessionActive_; }
    int mode() const { return mode_; }

private:
    explicit SDAudioManager(int mode);

    AudioLifeline lifeline_;  // tells a call whether a hook it called ended the manager
    std::unique_ptr<SDSoundEngine> soundEngine_;      // owned
    std::unique_ptr<SDBufferManager> bufferManager_;  // owned
    std::vector<std::unique_ptr<SDLongAudioSource>> audioSourceChannels_;
    SDLongAudioSource* backgroundMusic_ = nullptr;  // weak: channel 0
    AudioSession::Category audioSessionCategory_ = AudioSession::Category::Ambient;
    int mode_ = kModeAmbient;
    CompletionListener backgroundMusicCompletionSelector_ = nullptr;
    void* backgroundMusicCompletionListener_ = nullptr;  // weak: not retained
    bool willPlayBackgroundMusic_ = false;
    bool mute_ = false;
    bool resigned_ = false;
    bool interrupted_ = false;
    bool audioSessionActive_ = false;
    bool enabled_ = true;
    bool isObservingAppEvents_ = false;
    int resignBehavior_ = kResignNothing;
};

}  // namespace audio
}  // namespace engine
