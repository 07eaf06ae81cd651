#include "engine/foundation/DeferredRelease.h"

#include "engine/foundation/Ref.h"

#include <mutex>
#include <vector>

namespace engine {

namespace {

// One thread's waiting objects and how deep in engine calls it is.
struct Waiting {
    int scopes = 0;
    bool deleting = false;
    std::vector<Ref*> objects;
};

// Every thread's list stays reachable from here until the process ends, so objects still
// waiting when a thread ends (a test that never runs another frame) are not counted as leaks:
// they are deleted by the next outermost call of their thread, or never if it has none.
std::mutex& registryMutex()
{
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

std::vector<Waiting*>& registry()
{
    static std::vector<Waiting*>* lists = new std::vector<Waiting*>;
    return *lists;
}

Waiting& waiting()
{
    thread_local Waiting* mine = [] {
        auto* list = new Waiting;
        std::lock_guard<std::mutex> lock(registryMutex());
        registry().push_back(list);
        return list;
    }();
    return *mine;
}

}  // namespace

CallOutScope::CallOutScope() noexcept
{
    ++waiting().scopes;
}

CallOutScope::~CallOutScope()
{
    --waiting().scopes;
}

OutermostCall::OutermostCall() noexcept
{
    ++waiting().scopes;
}

OutermostCall::~OutermostCall()
{
    Waiting& list = waiting();
    if (--list.scopes == 0 && !list.objects.empty()) {
        releaseDeferredObjects();
    }
}

bool releasesAreDeferred()
{
    return waiting().scopes > 0;
}

void deferRelease(Ref* object)
{
    waiting().objects.push_back(object);
}

void releaseDeferredObjects()
{
    Waiting& list = waiting();
    // A destructor that asks again is inside this loop, which takes what it adds.
    if (list.deleting) {
        return;
    }
    list.deleting = true;
    // Destructors are call-outs too: what they let go of waits for the next round instead of
    // being deleted under the destructor that let go of it.
    ++list.scopes;
    while (!list.objects.empty()) {
        std::vector<Ref*> round;
        round.swap(list.objects);
        for (Ref* object : round) {
            if (object->refCount_ == 0) {
                object->destroy();
            } else {
                // Retained again while it waited: it lives on, and its next release decides.
                object->going_ = false;
            }
        }
    }
    --list.scopes;
    list.deleting = false;
}

size_t deferredObjectCount()
{
    return waiting().objects.size();
}

}  // namespace engine
