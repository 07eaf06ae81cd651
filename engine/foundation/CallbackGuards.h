#pragma once

#include <utility>

#include "engine/foundation/Ref.h"

namespace engine {

// The rule for engine code that calls out to a caller (a kept std::function, a target and
// selector, a delegate or data source, a listener, a virtual hook a subclass overrides, a
// destructor run by a release): the caller may do anything there. It may drop the object or
// its parent, replace or clear the very callback, call the same API again (reload, replace the
// scene, add and remove siblings, stop actions, unschedule, dispatch), or end a singleton. So:
//   - run a kept callback through callCopy, never in place;
//   - hold with RefHold, for the whole call, every object read after the call (this, the
//     target, the node, the list);
//   - walk a copy of any list a callback can change, and ask each entry again whether it is
//     still there (and alive) before calling it;
//   - release what a walk takes out only after the walk, since a destructor is a call-out too;
//   - after the call, read state again rather than trusting what was read before it, and
//     leave when it says the work was taken away (a timer set up again, a listener removed).
// Each call-out site has a hostile caller in its area's table of tests.

// Two guards for code that calls out to callbacks kept by an object. A callback may replace or
// clear the very member it was called from (a Start item that makes itself a Stop item), or
// drop the last reference to the object that keeps it (a view its own event takes out of the
// tree), while the code that called it goes on.

// Calls a copy of a kept callback: replacing or clearing the member destroys the member's
// function and what it captured, while the copy runs on until it returns.
template <class Function, class... Args>
auto callCopy(const Function& callback, Args&&... args)
{
    const Function copy = callback;
    return copy(std::forward<Args>(args)...);
}

// Holds one reference to an object for as long as it lives, so an object a callback lets go of
// is freed only once the function holding it is over.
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
        if (object_ != nullptr) {
            object_->release();
        }
    }
    RefHold(const RefHold&) = delete;
    RefHold& operator=(const RefHold&) = delete;

private:
    Ref* object_;
};

}  // namespace engine
