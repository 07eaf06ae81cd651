#pragma once

#include <cstddef>

namespace engine {

class Ref;

// Objects let go of inside an engine call-out are deleted only once the engine is done with
// them. Engine code that calls out (a hook a subclass overrides, a kept callback, a listener, a
// delegate) may find, when the call returns, that the caller dropped the object it was working
// on, its parent, a sibling in the middle of a walk, or the callback's owner. So while a call
// out runs anywhere on a thread, a Ref whose count reaches zero is not deleted: it waits on the
// thread's list, counted at zero, and is deleted when the outermost engine call returns (the
// frame, a window event, the launch): then no engine code that could still read it is on the
// stack. Everywhere else a release that reaches zero deletes at once, as before.
//
// Main-thread objects are the rule; a worker thread has a list of its own and, having no
// call-outs, deletes at once.

// Open around engine code that runs a caller's code. It only defers: what its call-outs let go
// of waits for the outermost engine call, even when no OutermostCall encloses it (a test
// calling the engine directly); the next one to return, or releaseDeferredObjects, deletes it.
class CallOutScope {
public:
    CallOutScope() noexcept;
    ~CallOutScope();
    CallOutScope(const CallOutScope&) = delete;
    CallOutScope& operator=(const CallOutScope&) = delete;
};

// Open for the whole of an outermost engine call: nothing of the engine lies below it on the
// stack (the frame loop's frame, a window event, the platform's application hooks). It defers
// like a call-out while it runs; when the last scope of the thread closes with it, everything
// that waited is deleted.
class OutermostCall {
public:
    OutermostCall() noexcept;
    ~OutermostCall();
    OutermostCall(const OutermostCall&) = delete;
    OutermostCall& operator=(const OutermostCall&) = delete;
};

// Whether a Ref reaching zero on this thread now would wait.
bool releasesAreDeferred();

// Deletes every object waiting on this thread, and what their destructors let go of in turn.
// For the end of the world (the director's reset, before the caches their destructors reach
// go) and for callers outside any frame; never from engine code a call-out returns to.
void releaseDeferredObjects();

// How many objects wait on this thread.
size_t deferredObjectCount();

// For Ref::release alone: puts an object whose count reached zero on this thread's list.
void deferRelease(Ref* object);

}  // namespace engine
