#pragma once

#include <AL/alc.h>
#include <AL/alext.h>

namespace engine {
namespace audio {

// A context of the calling thread's own (ALC_EXT_thread_local_context) for as long as the
// object lives; whatever the thread had before is given back. The process-wide current context
// is left alone, so code that works on another context than the sound engine's never disturbs
// the engine's, nor the audio session's dropping and restoring of it.
class ThreadContext {
public:
    // The extension's functions on a device; both null where the device lacks it.
    struct Functions {
        PFNALCSETTHREADCONTEXTPROC set = nullptr;
        PFNALCGETTHREADCONTEXTPROC get = nullptr;

        bool available() const { return set != nullptr && get != nullptr; }
        static Functions of(ALCdevice* device)
        {
            Functions functions;
            if (device != nullptr &&
                alcIsExtensionPresent(device, "ALC_EXT_thread_local_context") == ALC_TRUE) {
                functions.set = reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(
                    alcGetProcAddress(device, "alcSetThreadContext"));
                functions.get = reinterpret_cast<PFNALCGETTHREADCONTEXTPROC>(
                    alcGetProcAddress(device, "alcGetThreadContext"));
            }
            return functions;
        }
    };

    // functions must be available().
    ThreadContext(const Functions& functions, ALCcontext* context)
        : set_(functions.set), previous_(functions.get())
    {
        set_(context);
    }
    ~ThreadContext() { set_(previous_); }
    ThreadContext(const ThreadContext&) = delete;
    ThreadContext& operator=(const ThreadContext&) = delete;

private:
    PFNALCSETTHREADCONTEXTPROC set_;
    ALCcontext* previous_;
};

}  // namespace audio
}  // namespace engine
