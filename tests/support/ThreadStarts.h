#pragma once

#include <pthread.h>

#include <cstddef>

namespace testsupport {

// While it lives, no new thread of the process can start: every thread's stack is asked for
// more address space than the machine has, so pthread_create (and std::thread) fails the way
// it does when the system runs out. The default stack size comes back when it goes.
class ThreadsCannotStart {
public:
    ThreadsCannotStart()
    {
        pthread_getattr_default_np(&saved_);
        pthread_attr_t huge;
        pthread_getattr_default_np(&huge);
        pthread_attr_setstacksize(&huge, kBeyondAddressSpace);
        pthread_setattr_default_np(&huge);
        pthread_attr_destroy(&huge);
    }
    ~ThreadsCannotStart()
    {
        pthread_setattr_default_np(&saved_);
        pthread_attr_destroy(&saved_);
    }
    ThreadsCannotStart(const ThreadsCannotStart&) = delete;
    ThreadsCannotStart& operator=(const ThreadsCannotStart&) = delete;

private:
    // 128 TiB: the whole user address space of x86-64 and AArch64 with 48-bit addresses.
    static constexpr size_t kBeyondAddressSpace = size_t{1} << 47;

    pthread_attr_t saved_;
};

}  // namespace testsupport
