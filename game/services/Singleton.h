#pragma once

#include "engine/foundation/Ref.h"

// A process-wide game service: one instance, made and initialised on first use and released
// at process exit. T derives from Singleton<T>, has a bool init() and declares
// `friend class Singleton<T>;` when its constructor or destructor is not public.
template <class T>
class Singleton : public engine::Ref {
public:
    // The instance; null when its init() failed. A failed instance is released at once and
    // never handed out, and later calls answer null without trying again.
    static T* getInstance()
    {
        State& state = getState();
        if (state.instance == nullptr && !state.failed) {
            T* made = new T();
            if (made->init()) {
                state.instance = made;
                armExitRelease();
            } else {
                state.failed = true;
                made->release();
            }
        }
        return state.instance;
    }

    // The instance when one has been made, without making it.
    static T* getInstanceIfExists() { return getState().instance; }

    // Releases the instance and forgets a failed init, so the next getInstance starts afresh.
    static void destroyInstance()
    {
        State& state = getState();
        T* instance = state.instance;
        state.instance = nullptr;
        state.failed = false;
        if (instance != nullptr) {
            instance->release();
        }
    }

protected:
    Singleton() = default;
    ~Singleton() override = default;

private:
    // Trivially destructible, so it outlives every exit handler.
    struct State {
        T* instance;  // retained
        bool failed;
    };

    // Releases the instance at process exit. It is made after the first successful init, so
    // it runs before the exit handlers of the services that init used.
    struct Auto {
        ~Auto() { Singleton<T>::destroyInstance(); }
    };

    static State& getState()
    {
        static State state{nullptr, false};
        return state;
    }

    static void armExitRelease() { static Auto releaseAtExit; }
};
