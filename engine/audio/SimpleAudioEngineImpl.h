#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine {
namespace audio {

class SDAudioManager;
class SDBufferManager;
class SDSoundEngine;
class SDSoundSource;

// The platform side of the audio facade: drives the audio manager (music, session) and the
// sound engine with its buffer manager (effects). One instance, made on first use.
//
// It keeps no pointer into the audio: a listener the audio calls (the music's end, a notice)
// may end the audio manager, and every call then works on the manager that exists at that
// moment. A call that names a file brings a manager up when none exists, as the first one did
// (with the mute and enabled switches set here); any other call without one does nothing but
// say so in the log, and the queries answer false or 0.
class SimpleAudioEngineImpl {
public:
    static SimpleAudioEngineImpl* sharedEngine();
    // Releases the instance and the audio manager; the next sharedEngine starts afresh.
    static void end();
    // An engine of its own; while the shared one exists, a second instance is refused (null)
    // as the programming error it is.
    static std::unique_ptr<SimpleAudioEngineImpl> alloc();
    ~SimpleAudioEngineImpl();

    void preloadBackgroundMusic(const std::string& filePath);
    void playBackgroundMusic(const std::string& filePath, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    bool willPlayBackgroundMusic() const;
    float backgroundMusicVolume() const;
    void setBackgroundMusicVolume(float volume);

    float effectsVolume() const;
    void setEffectsVolume(float volume);
    uint32_t playEffect(const std::string& filePath, bool loop, float pitch = 1.0f,
                        float pan = 0.0f, float gain = 1.0f);
    void stopEffect(uint32_t soundId);
    void pauseEffect(uint32_t soundId);
    void resumeEffect(uint32_t soundId);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    void preloadEffect(const std::string& filePath);
    void unloadEffect(const std::string& filePath);
    // A source of the effects' group reserved for the file's buffer (loaded when absent), for a
    // caller that drives the sound itself; null when the file does not load or no source is
    // free.
    std::shared_ptr<SDSoundSource> soundSourceForFile(const std::string& filePath);

    bool mute() const { return mute_; }
    void setMute(bool mute);
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);

    // The sound engine of the manager that exists now; null when there is none.
    SDSoundEngine* soundEngine() const;

private:
    SimpleAudioEngineImpl();
    static std::unique_ptr<SimpleAudioEngineImpl> allocLocked();  // under the class lock

    // For a call that names a file: the manager that exists, or one brought up now; null
    // (logged) only when a listener of its making ended it at once.
    SDAudioManager* startedManager(const char* operation);
    // For any other call: the manager that exists, or null (logged).
    SDAudioManager* runningManager(const char* operation) const;

    bool mute_ = false;
    bool enabled_ = true;
};

}  // namespace audio
}  // namespace engine
