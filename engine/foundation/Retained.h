#pragma once

#include "engine/foundation/Ref.h"

namespace engine {

// A member that holds one reference to the object it points at, from the moment it is given
// the object until it is given another or is destroyed. An object that keeps a node it made
// (a part it also adds to its own tree) holds it so: a caller who takes the part out of the
// tree leaves the owner pointing at a detached node that still lives, never at freed memory.
// It reads like the plain pointer it replaces. T may be only declared where the member is; it
// must be complete where the holder is assigned or destroyed (the owner's constructor,
// destructor and setters, in its source file).
template <class T>
class Retained {
public:
    Retained() = default;
    ~Retained() { assignRetained(object_, static_cast<T*>(nullptr)); }
    Retained(const Retained&) = delete;
    Retained& operator=(const Retained&) = delete;

    // Retains value, then lets go of what was held; null lets go only.
    Retained& operator=(T* value)
    {
        assignRetained(object_, value);
        return *this;
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    operator T*() const { return object_; }

private:
    T* object_ = nullptr;
};

}  // namespace engine
