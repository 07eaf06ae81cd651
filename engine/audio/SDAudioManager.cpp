/*
 * Holds the process's single audio manager, made on demand by sharedManager or on a thread by
 * initAsynchronously, and ended by end, all under one recursive class lock. The manager builds the
 * sound engine, the buffer manager and a fixed set of long-audio channels, one of them background
 * music. It routes session interruptions, app activity notices, and mute or enable changes to
 * those parts. After a call that may run outside code (the session hook, a notification listener),
 * the manager checks its lifeline pulse, because that code may end it.
 */
#include "engine/audio/SDAudioManager.h"

#include <mutex>
#include <thread>
#include <utility>

#include "engine/audio/AudioNotifications.h"
#include "engine/audio/AudioSingleton.h"
#include "engine/audio/SDBufferManager.h"
#include "engine/audio/SDSoundEngine.h"
#include "engine/foundation/Lasting.h"
#include "engine/foundation/Log.h"

namespace engine {
namespace audio {

namespace {

// Observed only after setResignBehavior is called with autoHandle set.
const char* const kWillResignActive = "UIApplicationWillResignActiveNotification";
const char* const kDidBecomeActive = "UIApplicationDidBecomeActiveNotification";
const char* const kWillTerminate = "UIApplicationWillTerminateNotification";

// The mutex is recursive because initAsynchronously calls configure under it, and sharedManager
// posts its notice while holding it, so a listener on the same thread may call back into these
// functions.
struct ClassState {
    std::recursive_mutex mutex;
    SDAudioManager* instance = nullptr;  // owned
    int configuredMode = SDAudioManager::kModeAmbient;
    bool configured = false;
    // Moves from NotInitialised to Initialising (initAsynchronously), then to Initialised
    // (makeSharedLocked), and back to NotInitialised in end.
    int state = SDAudioManager::kStateNotInitialised;
    std::thread initialiser;  // joined by sharedManager and end
};

ClassState& classState()
{
    static Lasting<ClassState> state;
    return *state;
}

void joinInitialiser(ClassState& state)
{
    // A thread cannot join itself (std::thread::join throws in that case), so a call made on the
    // initialiser thread skips the join.
    if (state.initialiser.joinable() && state.initialiser.get_id() != std::this_thread::get_id()) {
        state.initialiser.join();
    }
}

// Under the class lock: makes the shared manager when none exists; whether it made one.
bool makeSharedLocked(ClassState& state)
{
    if (state.instance != nullptr) {
        return false;
    }
    // Without an earlier configure the manager is made in ambient mode.
    if (!state.configured) {
        state.configuredMode = SDAudioManager::kModeAmbient;
    }
    // alloc takes the same recursive lock again on this thread, and release hands ownership to
    // ClassState.
    state.instance = SDAudioManager::alloc(state.configuredMode).release();
    state.state = SDAudioManager::kStateInitialised;
    return true;
}

}  // namespace

// A listener of the notice may end the manager at once; the caller then gets null.
SDAudioManager* SDAudioManager::sharedManager()
{
    ClassState& state = classState();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    // The notice is posted only by the call that made the manager, and it is posted under the
    // lock.
    if (makeSharedLocked(state)) {
        AudioNotificationCenter::post(kSDNAudioManagerInitialised);
    }
    return state.instance;
}

SDAudioManager* SDAudioManager::sharedManagerIfExists()
{
    ClassState& state = classState();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    return state.instance;
}

std::unique_ptr<SDAudioManager> SDAudioManager::alloc(int mode)
{
    ClassState& state = classState();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    if (refuseSecondInstance(state.instance != nullptr)) {
        return nullptr;
    }
    return std::unique_ptr<SDAudioManager>(new SDAudioManager(mode));
}

int SDAudioManager::sharedManagerState()
{
    ClassState& state = classState();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    return state.state;
}

void SDAudioManager::configure(int mode)
{
    ClassState& state = classState();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    state.configuredMode = mode;
    state.configured = true;
}

void SDAudioManager::initAsynchronously(int mode)
{
    ClassState& state = classState();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    // Only a call from NotInitialised starts a thread; calls made while initialising or once
    // initialised do nothing.
    if (state.state != kStateNotInitialised) {
        return;
    }
    state.state = kStateInitialising;
    configure(mode);
    // Assigning over a joinable std::thread calls std::terminate, so any earlier initialiser still
    // held is joined first.
    joinInitialiser(state);
    state.initialiser = std::thread([]() {
        ClassState& shared = classState();
        bool made = false;
        {
            std::lock_guard<std::recursive_mutex> lock(shared.mutex);
            made = makeSharedLocked(shared);
        }
        // made is false when sharedManager ran first on another thread, and that call has already
        // posted the notice.
        if (made) {
            AudioNotificationCenter::postFromAudioThread(kSDNAudioManagerInitialised);
        }
    });
}

void SDAudioManager::end()
{
    ClassState& state = classState();
    std::thread initialiser;
    {
        std::lock_guard<std::recursive_mutex> lock(state.mutex);
        // The thread is taken out under the lock but joined without it, so the initialiser can
        // still take the lock to finish.
        initialiser.swap(state.initialiser);
    }
    // An empty std::thread has the default id, which never equals this thread's id, and it is not
    // joinable, so it passes through both branches untouched.
    if (initialiser.get_id() == std::this_thread::get_id()) {
        initialiser.detach();  // a listener of its notice: the thread has nothing left to do
    } else if (initialiser.joinable()) {
        initialiser.join();
    }
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    // Taken out first: an end or sharedManager from inside the destruction (a session hook, a
    // listener) finds no manager rather than the one going.
    SDAudioManager* ending = std::exchange(state.instance, nullptr);
    state.state = kStateNotInitialised;
    // The destructor may call the session hook and post notices while state.instance is already
    // null.
    delete ending;
    SDSoundEngine::closeDeviceAhead();
}

SDAudioManager::SDAudioManager(int mode) : mode_(mode)
{
    // setMode also pushes the matching session category.
    setMode(mode);
    soundEngine_.reset(new SDSoundEngine());
    bufferManager_.reset(new SDBufferManager(soundEngine_.get()));
    for (int channel = 0; channel < kChannelCount; ++channel) {
        audioSourceChannels_.emplace_back(new SDLongAudioSource(soundEngine_.get()));
    }
    // The background channel is marked, and its delegate is this manager, so its end reaches
    // sdAudioSourceDidFinishPlaying and from there the completion listener.
    backgroundMusic_ = audioSourceChannels_[kBackgroundMusicChannel].get();
    backgroundMusic_->setBackgroundMusic(true);
    backgroundMusic_->setDelegate(this);
    AudioNotificationCenter::addObserver(
        kSDNAudioSessionInterruption, this,
        AudioNotificationCenter::InfoHandler([this](int type) { handleInterruption(true, type); }));
    AudioNotificationCenter::addObserver(kSDNBadAlContext, this,
                                         [this]() { badAlContextHandler(); });
}

SDAudioManager::~SDAudioManager()
{
    // Observers are removed first, so no notice reaches a manager that is half torn down.
    AudioNotificationCenter::removeObserver(this);
    if (backgroundMusic_ != nullptr) {
        backgroundMusic_->stop();
    }
    // The channels and the buffer manager were given the engine's raw pointer, so they go before
    // the engine does.
    audioSourceChannels_.clear();
    bufferManager_.reset();
    soundEngine_.reset();
    audioSessionSetActive(false);
}

void SDAudioManager::setMode(int mode)
{
    mode_ = mode;
    // Maps the mode to a session category. Only the three non-ambient modes allow background
    // music, and any unknown value falls to ambient.
    switch (mode) {
        case kModeSoloAmbient:
            audioSessionCategory_ = AudioSession::Category::SoloAmbient;
            willPlayBackgroundMusic_ = true;
            break;
        case kModePlayback:
            audioSessionCategory_ = AudioSession::Category::Playback;
            willPlayBackgroundMusic_ = true;
            break;
        case kModePlayAndRecord:
            audioSessionCategory_ = AudioSession::Category::PlayAndRecord;
            willPlayBackgroundMusic_ = true;
            break;
        default:
            audioSessionCategory_ = AudioSession::Category::Ambient;
            willPlayBackgroundMusic_ = false;
            break;
    }
    audioSessionSetCategory(audioSessionCategory_);
}

// The session is a hook a caller may put in (AudioSession::setShared); it may replace itself or
// end the manager from inside its calls, so the manager holds it through each and looks at its
// own pulse after.
bool SDAudioManager::audioSessionSetCategory(AudioSession::Category category)
{
    return AudioSession::sharedHeld()->setCategory(category);
}

bool SDAudioManager::audioSessionSetActive(bool active)
{
    const std::function<bool()> alive = lifeline_.pulse();
    if (!AudioSession::sharedHeld()->setActive(active)) {
        return false;
    }
    if (alive()) {
        audioSessionActive_ = active;
    }
    return true;
}

bool SDAudioManager::isOtherAudioPlaying() const
{
    return AudioSession::sharedHeld()->isOtherAudioPlaying();
}

bool SDAudioManager::isDeviceMuted() const
{
    // A route with an empty name counts as muted.
    return AudioSession::sharedHeld()->currentRouteName().empty();
}

SDLongAudioSource* SDAudioManager::audioSourceForChannel(int channel) const
{
    if (channel < 0 || channel >= kChannelCount) {
        return nullptr;
    }
    return audioSourceChannels_[static_cast<size_t>(channel)].get();
}

SDLongAudioSource* SDAudioManager::audioSourceLoad(const std::string& path, int channel)
{
    // An out-of-range channel yields null and loads nothing.
    SDLongAudioSource* source = audioSourceForChannel(channel);
    if (source != nullptr) {
        source->load(path);
    }
    return source;
}

void SDAudioManager::preloadBackgroundMusic(const std::string& path)
{
    backgroundMusic_->load(path);
}

void SDAudioManager::playBackgroundMusic(const std::string& path, bool loop)
{
    backgroundMusic_->load(path);
    backgroundMusic_->setNumberOfLoops(loop ? -1 : 0);
    // When muted, or in a mode without background music, the track is still loaded and its loop
    // count set, but it is not started.
    if (willPlayBackgroundMusic_ && !mute_) {
        backgroundMusic_->play();
    }
}

void SDAudioManager::stopBackgroundMusic()
{
    backgroundMusic_->stop();
}

void SDAudioManager::pauseBackgroundMusic()
{
    backgroundMusic_->pause();
}

void SDAudioManager::resumeBackgroundMusic()
{
    // Resumes only a track that is paused, and only when music is allowed and not muted.
    if (willPlayBackgroundMusic_ && !mute_ && backgroundMusic_->paused()) {
        backgroundMusic_->resume();
    }
}

void SDAudioManager::rewindBackgroundMusic()
{
    backgroundMusic_->rewind();
}

bool SDAudioManager::isBackgroundMusicPlaying() const
{
    return backgroundMusic_->isPlaying();
}

void SDAudioManager::setMute(bool mute)
{
    if (mute == mute_) {
        return;
    }
    mute_ = mute;
    soundEngine_->setMute(mute);
    for (auto& channel : audioSourceChannels_) {
        channel->setMute(mute);
    }
}

void SDAudioManager::setEnabled(bool enabled)
{
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    soundEngine_->setEnabled(enabled);
    for (auto& channel : audioSourceChannels_) {
        channel->setEnabled(enabled);
    }
}

void SDAudioManager::setBackgroundMusicCompletionListener(void* listener,
                                                          CompletionListener selector)
{
    // The selector is later called with the listener as its argument; a null selector means no
    // call.
    backgroundMusicCompletionListener_ = listener;
    backgroundMusicCompletionSelector_ = selector;
}

void SDAudioManager::sdAudioSourceDidFinishPlaying(SDLongAudioSource*)
{
    if (backgroundMusicCompletionSelector_ != nullptr) {
        backgroundMusicCompletionSelector_(backgroundMusicCompletionListener_);
    }
}

void SDAudioManager::setResignBehavior(int behavior, bool autoHandle)
{
    // Observers are added once. A later call, even with autoHandle false, keeps them and only
    // changes the behaviour.
    if (autoHandle && !isObservingAppEvents_) {
        AudioNotificationCenter::addObserver(kWillResignActive, this,
                                             [this]() { applicationWillResignActive(); });
        AudioNotificationCenter::addObserver(kDidBecomeActive, this,
                                             [this]() { applicationDidBecomeActive(); });
        AudioNotificationCenter::addObserver(kWillTerminate, this,
                                             [this]() { applicationWillTerminate(); });
        isObservingAppEvents_ = true;
    }
    resignBehavior_ = behavior;
}

void SDAudioManager::applicationWillResignActive()
{
    // Set before anything else, so applicationDidBecomeActive acts only after a resign.
    resigned_ = true;
    const std::function<bool()> alive = lifeline_.pulse();
    // The hook may end the manager, so the pulse is checked before the channels are touched.
    audioSessionSetCategory(AudioSession::Category::Ambient);
    if (!alive()) {
        return;
    }
    // Under stop, every channel stops. Under pause, playing channels are marked system-paused and
    // paused, and idle ones are stopped. A channel already marked is skipped, so a second resign
    // keeps the mark.
    if (resignBehavior_ == kResignStop) {
        for (auto& channel : audioSourceChannels_) {
            channel->stop();
        }
    } else if (resignBehavior_ == kResignPause) {
        for (auto& channel : audioSourceChannels_) {
            if (channel->systemPaused()) {
                continue;
            }
            if (channel->isPlaying()) {
                channel->setSystemPaused(true);
                channel->pause();
            } else {
                channel->stop();
            }
        }
    }
}

void SDAudioManager::applicationDidBecomeActive()
{
    if (!resigned_) {
        return;
    }
    resigned_ = false;
    const std::function<bool()> alive = lifeline_.pulse();
    // Restores the category that the resign replaced with ambient.
    setMode(mode_);
    if (!alive()) {
        return;
    }
    // Only channels the resign paused are resumed, and only under the pause behaviour with music
    // allowed; the mark is cleared after each resume.
    if (resignBehavior_ == kResignPause && willPlayBackgroundMusic_) {
        for (auto& channel : audioSourceChannels_) {
            if (channel->systemPaused()) {
                channel->resume();
                channel->setSystemPaused(false);
            }
        }
    }
}

void SDAudioManager::applicationWillTerminate()
{
    stopBackgroundMusic();
}

void SDAudioManager::handleInterruption(bool hasUserInfo, int type)
{
    if (!hasUserInfo) {
        return;
    }
    // Type 1 begins an interruption and type 0 ends it.
    if (type == 1) {
        audioSessionInterrupted();
    } else if (type == 0) {
        audioSessionResumed();
    } else {
        log("Audio Session Interruption Notification case default.");
    }
}

void SDAudioManager::audioSessionInterrupted()
{
    // A repeated begin does nothing, so channels are not told twice.
    if (interrupted_) {
        return;
    }
    interrupted_ = true;
    for (auto& channel : audioSourceChannels_) {
        channel->audioPlayerBeginInterruption();
    }
    const std::function<bool()> alive = lifeline_.pulse();
    audioSessionSetActive(false);
    if (!alive()) {
        return;
    }
    // No OpenAL context stays current through the interruption; audioSessionResumed restores the
    // engine's.
    if (SDSoundEngine::isAnyContextCurrent()) {
        SDSoundEngine::releaseCurrentContext();
    }
}

// One attempt: the main thread never sleeps waiting for the session. A refused activation
// is reported and leaves the manager interrupted, so the next resume or the next sound that
// finds no context tries again.
bool SDAudioManager::audioSessionResumed()
{
    if (!interrupted_) {
        return true;
    }
    const std::function<bool()> alive = lifeline_.pulse();
    if (!audioSessionSetActive(true)) {
        log("SDAudioManager::audioSessionResumed: the audio session could not be activated");
        return false;
    }
    // The session did activate, so the call reports success even though the manager is gone.
    if (!alive()) {
        return true;
    }
    // Cleared only after the session activated, so a refused activation leaves the next attempt
    // possible.
    interrupted_ = false;
    if (!SDSoundEngine::isAnyContextCurrent()) {
        soundEngine_->restoreContext();
    }
    for (auto& channel : audioSourceChannels_) {
        channel->audioPlayerEndInterruption(willPlayBackgroundMusic_);
    }
    return true;
}

// While the engine's device is away a play fails for want of it, not of a context: only the
// device's return ends that interruption.
void SDAudioManager::badAlContextHandler()
{
    // Called when a play finds no current context; it acts only while the manager is still marked
    // interrupted.
    if (interrupted_ && !SDSoundEngine::isAnyContextCurrent() && !soundEngine_->outputLost()) {
        audioSessionResumed();
    }
}

}  // namespace audio
}  // namespace engine
