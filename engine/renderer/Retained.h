#pragma once

namespace engine {

// Points a retained member at another object: the new one is retained before the old one is
// released, so handing in the current object (or one it owns) is safe.
template <class T>
void setRetained(T*& member, T* object)
{
    if (object == member) {
        return;
    }
    if (object != nullptr) {
        object->retain();
    }
    if (member != nullptr) {
        member->release();
    }
    member = object;
}

}  // namespace engine
