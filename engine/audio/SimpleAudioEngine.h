#pragma once

namespace engine {
namespace audio {

// The one audio interface the game calls: short effects and one music track. It owns no audio;
// the platform side comes up on the first operation that takes a file name, and until then
// every other operation does nothing (queries answer false, 0 or 0.0). Main thread only.
class SimpleAudioEngine {
public:
    static SimpleAudioEngine* getInstance();
    // Deletes the facade and, when the platform side was started, ends it (SDAudioManager::end,
    // which leaves no thread of the audio running).
    static void end();

    virtual void preloadBackgroundMusic(const char* filePath);
    virtual void playBackgroundMusic(const char* filePath, bool loop = false);
    virtual void stopBackgroundMusic();
    virtual void pauseBackgroundMusic();
    virtual void resumeBackgroundMusic();
    virtual void rewindBackgroundMusic();
    virtual bool willPlayBackgroundMusic();
    virtual bool isBackgroundMusicPlaying();
    virtual float getBackgroundMusicVolume();
    // Clamped to 0..1.
    virtual void setBackgroundMusicVolume(float volume);
    virtual float getEffectsVolume();
    // Clamped to 0..1.
    virtual void setEffectsVolume(float volume);
    // The sound id, or 0xFEEDBAB when nothing was played, 0xFEEDFAC when no source was free.
    virtual unsigned int playEffect(const char* filePath, bool loop = false, float pitch = 1.0f,
                                    float pan = 0.0f, float gain = 1.0f);
    virtual void pauseEffect(unsigned int soundId);
    virtual void pauseAllEffects();
    virtual void resumeEffect(unsigned int soundId);
    virtual void resumeAllEffects();
    virtual void stopEffect(unsigned int soundId);
    virtual void stopAllEffects();
    virtual void preloadEffect(const char* filePath);
    virtual void unloadEffect(const char* filePath);

    virtual ~SimpleAudioEngine();

protected:
    SimpleAudioEngine() = default;
};

}  // namespace audio
}  // namespace engine
