#pragma once

#include <cstdint>

namespace engine {

// Root of every reference-counted object. A new object holds one reference; create functions
// hand that reference to the autorelease pool, which drops it at the end of the frame unless
// someone retained the object. Counting is main-thread only. A release that reaches zero
// inside an engine call-out waits to delete until the outermost engine call returns
// (DeferredRelease.h).
class Ref {
public:
    Ref* retain();
    // Drops one reference and deletes the object when none is left (or, inside an engine
    // call-out, once the outermost engine call returns).
    void release();
    // Hands one reference the caller holds to the current autorelease pool. An object whose
    // destructor runs (a hook in it that asks the engine about the object) is never put in a
    // pool, which would release it after it is gone: the reference is dropped at once instead.
    // One that only waits for the outermost engine call may be pooled, and so lives on.
    Ref* autorelease();

    uint32_t getReferenceCount() const { return refCount_; }
    // Process-wide creation number, 1 for the first object; increasing in construction order.
    uint32_t getObjectId() const { return objectId_; }

    // Filled only by a script engine binding the object; none is registered in this program.
    int32_t getScriptId() const { return scriptId_; }
    void* getScriptCounterpart() const { return scriptCounterpart_; }
    bool isPinnedByScript() const { return pinnedByScript_; }

    virtual ~Ref();

protected:
    Ref();
    // The last reference went inside an engine call-out, so deletion waits for the outermost
    // engine call. An object that engine services find by its address (listeners, timers,
    // actions bound to it) lets go of them here, as its destructor would, so that nothing
    // reaches it, or is refused because of it, while it waits.
    virtual void dropRegistrations() {}
    // A copy is a new object: its own count of 1 and its own id.
    Ref(const Ref& other);
    // Assigning object state leaves the count and the id alone.
    Ref& operator=(const Ref& other);

private:
    friend void releaseDeferredObjects();
    // Tells a checked script engine and deletes.
    void destroy();

    uint32_t refCount_ = 1;
    uint32_t objectId_ = 0;
    int32_t scriptId_ = 0;
    void* scriptCounterpart_ = nullptr;  // weak: owned by the script engine
    bool pinnedByScript_ = false;
    // Its last reference went: it waits on its thread's list of deferred releases, or its
    // destructor runs.
    bool going_ = false;
    // Its destructor runs: nothing may keep it past its deletion.
    bool destroying_ = false;
};

// Points a retaining slot at value: retains value, then releases what the slot held. Either may be
// null, and handing the slot what it already holds is safe.
template <typename T>
void assignRetained(T*& slot, T* value)
{
    if (value != nullptr) {
        value->retain();
    }
    if (slot != nullptr) {
        slot->release();
    }
    slot = value;
}

}  // namespace engine
