#pragma once

#include "engine/foundation/Ref.h"

// A process-wide game service: one instance, made and initialised on first use and kept until
// the process is gone: exit releases nothing, so no destructor of one service runs at exit
// over another that exit may already have destroyed. T derives from Singleton<T>, has a bool init() and declares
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

    static State& getState()
    {
        static State state{nullptr, false};
        return state;
    }
};
