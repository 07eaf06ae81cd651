#pragma once

#include <functional>
#include <string>

namespace engine {
namespace audio {

// Names of the notifications the audio objects post to each other.
extern const char* const kSDNBadAlContext;        // a sound failed to start without a context
extern const char* const kSDNAsynchLoadComplete;  // an asynchronous buffer load finished
extern const char* const kSDNAudioManagerInitialised;

// A small process-wide registry of named notifications. Observers run on the posting thread,
// outside the registry's lock, so an observer may add or remove observers.
class AudioNotificationCenter {
public:
    using Handler = std::function<void()>;

    static void addObserver(const std::string& name, const void* observer, Handler handler);
    // Every registration of the observer, under any name.
    static void removeObserver(const void* observer);
    static void post(const std::string& name);
};

}  // namespace audio
}  // namespace engine
