#include "engine/audio/AudioNotifications.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace engine {
namespace audio {

const char* const kSDNBadAlContext = "kSDN_BadAlContext";
const char* const kSDNAsynchLoadComplete = "kSDN_AsynchLoadComplete";
const char* const kSDNAudioManagerInitialised = "kSDN_AudioManagerInitialised";

namespace {

struct Registration {
    std::string name;
    const void* observer;
    AudioNotificationCenter::Handler handler;
};

std::mutex& registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<Registration>& registry()
{
    static std::vector<Registration> entries;
    return entries;
}

}  // namespace

void AudioNotificationCenter::addObserver(const std::string& name, const void* observer,
                                          Handler handler)
{
    std::lock_guard<std::mutex> lock(registryMutex());
    registry().push_back({name, observer, std::move(handler)});
}

void AudioNotificationCenter::removeObserver(const void* observer)
{
    std::lock_guard<std::mutex> lock(registryMutex());
    auto& entries = registry();
    entries.erase(
        std::remove_if(entries.begin(), entries.end(),
                       [observer](const Registration& r) { return r.observer == observer; }),
        entries.end());
}

void AudioNotificationCenter::post(const std::string& name)
{
    std::vector<Handler> handlers;
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        for (const Registration& r : registry()) {
            if (r.name == name) {
                handlers.push_back(r.handler);
            }
        }
    }
    for (const Handler& handler : handlers) {
        handler();
    }
}

}  // namespace audio
}  // namespace engine
