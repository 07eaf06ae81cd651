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
        Holder& holder = getHolder();
        if (holder.instance == nullptr && !holder.failed) {
            T* made = new T();
            if (made->init()) {
                holder.instance = made;
            } else {
                holder.failed = true;
                made->release();
            }
        }
        return holder.instance;
    }

    // The instance when one has been made, without making it.
    static T* getInstanceIfExists() { return getHolder().instance; }

    // Releases the instance and forgets a failed init, so the next getInstance starts afresh.
    static void destroyInstance()
    {
        Holder& holder = getHolder();
        T* instance = holder.instance;
        holder.instance = nullptr;
        holder.failed = false;
        if (instance != nullptr) {
            instance->release();
        }
    }

protected:
    Singleton() = default;
    ~Singleton() override = default;

private:
    // Releases the instance when the process exits.
    struct Holder {
        T* instance = nullptr;  // retained
        bool failed = false;
        ~Holder()
        {
            T* last = instance;
            instance = nullptr;
            if (last != nullptr) {
                last->release();
            }
        }
    };

    static Holder& getHolder()
    {
        static Holder holder;
        return holder;
    }
};
