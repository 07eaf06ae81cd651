#pragma once

#include <utility>

#include "engine/foundation/Ref.h"

namespace engine {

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
