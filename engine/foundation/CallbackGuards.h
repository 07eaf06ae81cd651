#pragma once

#include <utility>

#include "engine/foundation/DeferredRelease.h"
#include "engine/foundation/Ref.h"

namespace engine {

// The rule for engine code that calls out to a caller (a kept std::function, a target and
// selector, a delegate or data source, a listener, a virtual hook a subclass overrides, a
// destructor run by a release): the caller may do anything there. It may drop the object or
// its parent, replace or clear the very callback, call the same API again (reload, replace the
// scene, add and remove siblings, stop actions, unschedule, dispatch), or end a singleton.
//
// Memory is safe by construction, not site by site: an object whose count reaches zero while
// a call-out runs is deleted only when the outermost engine call returns (DeferredRelease.h).
// Inside a frame, a window event or the launch (each an OutermostCall) that covers everything
// the engine does, in base classes and overrides alike; a caller that calls the engine
// directly, outside a frame, is covered by the entries that open an OutermostCall themselves
// (a dispatch, a scheduler tick), by the CallOutScope every call-out runs in, and by the holds
// around call-outs (RefHold), which let go inside a scope of their own: an object that a
// call-out dropped and that a hold kept to the hold's end waits, after a direct call, for the
// next outermost call (the next frame) or releaseDeferredObjects, so that an override going on
// after its base class's call (a layout's removeChild after Node's) never reads freed memory.
// What is left to each site is keeping its word about what it calls, and in what order:
//   - open an OutermostCall in a non-virtual public entry a caller may call directly and that
//     calls out; open a CallOutScope around a call-out anywhere else (a virtual entry, whose
//     override may go on after it, or engine code that runs within other engine code);
//   - run a kept callback through callCopy (a copy, in a CallOutScope), and a kept target and
//     selector through callSelector, never in place (ctest -L layout checks every call);
//   - hold what a call-out may drop with a RefHold (or a retain and release inside a
//     CallOutScope), so that its release waits like everything else the call-out let go of;
//   - walk a snapshot of any list a call-out can change (Node::forEachListedChild), and ask
//     each entry again whether it is still there before calling it: a node a hook removed is
//     not told of what its old parent does after it left; a walk by index that cannot take a
//     snapshot every frame (the draw) finds its place again after each call
//     (Node::visitChildAt), so no sibling is skipped or drawn twice;
//   - after the call, read state again rather than trusting what was read before it, and
//     leave when it says the work was taken away (a timer set up again, a listener removed,
//     a reload that did the work already); what a nested call of the same API set meanwhile
//     (an offset animation a scroll view's delegate started as it heard of the stop) is
//     undone and let go of before the member is set again, never overwritten; a piece of
//     work a hook may start again from the top (a label's update, whose size hook may set
//     other text and read the size) counts its runs and stops once a nested run overtook it,
//     so it never goes on with what the nested run replaced; and whatever the work leaves to
//     do after it (a label's dirty mark) is set before the call out, not cleared after it;
//     a search on the caller's behalf (the focus search) hands nothing to what a callback
//     took out of the scene while it ran;
//   - an object engine services find by its address lets go of them in dropRegistrations,
//     so nothing reaches it while its deletion waits;
//   - a node hears of its enter and exit in turn: a class that keeps nodes in a list of its
//     own adds, removes and walks them through Node's steps (enterIfRunning, detachFromList,
//     forEachChildIn), which keep that order whatever the hooks do meanwhile: a node is told
//     of enter or exit only through Node::tellEnter and Node::tellExit, which leave a node
//     whose own enter or exit is under way to that call, and settle it after the hook;
//   - an object holds the parts it made and points at (a widget's inner container, bars,
//     backgrounds, indicator, a field's text sprite) for its whole life, letting go only in its
//     destructor or as it replaces the part (a Retained member, Retained.h, does both): the
//     public API lets a caller take any child out of the tree, and the object then goes on
//     with a detached node that lives, never with freed memory; it does not put the part back;
//     it holds the part from the moment it keeps the pointer, before any call out (a label's
//     text sprite, whose size goes to a hook that may update the label again and replace it);
//   - a part that points back at its owner without holding it (a scroll bar at its view, a
//     batched sprite at its batch node) is listed by the owner, which clears that pointer in
//     its destructor before anything is freed (the part takes itself off the list in its
//     own): a caller may keep a part past its owner, and the part then reaches nothing of it;
//     an owner's destructor body runs before its children are let go of, so even a part's
//     own destructor may run after its owner's;
//   - a node that stands in for others (a transition for its outgoing and incoming scenes)
//     acts on them only while it holds that role, decided as it takes it (entered as the
//     director's running scene): entered any other way, as a caller's child, it tells, hides
//     and draws none of them.
// Each area's table of hostile callers, and the engine callers fuzzer (fuzz/), try every kind of
// call-out, the fuzzer both inside outermost calls and as a direct caller.

// Two guards for code that calls out to callbacks kept by an object. A callback may replace or
// clear the very member it was called from (a Start item that makes itself a Stop item), or
// drop the last reference to the object that keeps it (a view its own event takes out of the
// tree), while the code that called it goes on.

// Calls a copy of a kept callback: replacing or clearing the member destroys the member's
// function and what it captured, while the copy runs on until it returns. It is a call-out:
// what the callback lets go of is deleted once the outermost engine call returns.
template <class Function, class... Args>
auto callCopy(const Function& callback, Args&&... args)
{
    const CallOutScope callOut;
    const Function copy = callback;
    return copy(std::forward<Args>(args)...);
}

// Holds one reference to an object for as long as it lives, so an object a callback lets go of
// is freed only once the function holding it is over. The hold lets go inside a call-out scope
// of its own: when it is the last reference (a call-out dropped the object meanwhile), the
// object waits for the outermost engine call like anything a call-out let go of, so that an
// override going on after the base class's call that held it (a layout's removeChild after
// Node's) reads memory that is still there, even for a caller outside any outermost call.
class RefHold {
public:
    explicit RefHold(Ref* object) : object_(object)
    {
        if (object_ != nullptr) {
            object_->retain();
        }
    }
    ~RefHold()
    {
        if (object_ == nullptr) {
            return;
        }
        if (object_->getReferenceCount() == 1) {
            const CallOutScope lastReference;
            object_->release();
        } else {
            object_->release();
        }
    }
    RefHold(const RefHold&) = delete;
    RefHold& operator=(const RefHold&) = delete;

private:
    Ref* object_;
};

// Calls a kept member function on its kept target: both are copied first (they are this
// function's arguments), so the call may set either member again, and the target is held until
// the call returns. It is a call-out, like callCopy.
template <class Target, class Selector, class... Args>
auto callSelector(Target* target, Selector selector, Args&&... args)
{
    const CallOutScope callOut;
    const RefHold hold(target);
    return (target->*selector)(std::forward<Args>(args)...);
}

}  // namespace engine
