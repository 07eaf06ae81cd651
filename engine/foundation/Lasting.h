#pragma once

#include <new>
#include <utility>

namespace engine {

// A process-wide object that is never destroyed: made where it is first reached, it lives
// until the process is gone, and exit runs no destructor of it. Singletons, registries, their
// locks and the caches they keep are held this way, so that whatever still runs at exit (a
// static destructor, an exit handler, a thread the program did not join) never meets one that
// exit has already destroyed, whatever the order: the program's real end is the director's,
// done before main returns (see docs/architecture.md, "The program's end").
//
//     Registry& registry() { static Lasting<Registry> instance; return *instance; }
//
// What it holds is reachable to the end, so a leak checker does not count it.
template <class T>
class Lasting {
public:
    template <class... Args>
    explicit Lasting(Args&&... args)
    {
        object_ = new (storage_) T(std::forward<Args>(args)...);
    }
    Lasting(const Lasting&) = delete;
    Lasting& operator=(const Lasting&) = delete;

    T& operator*() const { return *object_; }
    T* operator->() const { return object_; }
    T* get() const { return object_; }

private:
    alignas(T) unsigned char storage_[sizeof(T)];
    T* object_;
};

}  // namespace engine
