#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

class Ref;

// Objects whose creator's reference is dropped at the next clear (once per frame, by the
// director). The pool takes over a reference the caller already holds; it never retains.
class AutoreleasePool {
public:
    // Pushes the new pool on the pool manager's stack, where it becomes the current pool.
    explicit AutoreleasePool(const std::string& name);
    // Clears until empty (what the clears' destructors autorelease included), then pops itself
    // off the pool manager's stack.
    ~AutoreleasePool();
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    // No duplicate check: an object added twice is released twice.
    void addObject(Ref* object);
    // Releases every object once, first added first. Objects added while this runs (from a
    // destructor, say) wait for the next clear.
    void clear();

    const std::string& getName() const { return name_; }
    // Objects waiting for the next clear.
    size_t getObjectCount() const { return managedObjects_.size(); }

    static constexpr size_t kReservedObjects = 150;  // a typical frame's autoreleases

private:
    std::vector<Ref*> managedObjects_;  // one reference each, handed over by addObject
    std::string name_;
};

}  // namespace engine
