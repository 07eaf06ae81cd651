#include "engine/audio/AudioNotifications.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/foundation/Lasting.h"
#include "engine/foundation/MainThreadQueue.h"

namespace engine {
namespace audio {

const char* const kSDNBadAlContext = "kSDN_BadAlContext";
const char* const kSDNAsynchLoadComplete = "kSDN_AsynchLoadComplete";
const char* const kSDNAudioManagerInitialised = "kSDN_AudioManagerInitialised";
const char* const kSDNAudioSessionInterruption = "AVAudioSessionInterruptionNotification";

namespace {

struct Registration {
    std::string name;
    const void* observer;
    AudioNotificationCenter::InfoHandler handler;
    uint64_t serial;  // tells a registration from a later one of the same observer
};

std::mutex& registryMutex()
{
    static Lasting<std::mutex> mutex;
    return *mutex;
}

std::vector<Registration>& registry()
{
    static Lasting<std::vector<Registration>> entries;
    return *entries;
}

uint64_t gNextSerial = 1;  // guarded by registryMutex()

bool stillRegistered(uint64_t serial)
{
    std::lock_guard<std::mutex> lock(registryMutex());
    const auto& entries = registry();
    return std::any_of(entries.begin(), entries.end(),
                       [serial](const Registration& r) { return r.serial == serial; });
}

}  // namespace

void AudioNotificationCenter::addObserver(const std::string& name, const void* observer,
                                          Handler handler)
{
    addObserver(name, observer, InfoHandler([handler](int) { handler(); }));
}

void AudioNotificationCenter::addObserver(const std::string& name, const void* observer,
                                          InfoHandler handler)
{
    std::lock_guard<std::mutex> lock(registryMutex());
    registry().push_back({name, observer, std::move(handler), gNextSerial++});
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

void AudioNotificationCenter::post(const std::string& name, int info)
{
    std::vector<std::pair<uint64_t, InfoHandler>> handlers;
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        for (const Registration& r : registry()) {
            if (r.name == name) {
                handlers.emplace_back(r.serial, r.handler);
            }
        }
    }
    for (const auto& [serial, handler] : handlers) {
        // An earlier observer may have ended a later one (the audio manager, say).
        if (stillRegistered(serial)) {
            handler(info);
        }
    }
}

void AudioNotificationCenter::postOnFramesThread(const std::string& name, int info)
{
    performOnFramesThread([name, info] { post(name, info); });
}

void AudioNotificationCenter::postFromAudioThread(const std::string& name, int info)
{
    if (!performOnFramesThreadIfRunning([name, info] { post(name, info); })) {
        post(name, info);
    }
}

namespace {

// Without a director: what calls into the audio on this thread sent to the frames' thread
// while they were under way (see AudioCallScope).
thread_local int tCallDepth = 0;
thread_local std::vector<std::function<void()>> tHeldBack;

}  // namespace

void performOnFramesThread(std::function<void()> function)
{
    if (performOnFramesThreadIfRunning(function)) {
        return;
    }
    if (tCallDepth > 0) {
        tHeldBack.push_back(std::move(function));
    } else {
        function();
    }
}

AudioCallScope::AudioCallScope()
{
    ++tCallDepth;
}

AudioCallScope::~AudioCallScope()
{
    if (--tCallDepth > 0 || tHeldBack.empty()) {
        return;
    }
    // What these run sends on runs at once, or is held back by the calls they make.
    std::vector<std::function<void()>> held;
    held.swap(tHeldBack);
    for (const std::function<void()>& function : held) {
        function();
    }
}

bool performOnFramesThreadIfRunning(std::function<void()> function)
{
    // The frames' queue, never the director: the director may be ending on the frames' thread.
    // While it ends the function is dropped, its news moot, and nothing is left to the caller.
    return MainThreadQueue::frames().post(std::move(function)) !=
           MainThreadQueue::State::kUnattended;
}

std::function<void()> AudioLifeline::guard(std::function<void()> function) const
{
    std::weak_ptr<int> alive = token_;
    return [alive, function = std::move(function)] {
        if (alive.lock()) {
            function();
        }
    };
}

std::function<bool()> AudioLifeline::pulse() const
{
    std::weak_ptr<int> alive = token_;
    return [alive] { return !alive.expired(); };
}

}  // namespace audio
}  // namespace engine
