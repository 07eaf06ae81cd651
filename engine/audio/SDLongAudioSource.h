#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/AudioNotifications.h"
#include "engine/audio/SDAudioInterruptProtocol.h"

namespace engine {
namespace audio {

class LongAudioPlayer;
class SDLongAudioSource;
class SDSoundEngine;

class SDLongAudioSourceDelegate {
public:
    virtual ~SDLongAudioSourceDelegate() = default;
    virtual void sdAudioSourceDidFinishPlaying(SDLongAudioSource*) {}
    virtual void sdAudioSourceFileDidChange(SDLongAudioSource*) {}
};

// A channel for a music-length file of any format the file reader decodes (WAV, Ogg Vorbis,
// MP3, FLAC ...), streamed by a player of its own (LongAudioPlayer) on the sound engine's
// device: nothing done to the effects (their volume, stopping, pausing or resuming them all,
// source groups) reaches it. A file that cannot be opened leaves the channel without a player;
// every call then does nothing and isPlaying answers false. The frames' thread's only: its
// player's thread reaches it only through the reports it hands over.
//
// The end of playback (after the loops) is reported to the delegate on the thread that runs the
// frames, at the end of a tick of the running director's scheduler (performOnFramesThread),
// once per start that plays to the end; a stop reports nothing, nor a start that failed.
// Without a director there is no frame loop to report on, and the end is not reported. A
// report belongs to the play that ended: one whose channel is gone by then is dropped, and so is
// one whose play the caller has since stopped or replaced (a stop, a load of another file, a
// play that starts the file afresh), even in the same tick. The delegate may load, play or
// delete the channel, or end the audio manager, from inside it. The delegate is told of a new
// file (sdAudioSourceFileDidChange) once the load is over, and may do the same there.
// A channel the caller made may outlive the engine (a listener ending the audio): its player
// let go of the device and of the engine then, and a later load makes none.
class SDLongAudioSource : public SDAudioInterruptProtocol, public SDAudioTransportProtocol {
public:
    explicit SDLongAudioSource(SDSoundEngine* engine);
    ~SDLongAudioSource() override;

    // Loading the loaded file again leaves it paused at its start. A file that could not be
    // opened, or that changed on disk since it was (another length or format, say), is opened
    // afresh, as another file would be.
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

    // The audio session's interruption, as the player meets it: when it begins (before the
    // engine's device closes) the player remembers whether it played and where and gives back
    // everything it held on the device; when it ends (the engine's device open again) it is made
    // again there, and one that played, or was played meanwhile, plays on from its place, unless
    // the channel is the background music and the manager does not play background music. A
    // channel nobody tells (one the caller made) is told by the engine itself, which tells
    // every player on its device.
    void audioPlayerBeginInterruption();
    void audioPlayerEndInterruption(bool willPlayBackgroundMusic);

private:
    void applyVolume();
    // On the player's thread: hands the report of the player's play to the frames' thread.
    void playerDidFinish(uint64_t player, uint64_t play);
    void audioPlayerDidFinishPlaying(uint64_t player, uint64_t play);

    SDSoundEngine* engine_;  // weak: the audio manager owns both, or the caller holds the channel
    std::function<bool()> engineLives_;  // the engine's lifeline
    AudioLifeline lifeline_;  // reports queued for the frames' thread reach a living channel only
    std::unique_ptr<LongAudioPlayer> player_;  // owned; null without a loaded file
    uint64_t playerNumber_ = 0;  // counts the players made, to tell their reports apart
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
    int state_ = 0;  // 0 nothing loaded, 1 loaded
};

}  // namespace audio
}  // namespace engine
