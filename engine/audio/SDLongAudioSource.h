#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/SDAudioInterruptProtocol.h"

namespace engine {
namespace audio {

class SDBufferManager;
class SDLongAudioSource;
class SDSoundEngine;
class SDSoundSource;

class SDLongAudioSourceDelegate {
public:
    virtual ~SDLongAudioSourceDelegate() = default;
    virtual void sdAudioSourceDidFinishPlaying(SDLongAudioSource*) {}
    virtual void sdAudioSourceFileDidChange(SDLongAudioSource*) {}
};

// A channel for a music-length file: one wave file held in an engine buffer and played on a
// source it keeps reserved (its player). A file that cannot be opened leaves the channel without
// a player; every call then does nothing and isPlaying answers false.
//
// The end of playback is reported to the delegate on the sound engine's watcher thread, once
// per start that plays to the end (a stop reports nothing); a delegate that touches anything
// of the main thread hands the report over to it.
class SDLongAudioSource : public SDAudioInterruptProtocol, public SDAudioTransportProtocol {
public:
    SDLongAudioSource(SDSoundEngine* engine, SDBufferManager* buffers);
    ~SDLongAudioSource() override;

    // Loading the loaded file again leaves it paused at its start.
    void load(const std::string& path);
    bool play() override;
    bool stop() override;
    bool pause() override;
    bool rewind() override;
    void resume();
    bool isPlaying() const;

    void setVolume(float volume);
    float volume() const { return volume_; }
    bool mute() const override { return mute_; }
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;
    // 0 plays once, n > 0 n + 1 times, -1 for ever.
    void setNumberOfLoops(int64_t loops);
    int64_t numberOfLoops() const { return numberOfLoops_; }

    bool paused() const { return paused_; }
    bool stopped() const { return stopped_; }
    bool systemPaused() const { return systemPaused_; }
    void setSystemPaused(bool systemPaused) { systemPaused_ = systemPaused; }
    bool backgroundMusic() const { return backgroundMusic_; }
    void setBackgroundMusic(bool backgroundMusic) { backgroundMusic_ = backgroundMusic; }
    SDLongAudioSourceDelegate* delegate() const { return delegate_; }
    void setDelegate(SDLongAudioSourceDelegate* delegate) { delegate_ = delegate; }
    const std::string& audioSourceFilePath() const { return audioSourceFilePath_; }
    bool hasPlayer() const { return player_ != nullptr; }
    int state() const { return state_; }

    // The audio session's interruption, as the player meets it: a playing player is paused
    // when it begins; when it ends, such a player plays again, unless the channel is the
    // background music and the manager does not play background music.
    void audioPlayerBeginInterruption();
    void audioPlayerEndInterruption(bool willPlayBackgroundMusic);

private:
    void releasePlayer();
    void applyVolume();
    void audioPlayerDidFinishPlaying();

    SDSoundEngine* engine_;                  // weak: the audio manager owns both
    SDBufferManager* buffers_;               // weak: likewise
    std::shared_ptr<SDSoundSource> player_;  // owned; null without a loaded file
    std::string audioSourceFilePath_;
    int64_t numberOfLoops_ = 0;
    float volume_ = 1.0f;
    SDLongAudioSourceDelegate* delegate_ = nullptr;  // weak: the delegate outlives the channel
    bool mute_ = false;
    bool enabled_ = true;
    bool backgroundMusic_ = false;
    bool paused_ = false;
    bool stopped_ = false;
    bool systemPaused_ = false;
    bool interruptedWhilePlaying_ = false;
    int state_ = 0;  // 0 nothing loaded, 1 loaded
};

}  // namespace audio
}  // namespace engine
