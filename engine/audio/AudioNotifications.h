#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {
namespace audio {

// Names of the notifications the audio objects post to each other.
extern const char* const kSDNBadAlContext;        // a sound failed to start without a context
extern const char* const kSDNAsynchLoadComplete;  // an asynchronous buffer load finished
extern const char* const kSDNAudioManagerInitialised;
// The audio session's interruption; its information is the interruption's type
// (kInterruptionBegan, kInterruptionEnded). On this desktop it is the output device going away
// and coming back.
extern const char* const kSDNAudioSessionInterruption;
constexpr int kInterruptionEnded = 0;
constexpr int kInterruptionBegan = 1;

// A small process-wide registry of named notifications. post runs the observers on the calling
// thread, outside the registry's lock, so an observer may add or remove observers; an observer
// removed by an earlier one of the same post is not called.
class AudioNotificationCenter {
public:
    using Handler = std::function<void()>;
    using InfoHandler = std::function<void(int info)>;

    static void addObserver(const std::string& name, const void* observer, Handler handler);
    static void addObserver(const std::string& name, const void* observer, InfoHandler handler);
    // Every registration of the observer, under any name.
    static void removeObserver(const void* observer);
    static void post(const std::string& name, int info = 0);
    // Posts on the thread that runs the frames (see performOnFramesThread); the observers are
    // looked up there, so an observer removed meanwhile is not called.
    static void postOnFramesThread(const std::string& name, int info = 0);
    // For the audio's own threads (the asynchronous loader, the manager's initialiser): posts
    // on the frames' thread while a director runs, where a listener may do whatever a caller
    // there may; without one, on the calling thread, which then has nothing left to do, so a
    // listener may end the audio there too, though only while no other thread uses the audio:
    // without a director nothing orders this thread with the one that drives the audio.
    static void postFromAudioThread(const std::string& name, int info = 0);
};

// Runs the function on the thread that runs the frames: it is queued on the frames' queue
// (MainThreadQueue::frames()) and the running director's scheduler runs it at the end of the
// next tick, as the engine's other results from worker threads do, where a listener may do
// whatever a caller on that thread may. While a director ends it is dropped unrun: what it
// reports is moot then. A function that
// uses an object must check that the object still lives when it runs (see AudioLifeline).
// Without a director there is no frame loop: the caller's thread is taken for the frames'
// thread and the function runs at once, before this returns. So without a director, only the
// thread that drives the audio objects may call this; the engine's own threads (the output's
// watcher, the asynchronous loader) call performOnFramesThreadIfRunning instead.
void performOnFramesThread(std::function<void()> function);
// The same, except that without a director the function is dropped (false): a caller on one
// of the engine's own threads leaves it to the next call on the driving thread to find out.
// True when it was queued, or dropped because a director is ending.
bool performOnFramesThreadIfRunning(std::function<void()> function);

// Marks a call into the audio on the calling thread for as long as it lives. Without a director,
// what such a call sends to the frames' thread (performOnFramesThread: the loss of the output
// found by a play, the end of the interruption once a load opened a device again) runs when the
// outermost marked call ends, after the call is done with its objects, so that a listener it
// reaches may end the audio. Open one first thing in every call that may send something to the
// frames' thread, and in every call that calls such a call and then goes on with its objects.
class AudioCallScope {
public:
    AudioCallScope();
    ~AudioCallScope();  // the outermost runs what was held back, in order
    AudioCallScope(const AudioCallScope&) = delete;
    AudioCallScope& operator=(const AudioCallScope&) = delete;
};

// Held by an object that sends work to the frames' thread: guard wraps a function so that it
// does nothing once the lifeline is gone. Both the guarded function and the lifeline's end must
// be on the frames' thread, so neither can happen while the other is under way.
class AudioLifeline {
public:
    std::function<void()> guard(std::function<void()> function) const;
    // Answers, when called later, whether the lifeline still lives: for an object that calls
    // out to listeners who may end it.
    std::function<bool()> pulse() const;

private:
    std::shared_ptr<int> token_ = std::make_shared<int>(0);
};

}  // namespace audio
}  // namespace engine
